#pragma once
// The ActionScript 2 global Key: the key-code constants, the key queries and a listener
// list of its own. Nothing in the system reports key presses to it, so no key is ever
// down, the last key stays 0 and its listeners are never called.

#include <bitset>

#include "swf/core/ASObject.h"
#include "swf/core/Listener.h"

namespace swf {

class ASKey : public ASObject {
public:
    static constexpr int kKeyCount = 223;

    explicit ASKey(Player* player);
    ~ASKey() override;

    bool is(int typeId) const override;

    Listener& getListeners() { return m_listeners; }

    // isDown(code): whether the key is held (logged without an argument).
    static void isDown(const FunctionCall& call);
    // getCode(): the last key pressed.
    static void getCode(const FunctionCall& call);
    // getAscii(): that key as a one-character string; undefined while it is 0.
    static void getAscii(const FunctionCall& call);
    // isToggled(code): false.
    static void isToggled(const FunctionCall& call);
    // addListener(listener) and removeListener(listener), logged without an argument;
    // a null listener is not added (logged).
    static void addListener(const FunctionCall& call);
    static void removeListener(const FunctionCall& call);

private:
    std::bitset<kKeyCount> m_pressed;
    int m_lastKey = 0;
    Listener m_listeners;
};

// The Key object of the player: the constants (enumerable), then the natives (not).
ASObject* keyInit(Player* player);

}  // namespace swf

#pragma once
// A function object that hands the event it is called with to a native callback, so that
// native code can listen to a dispatcher like a script. Two of them stand for the same
// listener when they carry the same callback.

#include "swf/vm/ASFunction.h"

namespace swf {

class ASEvent;

class ASNativeEventListenerFunction : public ASFunction {
public:
    typedef void (*Callback)(ASEvent* event, void* userData);

    ASNativeEventListenerFunction(Player* player, Callback callback, void* userData);
    ~ASNativeEventListenerFunction() override;

    bool is(int typeId) const override;
    // Calls the callback with argument 0 when it is an event (else null) and the user
    // data; nothing without a callback.
    void operator()(const FunctionCall& call) override;

    Callback getCallback() const { return m_callback; }
    void* getUserData() const { return m_userData; }

private:
    Callback m_callback;
    void* m_userData;
};

}  // namespace swf

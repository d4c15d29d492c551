#pragma once
// Hands the Android back and menu keys to every keypad delegate, in the order they were
// added.

#include <cstddef>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

enum class KeypadKey { Back, Menu };

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher : public Ref {
public:
    ~KeypadDispatcher() override;

    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    size_t delegateCount() const { return m_delegates.size(); }

    // Returns false when no delegate took the key.
    bool dispatchKeypadMSG(KeypadKey key);

private:
    std::vector<KeypadDelegate*> m_delegates;
};

}  // namespace engine

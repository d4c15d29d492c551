/*
 * Keeps an ordered list of distinct key listeners and passes each key to a snapshot of it.
 * Listeners that are also Ref objects are retained while listed and again during a dispatch;
 * others must be kept alive by their owner.
 */
#include "platform/engine/KeypadDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
// KeypadDelegate is not itself a Ref, so the cast finds out at run time whether there is a count
// to raise.
void retainDelegate(KeypadDelegate* d) {
    if (Ref* r = dynamic_cast<Ref*>(d)) r->retain();
}
void releaseDelegate(KeypadDelegate* d) {
    if (Ref* r = dynamic_cast<Ref*>(d)) r->release();
}
}  // namespace

KeypadDispatcher::~KeypadDispatcher() { removeAllDelegates(); }

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end()) return;
    retainDelegate(delegate);
    m_delegates.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    auto it = std::find(m_delegates.begin(), m_delegates.end(), delegate);
    if (it == m_delegates.end()) return;
    // Erased before the release, which may destroy the delegate.
    m_delegates.erase(it);
    releaseDelegate(delegate);
}

void KeypadDispatcher::removeAllDelegates() {
    std::vector<KeypadDelegate*> delegates;
    // Emptying the member first means a destructor that calls back finds no stale entries.
    delegates.swap(m_delegates);
    for (KeypadDelegate* d : delegates) releaseDelegate(d);
}

bool KeypadDispatcher::dispatchKeypadMSG(KeypadKey key) {
    if (m_delegates.empty()) return false;
    // A copy: delegates may remove themselves while handling the key.
    std::vector<KeypadDelegate*> delegates = m_delegates;
    for (KeypadDelegate* d : delegates) retainDelegate(d);
    for (KeypadDelegate* d : delegates) {
        if (key == KeypadKey::Back)
            d->keyBackClicked();
        else
            d->keyMenuClicked();
    }
    for (KeypadDelegate* d : delegates) releaseDelegate(d);
    // True means only that delegates existed, since the handlers return nothing.
    return true;
}

}  // namespace engine

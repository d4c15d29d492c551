/*
 * Routes text input to the one delegate attached at the moment. Delegates register themselves on
 * construction and leave on destruction, and the dispatcher keeps plain pointers without owning
 * them. Attaching requires registration and the consent of the delegates involved.
 */
#include "platform/engine/IMEDispatcher.h"

#include <algorithm>

namespace engine {

IMEDelegate::IMEDelegate() { IMEDispatcher::sharedDispatcher()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    // Never deleted, so delegates destroyed late in the process can still unregister.
    static IMEDispatcher* dispatcher = new IMEDispatcher;
    return dispatcher;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
    // Dropped without didDetachWithIME, since a call from the base destructor would no longer
    // reach the derived class.
    if (m_attached == delegate) m_attached = nullptr;
}

void IMEDispatcher::removeAllDelegates() {
    m_delegates.clear();
    m_attached = nullptr;
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) return false;
    if (m_attached == delegate) return true;
    if (m_attached) {
        // Both sides are asked before anything changes, so a refusal leaves the old delegate
        // attached.
        if (!m_attached->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        IMEDelegate* old = m_attached;
        // Cleared before the callback, so the old delegate already sees itself as detached.
        m_attached = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    m_attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || m_attached != delegate || !delegate->canDetachWithIME()) return false;
    m_attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, int len) {
    // Null or empty text stops here and does not reach the delegate.
    if (m_attached && text && len > 0) m_attached->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (m_attached) m_attached->deleteBackward();
}

// Passes on the delegate's own pointer without copying the text.
const char* IMEDispatcher::getContentText() { return m_attached ? m_attached->getContentText() : ""; }

}  // namespace engine

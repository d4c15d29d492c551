/*
 * Sends queued callbacks in order and deletes each one it holds.
 */
#include "zun/src/ZunCallbackManager.h"

namespace zun {

ZunCallbackManager::~ZunCallbackManager() {
    for (ZunCallback* callback : m_callbacks) delete callback;
}

void ZunCallbackManager::Add(ZunCallback* callback) {
    if (callback) m_callbacks.push_back(callback);
}

void ZunCallbackManager::SendAll() {
    while (!m_callbacks.empty()) {
        ZunCallback* callback = m_callbacks.front();
        // Unlinked before Send, so a Send that calls SendAll again does not meet itself.
        m_callbacks.pop_front();
        callback->Send();
        delete callback;
    }
}

}  // namespace zun

/*
 * Grows a pool of reactors on demand and switches their threads off and on together. getReactor
 * looks only at the newest one, so it sends no further clients to older reactors even if they
 * regain room.
 */
#include "net/NetSystem.h"

#include "net/NetReactor.h"

NetSystem::NetSystem() = default;

// The reactors are neither stopped nor deleted here: clients may still use them.
NetSystem::~NetSystem() = default;

void NetSystem::start() {}

NetReactor* NetSystem::getReactor() {
    if (!m_reactors.empty() && !m_reactors.back()->isFull()) return m_reactors.back();
    auto* reactor = new NetReactor;
    reactor->start();
    m_reactors.push_back(reactor);
    return reactor;
}

void NetSystem::onEnterBackground() {
    for (NetReactor* reactor : m_reactors) reactor->shutdown();
}

void NetSystem::onEnterForeground() {
    for (NetReactor* reactor : m_reactors) reactor->start();
}

// Clearing the list keeps later calls from reaching the deleted reactors.
void NetSystem::shutdown() {
    for (NetReactor* reactor : m_reactors) {
        reactor->shutdown();
        delete reactor;
    }
    m_reactors.clear();
}

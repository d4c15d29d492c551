/*
 * A background thread repeats pass(), which snapshots the client map under the mutex, waits in
 * select with the mutex free, then locks again to run the callbacks. The map is keyed by socket
 * and holds one reference per entry, taken by addClient and given back by removeClient, while
 * rekeyClient carries it over to a new socket. Because clients can leave or change sockets during
 * the wait, ready sockets are looked up afresh, and the snapshot's own references keep its
 * pointers valid.
 */
#include "net/NetReactor.h"

#include <vector>

#include "net/HandingErrors.h"
#include "net/NetClient.h"

NetReactor::NetReactor() = default;

NetReactor::~NetReactor() { shutdown(); }

void NetReactor::start() {
    if (!m_stopped.load()) return;
    // The time-out is set before the thread can read it.
    m_timeout = Poco::Timespan(1, 0);
    // Cleared before the thread starts, since run() tests it first and would otherwise return at
    // once.
    m_stopped = false;
    m_thread.start(*this);
    // Priorities the platform refuses (an ordinary Linux thread has only priority 0) are
    // ignored.
    try {
        m_thread.setOSPriority(4, Poco::Thread::POLICY_DEFAULT);
    } catch (...) {
    }
    try {
        m_thread.setPriority(Poco::Thread::PRIO_HIGHEST);
    } catch (...) {
    }
}

// join waits for the pass in progress, which may sit in select for the full one-second time-out
// before run() sees the flag.
void NetReactor::shutdown() {
    if (m_stopped.load()) return;
    m_stopped = true;
    m_thread.join();
}

void NetReactor::addClient(NetClient* client) {
    Poco::FastMutex::ScopedLock lock(m_mutex);
    client->retain();
    auto result = m_clients.emplace(client->socket(), client);
    if (!result.second) {  // the same client twice: keep one reference
        client->release();
    }
}

void NetReactor::removeClient(NetClient* client) {
    NetClient* removed = nullptr;
    {
        Poco::FastMutex::ScopedLock lock(m_mutex);
        auto it = m_clients.find(client->socket());
        // An absent or different entry returns early, so a repeated call does not release the
        // map's reference twice.
        if (it == m_clients.end() || it->second != client) return;
        removed = it->second;
        m_clients.erase(it);
    }
    removed->release();  // outside the lock: this may destroy the client
}

NetClient* NetReactor::getClient(const Poco::Net::Socket& socket) {
    Poco::FastMutex::ScopedLock lock(m_mutex);
    return findClient(socket);
}

// Takes no lock itself: pass() calls it with the mutex held, and a FastMutex is not recursive, so
// getClient would deadlock there.
NetClient* NetReactor::findClient(const Poco::Net::Socket& socket) const {
    auto it = m_clients.find(socket);
    return it == m_clients.end() ? nullptr : it->second;
}

bool NetReactor::isFull() { return clientCount() >= kMaxClients; }

size_t NetReactor::clientCount() {
    Poco::FastMutex::ScopedLock lock(m_mutex);
    return m_clients.size();
}

void NetReactor::rekeyClient(const Poco::Net::Socket& oldSocket,
                             const Poco::Net::Socket& newSocket, NetClient* client) {
    auto it = m_clients.find(oldSocket);
    if (it == m_clients.end() || it->second != client) return;
    m_clients.erase(it);
    m_clients.emplace(newSocket, client);
}

void NetReactor::run() {
    while (!m_stopped.load()) {
        pass();
        // A connected socket is usually writable, so select tends to return at once; this sleep
        // keeps the loop from spinning.
        Poco::Thread::sleep(10);
    }
}

void NetReactor::pass() {
    std::vector<NetClient*> recorded;
    Poco::Net::Socket::SocketList readList, writeList, errorList;
    {
        Poco::FastMutex::ScopedLock lock(m_mutex);
        recorded.reserve(m_clients.size());
        readList.reserve(m_clients.size());
        writeList.reserve(m_clients.size());
        errorList.reserve(m_clients.size());
        for (auto& entry : m_clients) {
            NetClient* client = entry.second;
            if (client->state() == NetClient::kConnecting && !client->connectPending())
                client->connectNB();
            if (client->watchable()) {
                readList.push_back(client->socket());
                writeList.push_back(client->socket());
                errorList.push_back(client->socket());
            }
            client->retain();
            recorded.push_back(client);
        }
    }

    handingErrors([&] {
        if (!readList.empty()) {
            // select trims the three lists in place to the ready sockets; 0 means the time-out
            // passed with none ready.
            int ready = Poco::Net::Socket::select(readList, writeList, errorList, m_timeout);
            Poco::FastMutex::ScopedLock lock(m_mutex);
            if (ready > 0) {
                // A client that closed or left since the snapshot has another socket (or no
                // entry) by now and is skipped.
                for (auto& s : readList)
                    if (NetClient* c = findClient(s)) c->onReadable();
                for (auto& s : writeList)
                    if (NetClient* c = findClient(s)) c->onWritable();
                for (auto& s : errorList)
                    if (NetClient* c = findClient(s)) c->onError();
            } else if (ready == 0) {
                // Goes through the snapshot, so clients that were not watchable get the time-out
                // call too.
                for (NetClient* c : recorded) c->onTimeout();
            }
        } else if (!recorded.empty()) {
            Poco::FastMutex::ScopedLock lock(m_mutex);
            for (NetClient* c : recorded) c->onIdle();
        }
    });

    for (NetClient* c : recorded) c->release();
}

#pragma once
// A thread serving up to 64 NetClients: each pass connects the clients that asked for it,
// waits up to a second for their sockets, calls the ready clients' socket callbacks (or
// every client's time-out or idle callback) and sleeps 10 ms.
//
// The client map is under the reactor's mutex. The loop holds the mutex while it calls
// the clients, never while it waits in select, so GL-thread work on a client (which takes
// the mutex) never overlaps the reactor's. Each recorded client is retained for the pass.

#include <Poco/Mutex.h>
#include <Poco/Net/Socket.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>
#include <Poco/Timespan.h>

#include <atomic>
#include <map>

class NetClient;

class NetReactor : public Poco::Runnable {
public:
    static constexpr size_t kMaxClients = 64;

    NetReactor();
    ~NetReactor() override;
    NetReactor(const NetReactor&) = delete;
    NetReactor& operator=(const NetReactor&) = delete;

    // Starts the thread when stopped.
    void start();
    // Stops the thread and waits for it when running.
    void shutdown();
    bool running() const { return !m_stopped.load(); }

    void addClient(NetClient* client);
    void removeClient(NetClient* client);
    NetClient* getClient(const Poco::Net::Socket& socket);
    bool isFull();
    size_t clientCount();

    void run() override;

    // The lock every piece of work on this reactor's clients runs under.
    Poco::FastMutex& mutex() { return m_mutex; }
    // Moves a client's entry to its new socket; the caller holds the mutex.
    void rekeyClient(const Poco::Net::Socket& oldSocket, const Poco::Net::Socket& newSocket,
                     NetClient* client);

private:
    NetClient* findClient(const Poco::Net::Socket& socket) const;
    void pass();

    Poco::Thread m_thread;
    std::map<Poco::Net::Socket, NetClient*> m_clients;
    std::atomic<bool> m_stopped{true};
    Poco::Timespan m_timeout;
    Poco::FastMutex m_mutex;
};

#pragma once
// Owns the NetReactors: hands each new client the last reactor while it has room, makes
// (and starts) a new one when it is full, and stops and restarts every reactor thread when
// the application goes to the background and comes back. Reactors live for the process;
// clients never move between them. GL thread.

#include <vector>

class NetReactor;

class NetSystem {
public:
    NetSystem();
    virtual ~NetSystem();
    NetSystem(const NetSystem&) = delete;
    NetSystem& operator=(const NetSystem&) = delete;

    // Nothing to do: the first reactor comes with the first client.
    void start();
    NetReactor* getReactor();
    // Stops and joins every reactor thread; sockets and queues survive.
    void onEnterBackground();
    // Restarts every reactor thread, in creation order.
    void onEnterForeground();
    // Stops and deletes every reactor.
    void shutdown();

    const std::vector<NetReactor*>& reactors() const { return m_reactors; }

private:
    std::vector<NetReactor*> m_reactors;
};

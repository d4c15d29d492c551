/*
 * Gives the downloader a task pass on each turn of the select loop, whether sockets were ready,
 * timed out or absent. Socket notifications go out before the pass, so it works with whatever
 * their handlers changed. Once the reactor is stopping, the hooks do nothing.
 */
#include "net/SocketCustomReactor.h"

#include <Poco/Thread.h>

#include <algorithm>

#include "net/FileDownloader.h"

SocketCustomReactor::SocketCustomReactor(FileDownloader* downloader)
    : m_downloader(downloader),
      m_readTimeout(new ReadTimeoutNotification(this)),
      m_writeTimeout(new WriteTimeoutNotification(this)) {}

SocketCustomReactor::~SocketCustomReactor() = default;

namespace {

bool contains(const SocketReactor::SocketList& list, const Poco::Net::Socket& socket) {
    return std::find(list.begin(), list.end(), socket) != list.end();
}

}  // namespace

void SocketCustomReactor::onBusy(SocketList& readable, SocketList& writable, SocketList&) {
    if (stopping()) return;
    // The pointer is held by value, which keeps the notifier alive if a handler unregisters its
    // socket during dispatch.
    for (SocketNotifierPtr notifier : notifiers()) {
        // Interest in reading is judged by the readable notification, because notifiers do not
        // record the read time-out kind.
        if (notifier->accepts(readableNotification()) && !contains(readable, notifier->socket()))
            dispatch(notifier->socket(), m_readTimeout.get());
        if (notifier->accepts(writableNotification()) && !contains(writable, notifier->socket()))
            dispatch(notifier->socket(), m_writeTimeout.get());
    }
    m_downloader->processRequestTask();
}

void SocketCustomReactor::onTimeout() {
    if (stopping()) return;
    SocketReactor::onTimeout();
    m_downloader->processRequestTask();
}

void SocketCustomReactor::onIdle() {
    if (stopping()) return;
    bool running = m_downloader->processRequestTask();
    // With no socket to wait on, select cannot pace the loop; without this sleep it would spin.
    Poco::Thread::sleep(running ? kBusyIdleSleepMs : kIdleSleepMs);
}

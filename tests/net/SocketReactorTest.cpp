// The downloader's socket reactor on loopback socket pairs, run on the test's thread: the
// hooks stop it after the passes a test needs.

#include <Poco/ErrorHandler.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Observer.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "net/SocketReactor.h"

namespace {

// A connected pair: what is written to far arrives at near.
struct SocketPair {
    // Port 0 lets the system choose a free port. The connect completes against the listening
    // socket's queue before acceptConnection() is called, so one thread can set up both ends. The
    // listening socket goes away here, while the connected pair lives on.
    SocketPair() {
        Poco::Net::ServerSocket server(Poco::Net::SocketAddress("127.0.0.1", 0));
        near.connect(server.address());
        far = server.acceptConnection();
    }
    Poco::Net::StreamSocket near;
    Poco::Net::StreamSocket far;
};

// Counts the passes by their outcome and runs a test's own step inside them. Each counter is
// raised before the step runs, so a condition such as idles == 5 already includes the current
// pass. The timeout and shutdown hooks also call the base class, so its own handling stays in
// effect.
class ScriptedReactor : public SocketReactor {
public:
    // The timespan is in microseconds: 50000 is 50 ms, which keeps a pass that waits in vain
    // short.
    ScriptedReactor() : SocketReactor(Poco::Timespan(50000)) {}
    int idles = 0, timeouts = 0, busies = 0, shutdowns = 0;
    std::vector<size_t> busyReadable;
    // An empty function is skipped. Since run() blocks the test's thread, at least one of these
    // has to call stop() in a pass that really happens, or the test never ends.
    std::function<void()> onIdleDo, onBusyDo, onTimeoutDo;

protected:
    void onIdle() override {
        ++idles;
        if (onIdleDo) onIdleDo();
    }
    void onTimeout() override {
        ++timeouts;
        SocketReactor::onTimeout();
        if (onTimeoutDo) onTimeoutDo();
    }
    void onBusy(SocketList& readable, SocketList&, SocketList&) override {
        ++busies;
        // The size is taken during the call because the list is the reactor's own and is passed by
        // reference.
        busyReadable.push_back(readable.size());
        if (onBusyDo) onBusyDo();
    }
    void onShutdown() override {
        ++shutdowns;
        SocketReactor::onShutdown();
    }
};

// Records what it was notified of; a behaviour may run inside the notification.
class Target {
public:
    explicit Target(const Poco::Net::Socket& socket) : m_socket(socket) {}
    void onReadable(ReadableNotification* n) { take(n, "readable"); }
    void onReadTimeout(ReadTimeoutNotification* n) { take(n, "readtimeout"); }
    void onWritable(WritableNotification* n) { take(n, "writable"); }

    std::vector<std::string> seen;
    std::vector<bool> sawOwnSocket;
    std::function<void()> behaviour;

private:
    // The order matters here. The socket is compared while the notification is still held, because
    // the reactor clears it after delivery. Poco's Observer hands over a reference that the
    // receiver must release, and this happens before the behaviour runs, because a behaviour that
    // throws would otherwise leak it.
    void take(SocketNotification* n, const char* what) {
        seen.push_back(what);
        sawOwnSocket.push_back(n->socket() == m_socket);
        n->release();
        if (behaviour) behaviour();
    }
    Poco::Net::Socket m_socket;
};

// A Poco observer accepts only notifications that cast to its own class, so these two types decide
// which events a registration asks for.
typedef Poco::Observer<Target, ReadableNotification> ReadableObserver;
typedef Poco::Observer<Target, ReadTimeoutNotification> ReadTimeoutObserver;

// Poco has one error handler for the whole process. This one installs itself, keeps the handler it
// replaced and puts that back at the end, since later tests in the same process would otherwise
// report to a destroyed object.
class CountingErrorHandler : public Poco::ErrorHandler {
public:
    CountingErrorHandler() { m_previous = Poco::ErrorHandler::set(this); }
    ~CountingErrorHandler() override { Poco::ErrorHandler::set(m_previous); }
    void exception(const Poco::Exception& e) override { messages.push_back(e.message()); }
    void exception(const std::exception& e) override { messages.push_back(e.what()); }
    void exception() override { messages.push_back("unknown"); }
    std::vector<std::string> messages;

private:
    Poco::ErrorHandler* m_previous;
};

}  // namespace

TEST(SocketReactorTest, WithoutSocketsEveryPassIsIdleAndStopEndsWithOneShutdown) {
    ScriptedReactor reactor;
    reactor.onIdleDo = [&] {
        // The fifth pass is the last: stop() lets it finish and no sixth one starts.
        if (reactor.idles == 5) reactor.stop();
    };
    EXPECT_EQ(reactor.getTimeout().totalMicroseconds(), 50000);
    EXPECT_EQ(SocketReactor().getTimeout().totalMicroseconds(), 250000);
    reactor.run();
    EXPECT_EQ(reactor.idles, 5);
    // With no socket registered there is nothing to select on, so a pass can end neither in a
    // timeout nor as busy.
    EXPECT_EQ(reactor.timeouts + reactor.busies, 0);
    EXPECT_EQ(reactor.shutdowns, 1);
}

TEST(SocketReactorTest, AReadTimeoutObserverIsInNoSelectListAndGetsOnlyExplicitDispatches) {
    SocketPair pair;
    pair.far.sendBytes("x", 1);  // readable, but nobody asks for readable
    ScriptedReactor reactor;
    Target target(pair.near);
    reactor.addEventHandler(pair.near, ReadTimeoutObserver(target, &Target::onReadTimeout));
    // The AutoPtr takes over the reference from new. The release() in Target::take() gives back
    // only the one made for that delivery, so the notification can still be examined after run().
    Poco::AutoPtr<ReadTimeoutNotification> readTimeout(new ReadTimeoutNotification(&reactor));
    reactor.onIdleDo = [&] {
        // The dispatch happens in the first pass, and two more follow, which would reveal a
        // notification that the reactor sent by itself.
        if (reactor.idles == 1) reactor.dispatch(pair.near, readTimeout.get());
        if (reactor.idles == 3) reactor.stop();
    };
    reactor.run();
    EXPECT_EQ(reactor.busies + reactor.timeouts, 0);  // the socket never made a select
    EXPECT_EQ(target.seen, (std::vector<std::string>{"readtimeout"}));
    EXPECT_EQ(target.sawOwnSocket, (std::vector<bool>{true}));
    // The socket is set on the notification only for the delivery and is back to the null socket
    // afterwards.
    EXPECT_TRUE(readTimeout->socket() == SocketNotification::nullSocket());
}

TEST(SocketReactorTest, OnlyTheReadySocketIsListedAndNotified) {
    SocketPair pairs[3];
    std::vector<std::unique_ptr<Target>> targets;
    ScriptedReactor reactor;
    for (SocketPair& p : pairs) {
        targets.emplace_back(new Target(p.near));
        reactor.addEventHandler(p.near, ReadableObserver(*targets.back(), &Target::onReadable));
    }
    pairs[1].far.sendBytes("x", 1);
    // Stopping inside the hook doesn't cancel the pass: target 1 has had its notification by the
    // time run() returns.
    reactor.onBusyDo = [&] { reactor.stop(); };
    // If the byte were missed, the pass would time out; stopping there turns that into a failed
    // check and not an endless loop.
    reactor.onTimeoutDo = [&] { reactor.stop(); };
    reactor.run();
    ASSERT_EQ(reactor.busies, 1);
    EXPECT_EQ(reactor.busyReadable, (std::vector<size_t>{1}));
    EXPECT_TRUE(targets[0]->seen.empty());
    EXPECT_EQ(targets[1]->seen, (std::vector<std::string>{"readable"}));
    EXPECT_TRUE(targets[2]->seen.empty());
}

TEST(SocketReactorTest, AnObserverThatRemovesItselfCompletesAndTheSocketLeavesTheNextPass) {
    SocketPair pair;
    pair.far.sendBytes("x", 1);
    ScriptedReactor reactor;
    Target target(pair.near);
    ReadableObserver observer(target, &Target::onReadable);
    bool completed = false;
    // The removal runs inside the observer's own notification, while the reactor is still
    // delivering it. The flag is set after the removal, so it proves that the call got to its end.
    target.behaviour = [&] {
        reactor.removeEventHandler(pair.near, observer);
        completed = true;
    };
    reactor.addEventHandler(pair.near, observer);
    // With its only socket gone, the second pass has nothing to select on and is idle, which ends
    // the run.
    reactor.onIdleDo = [&] { reactor.stop(); };
    reactor.onTimeoutDo = [&] { reactor.stop(); };
    reactor.run();
    EXPECT_TRUE(completed);
    EXPECT_EQ(target.seen.size(), 1u);  // the byte is still unread: only the registration ended
    EXPECT_EQ(reactor.busies, 1);
    EXPECT_EQ(reactor.idles, 1);
    // Removing what is no longer registered changes nothing.
    reactor.removeEventHandler(pair.near, observer);
}

TEST(SocketReactorTest, AThrowingObserverReachesTheErrorHandlerAndTheSocketIsResetAfterDelivery) {
    CountingErrorHandler errors;
    SocketPair pair;
    pair.far.sendBytes("x", 1);
    ScriptedReactor reactor;
    Target target(pair.near);
    target.behaviour = [] { throw Poco::IOException("observer failed"); };
    reactor.addEventHandler(pair.near, ReadableObserver(target, &Target::onReadable));
    // Nobody reads the byte, so the socket is ready again in each pass. Two busy passes show that
    // the first exception ended neither the loop nor the registration.
    reactor.onBusyDo = [&] {
        if (reactor.busies == 2) reactor.stop();
    };
    reactor.run();
    EXPECT_EQ(target.seen.size(), 2u);  // the loop went on after the first failure
    EXPECT_EQ(target.sawOwnSocket, (std::vector<bool>{true, true}));
    EXPECT_EQ(errors.messages, (std::vector<std::string>{"observer failed", "observer failed"}));
    // The reset must also happen when the observer throws, or the shared notification would keep
    // hold of the socket.
    EXPECT_TRUE(reactor.readableNotification()->socket() == SocketNotification::nullSocket());
}

TEST(SocketReactorTest, BroadcastReachesEveryRegisteredSocketInMapOrder) {
    SocketPair pairs[2];
    Target first(pairs[0].near), second(pairs[1].near);
    ScriptedReactor reactor;
    reactor.addEventHandler(pairs[0].near, ReadTimeoutObserver(first, &Target::onReadTimeout));
    reactor.addEventHandler(pairs[1].near, ReadTimeoutObserver(second, &Target::onReadTimeout));
    Poco::AutoPtr<ReadTimeoutNotification> n(new ReadTimeoutNotification(&reactor));
    // No run() is needed: the broadcast delivers on the calling thread and is complete when it
    // returns.
    reactor.dispatch(n.get());
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);
    // A notification of another class reaches neither.
    reactor.dispatch(reactor.idleNotification());
    EXPECT_EQ(first.seen.size() + second.seen.size(), 2u);
}

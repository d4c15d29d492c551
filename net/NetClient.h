#pragma once
// One TCP connection to the game server exchanging framed messages for the scripts.
//
// Client to server: 14-byte header (magic 0x9120FD74, u32 length = body + 6, main code,
// sub code, u32 body checksum) and the body. Server to client: 12-byte header (magic,
// u32 length = body + 4, main code, sub code, u16 extra) and the body. Little-endian.
//
// Threads: the GL thread builds frames (send), reports state changes and delivers
// received messages (update); the thread of the client's NetReactor connects, writes the
// queued frames and cuts received ones. The send queue and the received list have their
// own mutexes; the states are atomic counters. Everything else (socket, buffers, timers)
// belongs to the reactor's work on the client and is touched only under the reactor's
// mutex: the reactor holds it while it calls the socket callbacks, and the GL-thread calls
// that reset that state (start, shutdown, the socket accessors) take it too.

#include <Poco/Mutex.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "Classes/AtomicCounter.h"
#include "net/MemoryDataStream.h"
#include "net/MsgCode.h"
#include "net/NetStream.h"
#include "net/S2CMsg.h"
#include "platform/engine/Ref.h"

struct lua_State;
class NetReactor;

class NetClient : public engine::Ref {
public:
    enum State { kClosed = 0, kConnecting = 1, kConnected = 2 };

    static constexpr int32_t kMagic = static_cast<int32_t>(0x9120FD74u);
    static constexpr uint32_t kClientHeaderSize = 14;
    static constexpr uint32_t kServerHeaderSize = 12;
    static constexpr uint32_t kReceiveBufferSize = 1048576;
    // A server header whose length field (body + 4) passes this is refused like a wrong
    // magic.
    static constexpr uint32_t kMaxFrameLength = 16u * 1024 * 1024;
    // Received messages waiting for the GL thread may hold this much, each counted as its
    // body plus kMessageOverhead; past it the client closes.
    static constexpr size_t kMaxPendingBytes = 64u * 1024 * 1024;
    // What a queued message costs besides its body: the list node, the stream objects,
    // their shared counters and the allocator's headers.
    static constexpr size_t kMessageOverhead = 128;
    static constexpr float kTimeoutSeconds = 5.0f;

    // One time-out stopwatch on the client's millisecond clock.
    class TimeStat {
    public:
        explicit TimeStat(float seconds) : m_seconds(seconds) {}
        void start(uint32_t nowMs) {
            m_startMs = nowMs;
            m_enabled = true;
        }
        void disable() { m_enabled = false; }
        bool enabled() const { return m_enabled; }
        float seconds() const { return m_seconds; }
        uint32_t startMs() const { return m_startMs; }
        void setStartMs(uint32_t ms) { m_startMs = ms; }
        // Whether more than the time-out has passed since the start. Throws Poco::Exception
        // while disabled: callers check enabled() first.
        bool checkTimeout(uint32_t nowMs) const;

    private:
        uint32_t m_startMs = 0;
        bool m_enabled = false;
        float m_seconds;
    };

    typedef void (*MessageCallback)(S2CMsg& message, void* userData);

    // Registers with the reactor (which retains the client) and schedules the per-frame
    // update. The handlers are Lua handler references (0: none).
    NetClient(NetReactor* reactor, int messageHandler, int stateHandler, lua_State* lua);
    ~NetClient() override;

    // --- GL thread ---
    // Resolves the address (a DNS lookup may block) and asks the reactor to connect.
    void start(const std::string& host, uint16_t port);
    // Frames the stream's unread bytes (a null stream: empty body) and queues the frame.
    void send(const MsgCode& code, NetStream* stream);
    void send(const MsgCode& code, StreamObject& object);
    void _send(const MsgCode& code, const MemoryDataStreamPtr& body);
    void update(float dt) override;
    // Reports a changed state to the state handler.
    void updateState();
    // Takes every pending message and hands each to the callback, in arrival order.
    void processMessage(MessageCallback callback, void* userData);
    bool hasPendingMessages();
    // Bytes the waiting messages count for (see kMaxPendingBytes).
    size_t pendingBytes();
    // Disables the time-outs and closes the connection.
    void shutdown();
    // Leaves the reactor, releases both handlers and stops the per-frame update.
    void destory();

    // Opens a fresh socket for the family of the resolved host and port (throws
    // Poco::Exception when they do not resolve) or for the given family, so that options
    // can be set before connecting; the next connect uses it.
    void openSocket(const std::string& host, uint16_t port);
    void openSocket(Poco::Net::SocketAddress::Family family);
    // Runs fn on the socket under the reactor's mutex (socket options from scripts).
    void withSocket(const std::function<void(Poco::Net::StreamSocket&)>& fn);

    int state() const { return m_state.value(); }
    int reportedState() const { return m_reportedState.value(); }
    NetReactor* reactor() const { return m_reactor; }
    lua_State* lua() const { return m_lua; }
    int messageHandler() const { return m_messageHandler; }
    int stateHandler() const { return m_stateHandler; }
    // Frames waiting to be written, the one being written included.
    size_t queuedFrames();

    // --- reactor thread, with the reactor's mutex held ---
    void connectNB();
    void onReadable();
    void onWritable();
    void onError();
    void onTimeout();
    void onIdle();
    void processSendingMsg();
    bool processReadedData();
    // Closes the connection and resets the receive side; queued frames and received
    // messages are kept. Callers hold the reactor's mutex.
    void close();

    // The reactor's view of the client (under its mutex).
    const Poco::Net::StreamSocket& socket() const { return m_socket; }
    bool connectPending() const { return m_connectTimer.enabled(); }
    // A socket the reactor should watch: open, and connecting or connected.
    bool watchable() const;

    // Milliseconds of a monotonic clock since construction.
    uint32_t getMilliseconds() const;

private:
    // Replaces the socket (the reactor's map follows it). An open socket being dropped is
    // shut down first, so a reactor waiting on it wakes up; its descriptor closes when the
    // last copy (perhaps the reactor's select list) goes away.
    void replaceSocket(const Poco::Net::StreamSocket& socket);
    void completeConnect();
    void dropReceivedBytes();
    void compactReceiveBuffer();

    Poco::Net::SocketAddress m_address;
    Poco::Net::StreamSocket m_socket;
    bool m_headerExpected = true;
    MemoryDataStreamPtr m_receiveBuffer;
    MsgCode m_msgCode;
    uint16_t m_extra = 0;
    MemoryDataStreamPtr m_bodyBuffer;
    MemoryDataStreamPtr m_sendingFrame;

    Poco::Mutex m_receiveMutex;
    std::list<S2CMsg> m_received;
    size_t m_receivedBytes = 0;
    Poco::Mutex m_sendMutex;
    std::list<MemoryDataStreamPtr> m_sendQueue;

    int64_t m_clockBase;
    TimeStat m_writeTimer{kTimeoutSeconds};
    TimeStat m_readTimer{kTimeoutSeconds};
    TimeStat m_connectTimer{kTimeoutSeconds};

    AtomicCounter m_state;
    AtomicCounter m_reportedState;

    NetReactor* m_reactor;
    int m_messageHandler;
    int m_stateHandler;
    lua_State* m_lua;
};

// The per-frame update's message callback: the client's message handler gets (main code,
// sub code, extra, body stream as a light userdata).
void net_client_onmsg(S2CMsg& message, void* client);

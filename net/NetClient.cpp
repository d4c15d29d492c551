/*
 * Carries framed messages between Lua scripts and a server over one non-blocking socket. Sending
 * builds a frame and queues it; the reactor thread takes one frame at a time and writes it out.
 * Received bytes collect in a buffer, are cut into header and body, and wait in a list until
 * update hands them to the script on the GL thread. Connection state takes the same way: either
 * thread sets it, and update reports the change. The two queues have a mutex each, while the
 * socket and the address change under the reactor's mutex.
 */
#include "net/NetClient.h"

#include <Poco/Exception.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

#include "net/FrameChecksum.h"
#include "net/LiveStreams.h"
#include "net/NetReactor.h"
#include "net/ScriptHandlerBridge.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"

namespace {

// The steady clock does not jump when the system time is changed, so time-outs stay right.
int64_t monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Throws on a timer that is off, so callers test enabled() first. The unsigned difference survives
// a wrap of the clock, and the limit itself is not yet a time-out: 10 seconds expire at 10001 ms.
bool NetClient::TimeStat::checkTimeout(uint32_t nowMs) const {
    if (!m_enabled) throw Poco::Exception("TimeStat::checkTimeout: is not enable");
    return static_cast<float>(nowMs - m_startMs) > m_seconds * 1000.0f;
}

NetClient::NetClient(NetReactor* reactor, int messageHandler, int stateHandler, lua_State* lua)
    : m_clockBase(monotonicMs()),
      m_state(kClosed),
      m_reportedState(kClosed),
      m_reactor(reactor),
      m_messageHandler(messageHandler),
      m_stateHandler(stateHandler),
      m_lua(lua) {
    // Both registrations last until destory() undoes them.
    engine::Director::getInstance()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
    m_reactor->addClient(this);
}

NetClient::~NetClient() = default;

uint32_t NetClient::getMilliseconds() const {
    // The 32-bit value wraps after about 49.7 days; only differences between two readings are
    // meaningful.
    return static_cast<uint32_t>(monotonicMs() - m_clockBase);
}

bool NetClient::watchable() const {
    // Both tests are needed: openSocket gives a closed client a socket, and start sets the state
    // without making one.
    return m_socket.impl()->initialized() && m_state.value() != kClosed;
}

// --- GL thread ---

void NetClient::start(const std::string& host, uint16_t port) {
    if (m_state.value() != kClosed) shutdown();
    Poco::Net::SocketAddress address;
    try {
        // Resolving a name may block, so it is done before the reactor's mutex is taken.
        address = Poco::Net::SocketAddress(host, port);
    } catch (Poco::Exception& e) {
        engine::printLog("SocketAddress error : [%s][%d] :%s", host.c_str(), port,
                         e.displayText().c_str());
        m_state = kClosed;
        // Otherwise both states would be kClosed and updateState would never tell the script that
        // the start failed.
        m_reportedState = kConnecting;  // the next update reports 0
        return;
    }
    Poco::FastMutex::ScopedLock lock(m_reactor->mutex());
    m_address = address;
    m_reportedState = kConnecting;  // 1 is never reported
    // Set last, once the address is in place, because this state can make the client watchable.
    m_state = kConnecting;
}

void NetClient::send(const MsgCode& code, NetStream* stream) {
    _send(code, stream ? stream->stream() : MemoryDataStreamPtr());
}

void NetClient::send(const MsgCode& code, StreamObject& object) {
    NetStream stream(1024, NetStream::kLittleEndian);
    stream.write(object);
    _send(code, stream.stream());
}

void NetClient::_send(const MsgCode& code, const MemoryDataStreamPtr& body) {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!body.isNull()) {
        // Only the unread part of the body is sent, and its read cursor is not moved here.
        bytes = body->readCursor();
        length = body->readable();
    }
    NetStream frame(kClientHeaderSize + length, NetStream::kLittleEndian);
    frame.write(kMagic);
    // The length field is the body size plus 6: a 10-byte body gives 16, an empty one 6. The
    // checksum covers the body alone.
    frame.write(static_cast<uint32_t>(length + 6));
    code.write(frame);
    frame.write(cacleHashCode(bytes, length));
    if (length) frame.writeData(bytes, length);
    Poco::Mutex::ScopedLock lock(m_sendMutex);
    m_sendQueue.push_back(frame.stream());
}

// The send mutex is released before the reactor's is taken. Holding both could deadlock with a
// thread that takes them in the other order.
size_t NetClient::queuedFrames() {
    size_t n;
    {
        Poco::Mutex::ScopedLock lock(m_sendMutex);
        n = m_sendQueue.size();
    }
    Poco::FastMutex::ScopedLock lock(m_reactor->mutex());
    return n + (m_sendingFrame.isNull() ? 0 : 1);
}

void NetClient::update(float) {
    // State goes first, so the script hears of a connection before its messages. Messages still
    // waiting when the connection closed are delivered after that close is reported.
    updateState();
    processMessage(net_client_onmsg, this);
}

void NetClient::updateState() {
    // Read once, so the value compared, remembered and reported is the same even if the reactor
    // thread changes it meanwhile. Changes between two updates collapse into the latest.
    int state = m_state.value();
    if (state == m_reportedState.value()) return;
    // Stored before the handler runs: a handler that calls start() sets this field itself, and a
    // later store would overwrite it.
    m_reportedState = state;
    std::vector<ScriptHandlerBridge::Arg> args{ScriptHandlerBridge::Arg::of(state)};
    if (!ScriptHandlerBridge::callHandler(m_lua, m_stateHandler, args)) {
        engine::printLog(
            "[LUA ERROR] function refid '%d' does not reference a Lua function ENCS_Disconnect",
            m_stateHandler);
    }
}

void NetClient::processMessage(MessageCallback callback, void* userData) {
    std::list<S2CMsg> messages;
    {
        Poco::Mutex::ScopedLock lock(m_receiveMutex);
        // The whole batch is taken under the lock and handled outside it, so a slow handler does
        // not hold up the reactor thread. The byte budget is free again from here on, though the
        // bodies live until the batch is done.
        messages.swap(m_received);
        m_receivedBytes = 0;
    }
    for (S2CMsg& message : messages) callback(message, userData);
}

bool NetClient::hasPendingMessages() {
    Poco::Mutex::ScopedLock lock(m_receiveMutex);
    return !m_received.empty();
}

size_t NetClient::pendingBytes() {
    Poco::Mutex::ScopedLock lock(m_receiveMutex);
    return m_receivedBytes;
}

void net_client_onmsg(S2CMsg& message, void* userData) {
    auto* client = static_cast<NetClient*>(userData);
    std::vector<ScriptHandlerBridge::Arg> args{
        ScriptHandlerBridge::Arg::of(message.code.main),
        ScriptHandlerBridge::Arg::of(message.code.sub),
        ScriptHandlerBridge::Arg::of(message.extra),
        ScriptHandlerBridge::Arg::ofPointer(message.body.get()),
    };
    // Must be in place before the call, since the handler gets the body as a bare pointer.
    LiveStreams::BodyScope live(message.body.get());
    if (!ScriptHandlerBridge::callHandler(client->lua(), client->messageHandler(), args)) {
        engine::printLog("[LUA ERROR] function refid '%d' does not reference a Lua function",
                         client->messageHandler());
    }
}

void NetClient::shutdown() {
    Poco::FastMutex::ScopedLock lock(m_reactor->mutex());
    // close() returns at once on a closed client and does not touch the read timer, so the timers
    // are turned off here.
    m_connectTimer.disable();
    m_writeTimer.disable();
    m_readTimer.disable();
    close();
}

void NetClient::destory() {
    m_reactor->removeClient(this);
    ScriptHandlerBridge::releaseHandler(m_lua, m_messageHandler);
    ScriptHandlerBridge::releaseHandler(m_lua, m_stateHandler);
    // Zeroed so that the released handler references are not kept.
    m_messageHandler = m_stateHandler = 0;
    engine::Director::getInstance()->getScheduler()->unscheduleUpdateForTarget(this);
}

void NetClient::openSocket(const std::string& host, uint16_t port) {
    // The host is resolved only to learn its address family, IPv4 or IPv6. A failed lookup throws
    // to the caller.
    Poco::Net::SocketAddress address(host, port);
    openSocket(address.family());
}

void NetClient::openSocket(Poco::Net::SocketAddress::Family family) {
    Poco::Net::StreamSocket socket(family);
    Poco::FastMutex::ScopedLock lock(m_reactor->mutex());
    replaceSocket(socket);
}

// The socket cannot be replaced while fn runs. The mutex is not recursive, so fn must not call
// start, shutdown, openSocket or queuedFrames on this client: that would deadlock.
void NetClient::withSocket(const std::function<void(Poco::Net::StreamSocket&)>& fn) {
    Poco::FastMutex::ScopedLock lock(m_reactor->mutex());
    fn(m_socket);
}

// openSocket and shutdown call this with the reactor's mutex held, so it must not lock it again.
void NetClient::replaceSocket(const Poco::Net::StreamSocket& socket) {
    if (m_socket.impl()->initialized()) {
        try {
            m_socket.shutdown();
        } catch (Poco::Exception&) {  // not connected: nothing to wake
        }
    }
    // A second handle to the same socket keeps its descriptor open, and so its number from being
    // reused, until the reactor has switched to the new one.
    Poco::Net::StreamSocket old = m_socket;
    m_reactor->rekeyClient(old, socket, this);
    m_socket = socket;
}

// --- reactor thread ---

void NetClient::processSendingMsg() {
    // A frame stays here until it is sent completely, so another one cannot cut into a
    // half-written frame.
    if (!m_sendingFrame.isNull()) return;
    Poco::Mutex::ScopedLock lock(m_sendMutex);
    if (m_sendQueue.empty()) return;
    m_sendingFrame = m_sendQueue.front();
    m_sendQueue.pop_front();
}

void NetClient::connectNB() {
    // The running timer also marks a connect as pending; onWritable and onReadable test it. If
    // connectNB throws, the state stays kConnecting and this timer closes the client later.
    m_connectTimer.start(getMilliseconds());
    // A new buffer, so nothing left from an earlier connection is parsed as part of this one.
    m_receiveBuffer = new MemoryDataStream(kReceiveBufferSize);
    m_headerExpected = true;
    try {
        m_socket.connectNB(m_address);
    } catch (Poco::Exception& e) {
        engine::printLog("connectNB error : %s", e.displayText().c_str());
    }
}

void NetClient::completeConnect() {
    engine::printLog("success connect to server");
    m_state = kConnected;
    // Ends the pending mark, so whichever event comes second does not complete the connect again.
    m_connectTimer.disable();
}

void NetClient::onWritable() {
    processSendingMsg();
    if (m_connectTimer.enabled()) {
        // Writable also means a connect that failed: only a clean socket is connected.
        int error = 0;
        try {
            error = m_socket.impl()->socketError();
        } catch (Poco::Exception& e) {
            // An exception may carry code 0, which would pass for a clean socket, so -1 stands in.
            error = e.code() ? e.code() : -1;
        }
        if (error != 0) {
            engine::printLog("NetClient::onWritable:connect failed [%d]", error);
            close();
            return;
        }
        completeConnect();
    }
    if (m_state.value() != kConnected) return;

    // Frames go out back to back while the socket takes them whole.
    while (!m_sendingFrame.isNull()) {
        MemoryDataStream& frame = *m_sendingFrame;
        int sent;
        try {
            // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
            // SIGPIPE and could end the process.
            sent = m_socket.sendBytes(frame.readCursor(), static_cast<int>(frame.readable()),
                                      MSG_NOSIGNAL);
        } catch (Poco::Exception& e) {
            engine::printLog("NetClient::onWritable:%s", e.displayText().c_str());
            close();
            return;
        }
        if (sent == 0) {
            engine::printLog("NetClient::onWritable:write zero bytes");
            close();
            return;
        }
        if (sent < 0) return;  // the socket takes nothing right now
        uint32_t now = getMilliseconds();
        // Restarted whenever the socket takes bytes, so the time-out measures a stall and not the
        // length of the whole transfer.
        m_writeTimer.start(now);
        frame.seekReader(sent);
        // If 600 of 1000 bytes went out, 400 remain readable and the next writable event continues
        // from there.
        if (frame.readable() != 0) return;
        m_sendingFrame = nullptr;
        m_writeTimer.disable();
        m_readTimer.start(now);
        processSendingMsg();
    }
}

void NetClient::onReadable() {
    processSendingMsg();
    if (m_state.value() == kClosed || m_receiveBuffer.isNull()) return;
    MemoryDataStream& buffer = *m_receiveBuffer;
    // A receive into zero bytes of room would return 0 and be mistaken for the server closing the
    // connection.
    if (buffer.writable() == 0) compactReceiveBuffer();

    int received;
    try {
        received = m_socket.receiveBytes(buffer.writeCursor(), static_cast<int>(buffer.writable()));
    } catch (Poco::Exception& e) {
        engine::printLog("NetClient::onReadable:%s", e.displayText().c_str());
        close();
        return;
    }
    if (received == 0) {
        engine::printLog("NetClient::onReadable:read zero bytes");
        close();
        return;
    }
    if (received < 0) return;  // nothing to read after all

    // Bytes from the server also prove the connect (the writable event may come later in
    // the same pass).
    if (m_connectTimer.enabled()) completeConnect();
    m_readTimer.setStartMs(getMilliseconds());
    buffer.seekWriter(received);

    // One receive may bring several messages or a piece of one. An emptied buffer is simply
    // rewound, which saves moving bytes; false means an incomplete header or dropped data.
    for (;;) {
        if (buffer.readable() == 0) {
            buffer.rewind();
            return;
        }
        if (!processReadedData()) break;
    }
    compactReceiveBuffer();
}

// Moves the unread bytes (a partial header) to the front of the receive buffer.
void NetClient::compactReceiveBuffer() {
    MemoryDataStream& buffer = *m_receiveBuffer;
    // Taken before the rewind, which would lose it. With 5 unread bytes at offset 100, they move
    // to 0 to 4, the read cursor to 0 and the write cursor to 5. The ranges may overlap, hence
    // memmove.
    uint32_t unread = buffer.readable();
    if (buffer.readCursor() == buffer.data()) return;
    std::memmove(buffer.data(), buffer.readCursor(), unread);
    buffer.rewind();
    buffer.seekWriter(unread);
}

// Discards all that is buffered; the next byte received is taken as the start of a header. The
// connection stays open.
void NetClient::dropReceivedBytes() {
    m_receiveBuffer->rewind();
    m_headerExpected = true;
}

bool NetClient::processReadedData() {
    MemoryDataStream& buffer = *m_receiveBuffer;
    if (m_headerExpected) {
        if (buffer.readable() < kServerHeaderSize) return false;
        // This stream works on the receive buffer itself, so the reads below consume the header
        // and must follow its field order.
        NetStream header(m_receiveBuffer, NetStream::kLittleEndian);
        int32_t magic = 0;
        uint32_t length = 0;
        header.read(magic);
        header.read(length);
        m_msgCode.read(header);
        header.read(m_extra);
        m_headerExpected = false;
        if (magic != kMagic) {
            engine::printLog("magicCode is error : %d != %d remain[%d]", magic, kMagic,
                             static_cast<int>(buffer.readable()));
            dropReceivedBytes();
            return false;
        }
        // The length counts 4 bytes besides the body: 4 means an empty body, 20 one of 16 bytes.
        // Anything smaller would wrap in length - 4, and the upper limit bounds the allocation.
        if (length < 4 || length > kMaxFrameLength) {
            if (length == 0)
                engine::printLog("zeor packageLen[%d/%d]", static_cast<int>(buffer.readable()), 0);
            else
                engine::printLog("packageLen is error : %u remain[%d]", length,
                                 static_cast<int>(buffer.readable()));
            dropReceivedBytes();
            return false;
        }
        m_bodyBuffer = new MemoryDataStream(length - 4);
        // An empty body has null data by design, so null is a failure only when bytes were asked
        // for.
        if (length > 4 && m_bodyBuffer->data() == nullptr) {
            engine::printLog("cannot allocate message body[%u]", length - 4);
            m_bodyBuffer = nullptr;
            dropReceivedBytes();
            return false;
        }
    }

    MemoryDataStream& body = *m_bodyBuffer;
    // Runs in the same call as the header, so an empty body completes at once. If only 10 of 16
    // bytes are here, they are copied, and m_headerExpected stays false until the other 6 arrive.
    uint32_t n = std::min(body.writable(), buffer.readable());
    if (n) {
        body.write(buffer.readCursor(), n);
        buffer.seekReader(n);
    }
    if (body.writable() == 0) {
        m_headerExpected = true;
        S2CMsg message;
        message.code = m_msgCode;
        message.extra = m_extra;
        // The fixed overhead makes empty messages count too, so they cannot pile up without limit.
        size_t cost = body.capacity() + kMessageOverhead;
        message.body.reset(new NetStream(m_bodyBuffer, NetStream::kLittleEndian));
        m_bodyBuffer = nullptr;
        size_t pending;
        {
            Poco::Mutex::ScopedLock lock(m_receiveMutex);
            pending = m_receivedBytes;
            // Checked and added under the lock that processMessage takes to reset the sum, so the
            // list and its byte count agree.
            if (pending + cost <= kMaxPendingBytes) {
                m_received.push_back(std::move(message));
                m_receivedBytes += cost;
                return true;
            }
        }
        // The GL thread does not take the messages as fast as the server sends them.
        engine::printLog("received messages waiting for the game pass %u bytes [%u]: closing",
                         static_cast<unsigned>(kMaxPendingBytes), static_cast<unsigned>(pending));
        // This message is dropped; those already queued still reach the script.
        close();
        return false;
    }
    return true;
}

void NetClient::onError() {
    processSendingMsg();
    int error = 0;
    try {
        // The code is only for the log, so failing to read it must not prevent the close.
        error = m_socket.impl()->socketError();
    } catch (Poco::Exception&) {
    }
    engine::printLog("NetClient::OnError:[%d]", error);
    close();
}

void NetClient::onTimeout() {
    uint32_t now = getMilliseconds();
    if (m_connectTimer.enabled() && m_connectTimer.checkTimeout(now)) {
        engine::printLog("NetClient::onTimeout:connect timeout(%fs)", m_connectTimer.seconds());
        close();
    } else if (m_writeTimer.enabled() && m_writeTimer.checkTimeout(now)) {
        engine::printLog("NetClient::onTimeout:write timeout(%fs)", m_writeTimer.seconds());
        close();
    }
    // The read timer is kept up to date but nothing acts on it.
    if (m_readTimer.enabled()) (void)m_readTimer.checkTimeout(now);
}

// Picks up a queued frame when no socket event does.
void NetClient::onIdle() { processSendingMsg(); }

void NetClient::close() {
    // Makes a repeated close harmless, so each error path can call it.
    if (m_state.value() == kClosed) return;
    engine::printLog("close socket SocketID:%d", static_cast<int>(m_socket.impl()->sockfd()));
    m_state = kClosed;
    // The empty socket has no descriptor, so the client is no longer watchable.
    replaceSocket(Poco::Net::StreamSocket());
    if (!m_sendingFrame.isNull()) {
        MemoryDataStream& frame = *m_sendingFrame;
        // A half-sent frame is kept and set back to its first byte: after 600 of 1000 bytes the
        // cursor moves by -600, and the next connection gets the frame whole. Queued frames stay
        // as well.
        frame.seekReader(-static_cast<int64_t>(frame.readCursor() - frame.data()));
    }
    // The rest of a partial body cannot arrive on another connection, so parsing starts again at a
    // header.
    m_bodyBuffer = nullptr;
    if (!m_receiveBuffer.isNull()) m_receiveBuffer->rewind();
    m_headerExpected = true;
    m_connectTimer.disable();
    // No frame is partly written any more: a stale write timer must not close the next
    // connection.
    m_writeTimer.disable();
}

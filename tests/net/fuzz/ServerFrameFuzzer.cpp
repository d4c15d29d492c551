// Fuzzes the message client's cutting of server frames over outside input: the bytes are
// written by a loopback peer and read by the client's own socket callbacks, driven here on
// one thread (the reactor is never started), then delivered by the per-frame update.

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/NetClient.h"
#include "net/NetReactor.h"
#include "net/ScriptHandlerBridge.h"

namespace {

// Every handler resolves; message bodies are read to the end.
class DrainingBridge : public ScriptHandlerBridge {
public:
    bool call(lua_State*, int, const std::vector<Arg>& args) override {
        for (const Arg& a : args) {
            if (a.type != Arg::Pointer) continue;
            auto* body = static_cast<NetStream*>(a.pointer);
            std::string s;
            while (body->stream()->readable() >= 2) body->read(s);  // each read takes >= 2 bytes
            uint8_t last = 0;
            body->read(last);
        }
        return true;
    }
    void release(lua_State*, int) override {}
};

struct Fixture {
    Fixture() : listener(Poco::Net::SocketAddress("127.0.0.1", 0)) {
        ScriptHandlerBridge::install(&bridge);
    }
    DrainingBridge bridge;
    NetReactor reactor;
    Poco::Net::ServerSocket listener;
};

void drain(NetClient* client) {
    while (client->state() != NetClient::kClosed && client->socket().available() > 0) client->onReadable();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;
    auto* client = new NetClient(&f->reactor, 1, 2, nullptr);
    client->start("127.0.0.1", f->listener.address().port());
    {
        Poco::FastMutex::ScopedLock lock(f->reactor.mutex());
        client->connectNB();
        Poco::Net::StreamSocket server = f->listener.acceptConnection();
        client->onWritable();
        server.setBlocking(false);
        size_t sent = 0;
        while (sent < size && client->state() == NetClient::kConnected) {
            int n = server.sendBytes(data + sent, static_cast<int>(std::min<size_t>(size - sent, 16384)));
            if (n > 0) sent += static_cast<size_t>(n);
            drain(client);
        }
        server.close();
        while (client->state() != NetClient::kClosed) client->onReadable();
    }
    client->update(0);
    client->shutdown();
    client->destory();
    client->release();
    return 0;
}

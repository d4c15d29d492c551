// Fuzzes what a server sends the multi-block downloader's HTTP session: the bytes are
// written by a loopback peer and read by the session's own readable callback, driven here
// on one thread (the reactor never runs). The callback applies the block's range check and
// the redirect rule to every parsed header, as the blocks and tasks do.

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "net/FileBlock.h"
#include "net/HttpAsyncSession.h"
#include "net/HttpCallBack.h"
#include "net/RateLimiter.h"
#include "net/RedirectLocation.h"
#include "net/SocketReactor.h"

namespace {

class CheckingCallBack : public HttpCallBack {
public:
    bool OnHead(Poco::Net::HTTPResponse& response) override {
        FileBlock::matchContentRange(response, 0, 1000);
        FileBlock::matchContentRange(response, 128000, 256000);
        try {
            applyRedirectLocation(Poco::URI("http://h/f/a.bin"), response.get("Location", ""));
        } catch (const Poco::Exception&) {
            // a location that is no URI fails the request's send, as in a block
        }
        return true;
    }
    bool OnBody(char*, unsigned int size) override {
        bodyBytes += size;
        return false;
    }
    void OnConnectClose() override { closed = true; }
    size_t bodyBytes = 0;
    bool closed = false;
};

struct Fixture {
    Fixture() : listener(Poco::Net::SocketAddress("127.0.0.1", 0)) {}
    RateLimiter limiter;
    SocketReactor reactor;
    Poco::Net::ServerSocket listener;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;
    CheckingCallBack callback;
    auto* session = new HttpAsyncSession("127.0.0.1", f->listener.address().port(), &f->reactor);
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/f/a.bin", Poco::Net::HTTPMessage::HTTP_1_1);
    session->sendRequest(request, &callback);
    Poco::Net::StreamSocket server = f->listener.acceptConnection();
    server.setBlocking(false);
    if (size == 0) server.close();
    size_t sent = 0;
    for (int round = 0; round < 100000 && !callback.closed; ++round) {
        if (sent < size) {
            int n = server.sendBytes(data + sent, static_cast<int>(std::min<size_t>(size - sent, 16384)));
            if (n > 0) sent += static_cast<size_t>(n);
            if (sent == size) server.close();
        }
        if (session->getSocket().available() > 0 || sent == size)
            session->onReadable(new ReadableNotification(&f->reactor));
    }
    delete session;
    return 0;
}

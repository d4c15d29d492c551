#pragma once
// The receiver of one request's results on an HttpAsyncSession: the parsed response
// header, then every chunk of body bytes as it arrives, or the news that the connection
// was lost or given up. Called on the downloader's reactor thread.

namespace Poco {
namespace Net {
class HTTPResponse;
}
}  // namespace Poco

class HttpCallBack {
public:
    virtual ~HttpCallBack() = default;
    // True to go on with the body; false when the receiver has taken the session apart.
    virtual bool OnHead(Poco::Net::HTTPResponse& response) = 0;
    // True when the receiver's range is complete.
    virtual bool OnBody(char* data, unsigned int size) = 0;
    virtual void OnConnectClose() = 0;
};

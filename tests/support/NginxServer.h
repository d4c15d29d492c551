#pragma once
// Debian's nginx on free loopback ports, in a temp folder with its own configuration, as
// an ordinary user would run it (no root, no daemon). Serves the files put into root()
// with Content-Length, ranges (206) and, besides them:
//   /redirect/<name>   302 to /<name>
//   /notmodified       304
//   /cookie/<name>     the file <name> with a Set-Cookie header
//   /moved/<name>      302 to the scheme and host of the second plain port only (a client
//                      that keeps its path finds /moved/<name> there: the file <name>)
//   /loop/<name>       302 to itself, for ever
//   /slow/<name>       the file <name> at 200 KB/s per connection
// The second plain port (port2()) serves the same files, /moved/<name> included.
// With TLS, the same on a third port with a self-signed certificate made by openssl.
//
// Every request is written to an access log that accessLog() reads back: the port, the
// connection's serial number (the same for requests on one kept-alive connection), the
// request's number on its connection, the request line, the Range header and the status.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PeerProcess.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class NginxServer {
public:
    static constexpr const char* kCookieValue = "session=nginx-cookie-secret";
    static constexpr const char* kSlowRate = "200k";

    struct AccessEntry {
        uint16_t port = 0;
        long connection = 0;
        long requestNumber = 0;
        std::string request;  // "GET /a HTTP/1.1"
        std::string range;    // empty without a Range header
        int status = 0;
    };

    explicit NginxServer(bool tls = false);
    ~NginxServer();

    // Creates (or replaces) a served file.
    void addFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // A file of n deterministic bytes; returns them.
    std::vector<uint8_t> addPatternFile(const std::string& name, size_t n);

    std::string url(const std::string& path) const;
    std::string tlsUrl(const std::string& path) const;
    uint16_t port() const { return m_port; }
    const std::string& root() const { return m_root; }
    // The second plain port.
    std::string url2(const std::string& path) const;
    uint16_t port2() const { return m_port2; }
    // "http://127.0.0.1:<port>" and the same for the second port.
    std::string origin() const;
    std::string origin2() const;

    // The requests logged so far, in the order nginx finished them.
    std::vector<AccessEntry> accessLog() const;
    // Waits until at least count entries are logged; false on time-out.
    bool waitForAccessLog(size_t count, int timeoutMs) const;

private:
    bool tryStart(bool tls);
    void makeCertificate();
    std::string config(bool tls) const;

    TempDir m_dir;
    std::string m_root;
    uint16_t m_port = 0;
    uint16_t m_port2 = 0;
    uint16_t m_tlsPort = 0;
    std::unique_ptr<PeerProcess> m_process;
};

}  // namespace testsupport

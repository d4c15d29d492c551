#pragma once
// Debian's nginx on free loopback ports, in a temp folder with its own configuration, as
// an ordinary user would run it (no root, no daemon). Serves the files put into root()
// with Content-Length, ranges (206) and, besides them:
//   /redirect/<name>   302 to /<name>
//   /notmodified       304
//   /cookie/<name>     the file <name> with a Set-Cookie header
// With TLS, the same on a second port with a self-signed certificate made by openssl.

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

private:
    bool tryStart(bool tls);
    void makeCertificate();
    std::string config(bool tls) const;

    TempDir m_dir;
    std::string m_root;
    uint16_t m_port = 0;
    uint16_t m_tlsPort = 0;
    std::unique_ptr<PeerProcess> m_process;
};

}  // namespace testsupport

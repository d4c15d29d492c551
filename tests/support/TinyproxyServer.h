#pragma once
// Debian's tinyproxy on a free loopback port, in a temp folder with its own
// configuration, in the foreground: an HTTP proxy that asks for Basic authentication with
// the given user and password (both non-empty: its configuration cannot hold an empty
// one) and logs every request line it is sent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PeerProcess.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class TinyproxyServer {
public:
    TinyproxyServer(const std::string& user, const std::string& password);
    ~TinyproxyServer();

    uint16_t port() const { return m_port; }
    // Its log, line by line.
    std::vector<std::string> logLines() const;
    // The request lines it was sent ("GET http://h:p/a HTTP/1.1"), in order.
    std::vector<std::string> requestLines() const;

private:
    bool tryStart();

    std::string m_user;
    std::string m_password;
    TempDir m_dir;
    uint16_t m_port = 0;
    std::unique_ptr<PeerProcess> m_process;
};

}  // namespace testsupport

#pragma once
// The python3 HTTP server with faults (http_fault_peer.py) on a loopback port.

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/PeerProcess.h"

namespace testsupport {

class HttpFaultPeer {
public:
    HttpFaultPeer();

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const;
    // The path of a raw-write mode of the peer: "/raw/<mode>/<bodyBytes>".
    static std::string rawPath(const std::string& mode, size_t bodyBytes = 0) {
        return "/raw/" + mode + "/" + std::to_string(bodyBytes);
    }
    // The bytes the peer's bodies are made of.
    static std::string pattern(size_t n) {
        std::string bytes(n, '\0');
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
        return bytes;
    }
    // Requests seen so far whose "METHOD path" starts with the given text.
    size_t requestCount(const std::string& methodAndPath) {
        return m_process->countLines("REQUEST " + methodAndPath);
    }
    bool waitForRequests(const std::string& methodAndPath, size_t count, int timeoutMs) {
        return m_process->waitForCount("REQUEST " + methodAndPath, count, timeoutMs);
    }

    // The Range header of the first such request, waiting up to timeoutMs; empty when none
    // came.
    std::string rangeOf(const std::string& methodAndPath, int timeoutMs) {
        std::string line = m_process->waitForLine("RANGE " + methodAndPath + " ", timeoutMs);
        return line.substr(line.find_last_of(' ') + 1);
    }

private:
    std::unique_ptr<PeerProcess> m_process;
    uint16_t m_port = 0;
};

}  // namespace testsupport

/*
 * Starts the Python HTTP server as a child process, takes its port from the first PORT line and
 * builds loopback addresses from it.
 */
#include "tests/support/HttpFaultPeer.h"

#include <stdexcept>

#include "tests/support/Files.h"

namespace testsupport {

HttpFaultPeer::HttpFaultPeer() {
    m_process.reset(new PeerProcess(
        {"python3", "-u", sourceDir() + "/tests/support/http_fault_peer.py"}));
    std::string line = m_process->waitForLine("PORT ", 10000);
    // No port within ten seconds counts as a failed start.
    if (line.empty()) throw std::runtime_error("http fault peer did not start");
    m_port = static_cast<uint16_t>(std::stoi(line.substr(5)));
}

std::string HttpFaultPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

}  // namespace testsupport

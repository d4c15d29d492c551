/*
 * Runs tinyproxy as a child process and reads back what it logged. The constructor returns only
 * once the port accepts connections, after at most five starts, each with a new port and a
 * rewritten configuration. The log file is read afresh on every query, so later calls can return
 * more lines.
 */
#include "tests/support/TinyproxyServer.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/Files.h"
#include "tests/support/LoopbackPort.h"

namespace testsupport {

namespace {

const char kRequestMark[] = "Request (file descriptor ";

}  // namespace

TinyproxyServer::TinyproxyServer(const std::string& user, const std::string& password)
    : m_user(user), m_password(password) {
    if (!haveProgram("tinyproxy")) throw std::runtime_error("tinyproxy is not installed");
    if (user.empty() || password.empty()) throw std::runtime_error("tinyproxy needs a user and a password");
    // The port is chosen before the proxy binds it, so another process can take it in between; the
    // next attempt picks again.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (tryStart()) return;
    throw std::runtime_error("tinyproxy did not start: " + readText(m_dir.file("tinyproxy.log")));
}

// Drops the process before m_dir goes, since its log and configuration live in that folder.
TinyproxyServer::~TinyproxyServer() { m_process.reset(); }

bool TinyproxyServer::tryStart() {
    m_port = freeLoopbackPort();
    std::string conf = m_dir.file("tinyproxy.conf");
    std::string c;
    c += "Port " + std::to_string(m_port) + "\n";
    c += "Listen 127.0.0.1\n";
    c += "Timeout 30\n";
    c += "LogFile \"" + m_dir.file("tinyproxy.log") + "\"\n";
    c += "LogLevel Info\n";
    c += "MaxClients 64\n";
    c += "Allow 127.0.0.1\n";
    c += "BasicAuth " + m_user + " " + m_password + "\n";
    c += "DisableViaHeader Yes\n";
    writeFile(conf, c);
    m_process.reset(new PeerProcess({"tinyproxy", "-d", "-c", conf}));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        if (acceptsConnections(m_port)) return true;
        // A proxy that has exited will never open the port, so the rest of the five seconds is not
        // waited out.
        if (!m_process->running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_process.reset();
    return false;
}

std::vector<std::string> TinyproxyServer::logLines() const {
    std::vector<std::string> lines;
    std::string path = m_dir.file("tinyproxy.log");
    if (!std::filesystem::exists(path)) return lines;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> TinyproxyServer::requestLines() const {
    std::vector<std::string> requests;
    for (const std::string& line : logLines()) {
        size_t mark = line.find(kRequestMark);
        if (mark == std::string::npos) continue;
        // The descriptor number lies between the mark and this separator: "Request (file
        // descriptor 7): GET /a HTTP/1.1" yields "GET /a HTTP/1.1". Lines lacking either part are
        // skipped.
        size_t colon = line.find("): ", mark);
        if (colon != std::string::npos) requests.push_back(line.substr(colon + 3));
    }
    return requests;
}

}  // namespace testsupport

/*
 * Runs nginx as a child process out of a temp folder and reads its traffic back from a log. The
 * constructor makes the web root and, for TLS, the certificate, then tries to start the server
 * until the ports accept connections, so a constructed object is ready for requests. Ports,
 * configuration text and URLs hang together: tryStart() picks the ports before config() writes
 * them into the file that nginx is started with. Files can be added while the server runs, and
 * requests come back through accessLog().
 */
#include "tests/support/NginxServer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/Files.h"
#include "tests/support/LoopbackPort.h"

namespace testsupport {

NginxServer::NginxServer(bool tls) {
    if (!haveProgram("nginx")) throw std::runtime_error("nginx is not installed");
    m_root = m_dir.file("www");
    std::filesystem::create_directories(m_root + "/cookie");
    if (tls) makeCertificate();
    // A port found free can be taken before nginx binds it, so a failed start is repeated with new
    // ports, up to five times.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (tryStart(tls)) return;
    throw std::runtime_error("nginx did not start: " + readText(m_dir.file("error.log")));
}

// nginx is stopped and reaped while m_dir still exists, as its log and configuration live there.
NginxServer::~NginxServer() { m_process.reset(); }

void NginxServer::makeCertificate() {
    std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                          " -keyout '" + m_dir.file("key.pem") + "' -out '" + m_dir.file("cert.pem") +
                          "' -days 1 -subj /CN=127.0.0.1 >/dev/null 2>&1";
    if (runCommand(command) != 0) throw std::runtime_error("openssl could not make a certificate");
}

std::string NginxServer::config(bool tls) const {
    const std::string& d = m_dir.path();
    std::string c;
    // With neither daemon nor master process, nginx stays in the very process that PeerProcess
    // spawned, so its pid, signals and end of output all refer to the server.
    c += "daemon off;\nmaster_process off;\nworker_processes 1;\n";
    c += "pid " + d + "/nginx.pid;\nerror_log " + d + "/error.log info;\n";
    c += "events { worker_connections 256; }\n";
    c += "http {\n";
    // accessLog() parses this layout by position: three plain numbers, two quoted fields, then the
    // status. Change both together.
    c += "  log_format gc '$server_port $connection $connection_requests \"$request\" \"$http_range\" $status';\n";
    c += "  access_log " + d + "/access.log gc;\n";
    // These folders default to places an ordinary user may not be able to write.
    for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        c += std::string("  ") + t + "_temp_path " + d + "/" + t + ";\n";
    std::string locations =
        "    root " + m_root + ";\n"
        "    location /redirect/ { rewrite ^/redirect/(.*)$ /$1 redirect; }\n"
        "    location = /notmodified { return 304; }\n"
        "    location /cookie/ { add_header Set-Cookie \"" + std::string(kCookieValue) + "; Path=/\"; }\n";
    // The loop, slow and moved locations exist on the plain ports; the TLS server gets the shared
    // locations alone.
    std::string plain = locations +
        "    location /loop/ { return 302 $request_uri; }\n"
        "    location /slow/ { alias " + m_root + "/; limit_rate " + kSlowRate + "; }\n";
    c += "  server {\n    listen 127.0.0.1:" + std::to_string(m_port) + ";\n" + plain +
         "    location /moved/ { return 302 " + origin2() + "; }\n  }\n";
    c += "  server {\n    listen 127.0.0.1:" + std::to_string(m_port2) + ";\n" + plain +
         "    location /moved/ { alias " + m_root + "/; }\n  }\n";
    if (tls) {
        c += "  server {\n    listen 127.0.0.1:" + std::to_string(m_tlsPort) + " ssl;\n";
        c += "    ssl_certificate " + d + "/cert.pem;\n    ssl_certificate_key " + d + "/key.pem;\n";
        c += locations + "  }\n";
    }
    c += "}\n";
    return c;
}

bool NginxServer::tryStart(bool tls) {
    m_port = freeLoopbackPort();
    m_port2 = freeLoopbackPort();
    m_tlsPort = tls ? freeLoopbackPort() : 0;
    // Each probe socket is closed before the next one opens, so the same number can come up twice.
    // That uses up one attempt.
    if (m_port2 == m_port) return false;
    if (tls && (m_tlsPort == m_port || m_tlsPort == m_port2)) return false;
    std::string conf = m_dir.file("nginx.conf");
    writeFile(conf, config(tls));
    m_process.reset(new PeerProcess({"nginx", "-p", m_dir.path(), "-c", conf, "-e", m_dir.file("error.log")}));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        // Readiness is judged by connecting to each configured port, every 10 ms for up to 5 s. An
        // nginx that exits early, say on a port already in use, ends the loop at once through
        // running().
        if (acceptsConnections(m_port) && acceptsConnections(m_port2) && (!tls || acceptsConnections(m_tlsPort)))
            return true;
        if (!m_process->running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_process.reset();
    return false;
}

void NginxServer::addFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    writeFile(m_root + "/" + name, bytes);
}

std::vector<uint8_t> NginxServer::addPatternFile(const std::string& name, size_t n) {
    std::vector<uint8_t> bytes(n);
    // A xorshift generator with a fixed seed, keeping the low byte of each state. The bytes don't
    // depend on n, so a shorter file is a prefix of a longer one. The seed must not be zero, since
    // zero would stay zero for ever.
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<uint8_t>(x);
    }
    addFile(name, bytes);
    return bytes;
}

std::string NginxServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string NginxServer::origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::string NginxServer::origin2() const { return "http://127.0.0.1:" + std::to_string(m_port2); }

std::string NginxServer::url2(const std::string& path) const { return origin2() + path; }

namespace {

// The text between the quote at pos and the next one; pos moves past the closing quote.
std::string quoted(const std::string& line, size_t& pos) {
    size_t open = line.find('"', pos);
    // Without an opening quote the result is empty and pos stays where it was.
    if (open == std::string::npos) return std::string();
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos) close = line.size();
    pos = close + 1;
    return line.substr(open + 1, close - open - 1);
}

}  // namespace

std::vector<NginxServer::AccessEntry> NginxServer::accessLog() const {
    std::vector<AccessEntry> entries;
    std::string path = m_dir.file("access.log");
    if (!std::filesystem::exists(path)) return entries;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) {
        AccessEntry e;
        std::istringstream fields(line);
        fields >> e.port >> e.connection >> e.requestNumber;
        size_t pos = line.find('"');
        if (pos == std::string::npos) continue;
        e.request = quoted(line, pos);
        e.range = quoted(line, pos);
        // nginx logs a dash for a header the request did not have.
        if (e.range == "-") e.range.clear();
        e.status = std::atoi(line.c_str() + pos);
        entries.push_back(e);
    }
    return entries;
}

bool NginxServer::waitForAccessLog(size_t count, int timeoutMs) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // nginx logs a request when it has finished with it, which can be after the client has the
    // whole response, hence the polling. The count covers all entries since the server started,
    // not just new ones, and is checked once even with a zero time-out.
    while (accessLog().size() < count) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string NginxServer::tlsUrl(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_tlsPort) + path;
}

}  // namespace testsupport

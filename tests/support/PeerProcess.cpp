/*
 * Spawns a program with its standard output on a pipe, and lets a reader thread turn that pipe
 * into a list of lines. The lines and the end-of-output flag are shared under m_mutex, and each
 * change wakes the waiting methods through m_changed. End of output doubles as the sign that the
 * peer is gone, which releases waiters early. The destructor ends the process first and joins the
 * reader afterwards.
 */
#include "tests/support/PeerProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace testsupport {

PeerProcess::PeerProcess(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the reader would never see end of file and the
    // join in the destructor would hang.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    m_reader = std::thread([this, fd = fds[0]] { readOutput(fd); });
}

PeerProcess::~PeerProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i) {  // 2 s for a clean exit, then no more waiting
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // Marks the child as reaped, so the SIGKILL below is skipped and cannot hit a
                // process that has since been given the same pid.
                m_pid = -1;
                break;
            }
            usleep(10000);
        }
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
    }
    if (m_reader.joinable()) m_reader.join();
}

void PeerProcess::readOutput(int fd) {
    // Holds an unfinished line between reads: "ab" followed by "c\nd" publishes "abc" and keeps
    // "d" for the next round.
    std::string pending;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        size_t end;
        std::vector<std::string> complete;
        while ((end = pending.find('\n')) != std::string::npos) {
            complete.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        // Complete lines are gathered without the lock, which is taken just to publish them.
        if (complete.empty()) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& line : complete) m_lines.push_back(std::move(line));
        m_changed.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

// The caller must hold m_mutex. An empty prefix counts all lines.
size_t PeerProcess::countLocked(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& line : m_lines)
        if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

std::string PeerProcess::waitForLine(const std::string& prefix, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    std::string found;
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string& line : m_lines) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                found = line;
                return true;
            }
        }
        // A peer that has ended can print nothing more, so the wait stops here and the result
        // stays empty.
        return m_ended;
    });
    return found;
}

bool PeerProcess::waitForCount(const std::string& prefix, size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait also succeeds when output ends, so the count is taken again to tell enough lines
    // from an early end.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return countLocked(prefix) >= count || m_ended; }) &&
           countLocked(prefix) >= count;
}

size_t PeerProcess::countLines(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return countLocked(prefix);
}

std::vector<std::string> PeerProcess::lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

bool PeerProcess::running() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Judged by the pipe and not by waitpid, so a peer that closes its standard output counts as
    // ended.
    return !m_ended;
}

}  // namespace testsupport

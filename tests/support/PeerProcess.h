#pragma once
// A peer program started by a test (python3 servers, nginx): its standard output is
// collected line by line on a thread of its own; the process is terminated (and reaped)
// when the object goes away.

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class PeerProcess {
public:
    // argv[0] is looked up on PATH. Throws std::runtime_error when it cannot start.
    explicit PeerProcess(const std::vector<std::string>& argv);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The first line starting with prefix, waiting up to timeoutMs; empty when none came.
    std::string waitForLine(const std::string& prefix, int timeoutMs);
    // Waits until at least count lines start with prefix; false on time-out.
    bool waitForCount(const std::string& prefix, size_t count, int timeoutMs);
    size_t countLines(const std::string& prefix);
    std::vector<std::string> lines();
    bool running();
    pid_t pid() const { return m_pid; }

private:
    void readOutput(int fd);
    size_t countLocked(const std::string& prefix) const;

    pid_t m_pid = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_ended = false;
};

}  // namespace testsupport

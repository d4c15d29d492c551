/*
 * Starts the Python frame server as a child process and waits up to ten seconds for the port it
 * prints, throwing when none comes.
 */
#include "tests/support/FramePeer.h"

#include <stdexcept>

#include "tests/support/Files.h"

namespace testsupport {

FramePeer::FramePeer(const Options& options) {
    // Unbuffered output (-u) lets the PORT line through at once instead of staying in Python's
    // buffer.
    std::vector<std::string> argv{"python3", "-u", sourceDir() + "/tests/support/frame_peer.py",
                                  "--header", sourceDir() + "/net/FrameChecksum.h"};
    if (!options.checksum) argv.push_back("--no-checksum");
    if (options.receiveBuffer) {
        argv.push_back("--receive-buffer");
        argv.push_back(std::to_string(options.receiveBuffer));
    }
    m_process.reset(new PeerProcess(argv));
    std::string line = m_process->waitForLine("PORT ", 10000);
    if (line.empty()) throw std::runtime_error("frame peer did not start");
    // The number follows the five characters of "PORT ".
    m_port = static_cast<uint16_t>(std::stoi(line.substr(5)));
}

}  // namespace testsupport

#pragma once
// The python3 game-server stand-in (frame_peer.py) on a loopback port: it checks every
// client frame and answers according to the frame's main code (see the script).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PeerProcess.h"

namespace testsupport {

class FramePeer {
public:
    enum Command : uint8_t {
        kEcho = 1,
        kSplit = 2,
        kTwice = 3,
        kBadMagic = 4,
        kBadLength = 5,
        kCut = 6,
        kStall = 7,
        kClose = 8,
        kFlood = 9,
    };

    struct Options {
        bool checksum = true;
        int receiveBuffer = 0;  // SO_RCVBUF of accepted sockets; 0: the system's
    };

    // Accepted sockets with a small receive window (4 KiB), so that large writes to the
    // peer come back partial.
    static Options smallReceiveWindow() {
        Options o;
        o.receiveBuffer = 4096;
        return o;
    }

    FramePeer() : FramePeer(Options()) {}
    explicit FramePeer(const Options& options);

    uint16_t port() const { return m_port; }
    // Frames the peer accepted ("FRAME main sub length") and refused ("BAD reason").
    size_t frameCount() { return m_process->countLines("FRAME "); }
    size_t badCount() { return m_process->countLines("BAD "); }
    bool waitForFrames(size_t count, int timeoutMs) {
        return m_process->waitForCount("FRAME ", count, timeoutMs);
    }
    std::vector<std::string> lines() { return m_process->lines(); }

private:
    std::unique_ptr<PeerProcess> m_process;
    uint16_t m_port = 0;
};

}  // namespace testsupport

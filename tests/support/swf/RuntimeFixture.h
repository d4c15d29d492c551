#pragma once
// A started player library for the runtime tests: movies written by the test writer are
// saved in the host's folder and loaded the way the host loads them (Player::loadFile),
// and every trace line of either script machine is kept through the trace hook.

#include <string>
#include <vector>

#include "swf/core/Timer.h"
#include "swf/lib/ASGlobal.h"
#include "swf/runtime/Root.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/MovieFixture.h"

namespace swftest {

class RuntimeFixture : public MovieFixture {
protected:
    void SetUp() override {
        MovieFixture::SetUp();
        swf::setTraceHook(&RuntimeFixture::keepTrace, this);
    }
    void TearDown() override {
        swf::setTraceHook(nullptr, nullptr);
        swf::timer::setTimeSource(nullptr);
        m_root = nullptr;
        MovieFixture::TearDown();
    }

    // Saves the movie and loads it; the root is kept in m_root.
    swf::Root* loadRoot(const std::vector<uint8_t>& bytes, const std::string& name = "movie.swf") {
        testsupport::writeFile(pathOf(name), bytes);
        m_root = player()->loadFile(pathOf(name).c_str());
        return m_root.get_ptr();
    }
    swf::Character* rootMovie() const { return m_root ? m_root->getRootMovie() : nullptr; }

    // The trace lines since the last call, which empties the list.
    std::vector<std::string> takeTraces() {
        std::vector<std::string> lines;
        lines.swap(m_traces);
        return lines;
    }

    swf::smart_ptr<swf::Root> m_root;
    std::vector<std::string> m_traces;

private:
    static void keepTrace(const char* line, void* user) {
        static_cast<RuntimeFixture*>(user)->m_traces.push_back(line);
    }
};

// A block that traces the text; ends like a compiler's.
inline std::vector<uint8_t> traceBlock(const std::string& text) {
    testsupport::As2Assembler block;
    block.traceText(text);
    block.end();
    return block.bytes();
}

// DoInitAction's body: the sprite id, then the block.
inline std::vector<uint8_t> initActionBody(int spriteId, const std::vector<uint8_t>& actions) {
    std::vector<uint8_t> body = {static_cast<uint8_t>(spriteId & 0xff), static_cast<uint8_t>(spriteId >> 8)};
    body.insert(body.end(), actions.begin(), actions.end());
    return body;
}

}  // namespace swftest

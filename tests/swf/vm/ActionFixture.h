#pragma once
// Runs assembled ActionScript 2 blocks: the block is written as a DoAction tag, read back
// with ActionBuffer::read and executed in the environment of a recording clip that is
// the root movie. The transcript is what the block traced, in order.

#include <string>
#include <vector>

#include "swf/core/Stream.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ActionBuffer.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/support/swf/RecordingClip.h"
#include "tests/support/swf/SwfBytes.h"

namespace swftest {

// The buffer that an action tag with these bytes reads into.
inline swf::ActionBuffer readActionTag(const std::vector<uint8_t>& actions,
                                       int code = testsupport::kTagDoAction) {
    MemoryFile file(testsupport::SwfWriter::tagBytes(code, actions));
    swf::Stream in(file.get(), false);
    in.openTag();
    swf::ActionBuffer buffer;
    buffer.read(&in);
    in.closeTag();
    return buffer;
}

class ActionFixture : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        m_root = new swf::Root(player());
        m_clip = new RecordingClip(player());
        m_clip->setName(swf::String("root"));
        m_root->setRootMovie(m_clip.get_ptr());
    }
    void TearDown() override {
        m_clip = nullptr;
        m_root = nullptr;
        PlayerFixture::TearDown();
    }

    swf::ASEnvironment* env() { return m_clip->getEnvironment(); }

    // Reads the block and runs it whole in the clip's environment.
    void run(const testsupport::As2Assembler& block) { run(block.bytes()); }
    void run(const std::vector<uint8_t>& actions) {
        m_buffer = readActionTag(actions);
        m_buffer.execute(env());
    }

    // The trace lines (without their line ends) and the error lines of the log.
    std::vector<std::string> traces() const { return lines(false); }
    std::vector<std::string> errors() const { return lines(true); }
    bool logged(const std::string& fragment) const {
        for (const auto& line : m_host.lines()) {
            if (line.text.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    swf::ASValue member(const char* name) { return get(m_clip.get_ptr(), name); }

    swf::smart_ptr<swf::Root> m_root;
    swf::smart_ptr<RecordingClip> m_clip;
    swf::ActionBuffer m_buffer;

private:
    std::vector<std::string> lines(bool error) const {
        std::vector<std::string> out;
        for (const auto& line : m_host.lines()) {
            if (line.error != error) continue;
            std::string text = line.text;
            if (!text.empty() && text.back() == '\n') text.pop_back();
            out.push_back(text);
        }
        return out;
    }
};

}  // namespace swftest

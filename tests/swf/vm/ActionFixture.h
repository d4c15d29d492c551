#pragma once
// Runs assembled ActionScript 2 blocks: the block is written as the DoAction tag of a
// movie, the movie is read by the player, and the first frame's tags run on a recording
// clip that is the root movie, which executes the block in its environment. The
// transcript is what the block traced, in order.

#include <string>
#include <vector>

#include "swf/core/ExecuteTag.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Stream.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/DoAction.h"
#include "tests/support/Files.h"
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
        m_buffer = swf::ActionBuffer();
        m_movie = nullptr;
        m_clip = nullptr;
        m_root = nullptr;
        PlayerFixture::TearDown();
    }

    swf::ASEnvironment* env() { return m_clip->getEnvironment(); }

    // Reads a one-frame movie with the block and runs the frame on the clip; m_buffer is
    // the block as the movie holds it. Given a SWF version, the movie has it and the root
    // is made over the movie (whose version natives then see).
    void run(const testsupport::As2Assembler& block, int version = 0) { run(block.bytes(), version); }
    void run(const std::vector<uint8_t>& actions, int version = 0) {
        testsupport::SwfWriter movie;
        if (version > 0) movie.setVersion(version);
        movie.addTag(testsupport::kTagDoAction, actions);
        movie.addShowFrame();
        movie.addEnd();
        const std::string path = m_host.directory() + "/actions.swf";
        testsupport::writeFile(path, movie.fws());
        m_movie = player()->createMovie(path.c_str());
        ASSERT_NE(nullptr, m_movie.get_ptr());
        if (version > 0) {
            m_root = new swf::Root(player(), m_movie.get_ptr());
            m_root->setRootMovie(m_clip.get_ptr());
        }
        for (swf::ExecuteTag* tag : m_movie->getPlaylist(0)) {
            if (!tag->isActionTag()) continue;
            tag->execute(m_clip.get_ptr());
            m_buffer = static_cast<swf::do_action*>(tag)->getActionBuffer();
        }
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
    swf::smart_ptr<swf::MovieDefImpl> m_movie;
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

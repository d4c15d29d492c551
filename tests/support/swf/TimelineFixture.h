#pragma once
// A started player library for the timeline tests: movies written by the test writer are
// read from memory with every tag loader registered, their log lines are at hand, and a
// timeline driver runs a definition's frames.

#include <cstdio>
#include <string>
#include <vector>

#include "swf/core/CharacterDef.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Rect.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/runtime/File.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/support/swf/TimelineDriver.h"

namespace swftest {

// A character of a known box (shapes are not read yet): its bound, and a point hits it
// inside the box.
class BoxDef : public swf::CharacterDef {
public:
    BoxDef(swf::Player* player, const swf::Rect& box) : swf::CharacterDef(player), m_box(box) {}
    void getBound(swf::Rect* bound) override {
        if (bound) *bound = m_box;
    }
    bool pointTestLocal(float x, float y) override {
        return x >= m_box.m_x_min && x <= m_box.m_x_max && y >= m_box.m_y_min && y <= m_box.m_y_max;
    }

private:
    swf::Rect m_box;
};

class TimelineFixture : public PlayerFixture {
protected:
    // The definition of the movie in the bytes (read in full before this returns).
    swf::smart_ptr<swf::MovieDefImpl> read(const std::vector<uint8_t>& bytes) {
        swf::ensureLoadersRegistered();
        swf::smart_ptr<swf::MovieDefImpl> movie = new swf::MovieDefImpl(player(), 0, 0, swf::String("timeline.swf"));
        FILE* stream = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
        movie->read(new swf::File(stream));
        return movie;
    }

    // A one-frame movie of the tags ({code, body} pairs).
    swf::smart_ptr<swf::MovieDefImpl> movieOf(const std::vector<std::pair<int, std::vector<uint8_t>>>& tags,
                                              int version = 10) {
        testsupport::SwfWriter writer;
        writer.setVersion(version);
        for (const auto& tag : tags) writer.addTag(tag.first, tag.second);
        writer.addShowFrame();
        writer.addEnd();
        return read(writer.fws());
    }

    // A driver over the definition (the movie's own timeline, or a sprite's).
    swf::smart_ptr<TimelineDriver> drive(swf::MovieDefinitionSub* timeline) {
        return new TimelineDriver(player(), timeline);
    }

    // Adds a box character to the movie's dictionary.
    void defineBox(swf::MovieDefImpl* movie, int id, const swf::Rect& box = swf::Rect(0, 10, 0, 10)) {
        movie->addCharacter(id, new BoxDef(player(), box));
    }

    bool logged(const std::string& text) const { return countLogged(text) > 0; }
    int countLogged(const std::string& text) const {
        int count = 0;
        for (const std::string& line : m_host.texts())
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }
};

}  // namespace swftest

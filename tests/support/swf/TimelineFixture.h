#pragma once
// The movie-loading fixture for the timeline tests: movies written by the test writer,
// boxes of known bounds in their dictionaries (shapes are not read yet), and a timeline
// driver that runs a definition's frames.

#include <string>
#include <utility>
#include <vector>

#include "swf/core/CharacterDef.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Rect.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/MovieFixture.h"
#include "tests/support/swf/TimelineDriver.h"

namespace swftest {

// A character of a known box: its bound, and a point hits it inside the box.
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

class TimelineFixture : public MovieFixture {
protected:
    // A one-frame movie of the tags ({code, body} pairs).
    swf::smart_ptr<swf::MovieDefImpl> movieOf(const std::vector<std::pair<int, std::vector<uint8_t>>>& tags,
                                              int version = 10) {
        testsupport::SwfWriter writer;
        writer.setVersion(version);
        for (const auto& tag : tags) writer.addTag(tag.first, tag.second);
        writer.addShowFrame();
        writer.addEnd();
        return load(writer.fws());
    }

    // A driver over the definition (the movie's own timeline, or a sprite's).
    swf::smart_ptr<TimelineDriver> drive(swf::MovieDefinitionSub* timeline) {
        return new TimelineDriver(player(), timeline);
    }

    // Adds a box character to the movie's dictionary.
    void defineBox(swf::MovieDefImpl* movie, int id, const swf::Rect& box = swf::Rect(0, 10, 0, 10)) {
        movie->addCharacter(id, new BoxDef(player(), box));
    }
};

}  // namespace swftest

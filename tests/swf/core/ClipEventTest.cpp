// Clip events of PlaceObject2 and PlaceObject3 tags: flag words by version, one handler
// per flag bit over a block the record's events share, the key code of a key press, and
// records whose length does not match their actions.

#include <gtest/gtest.h>

#include "swf/core/PlaceObject2.h"
#include "swf/core/SpriteDefinition.h"
#include "swf/core/SwfEvent.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/ASScriptFunction.h"
#include "swf/vm/EventId.h"
#include "tests/support/As2Programs.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/TimelineFixture.h"

using namespace swf;
using namespace testsupport;
using swftest::TimelineCall;

namespace {

// Builds small movies from tag bytes, loads them and checks the event list that the place tag
// parsed. Records go through a body writer and movieOf into m_movie, eventsOf returns the list of
// the first tag in frame 0, and handlerOf turns an event's method into its script function, or
// null if it is something else. The list belongs to a tag of the loaded movie, so it is valid only
// while m_movie holds that movie; another eventsOf call replaces it.
ASScriptFunction* handlerOf(const swf_event* event) {
    ASObject* object = event->m_method.toObject();
    return object && object->is(AS_S_FUNCTION) ? static_cast<ASScriptFunction*>(object) : nullptr;
}

class ClipEventTest : public swftest::TimelineFixture {
protected:
    // The events of the one place tag of a movie with the clip-event records.
    const array<swf_event*>* eventsOf(const std::vector<ClipEventRecord>& records, int version, int code = kTagPlaceObject2) {
        PlaceRecord place;
        place.characterId = 1;
        place.clipEvents = records;
        const Bytes body = code == kTagPlaceObject2 ? placeObject2Body(place, version) : placeObject3Body(place, version);
        m_movie = movieOf({{code, body}}, version);
        // Null covers a tag that was not loaded, so the tests check the result before using it.
        // The cast below is unchecked and relies on both tag codes producing a PlaceObject2.
        if (m_movie->getPlaylist(0).size() != 1) return nullptr;
        return static_cast<PlaceObject2*>(m_movie->getPlaylist(0)[0])->getEvents();
    }

    void TearDown() override {
        // The movie is released before the base fixture takes down what it set up.
        m_movie = nullptr;
        swftest::TimelineFixture::TearDown();
    }

    smart_ptr<MovieDefImpl> m_movie;
};

TEST_F(ClipEventTest, FlagWordsFollowTheVersionAndBitsShareTheirBlock) {
    // Clip event flags are 16 bits wide up to SWF 5 and 32 bits from SWF 6. The bits used here fit
    // both widths, so both versions must give the same three events.
    for (int version : {5, 6}) {
        SCOPED_TRACE(version);
        const Bytes load = traceBlock("load or enter");
        const Bytes press = traceBlock("press");
        // 0x3 sets bits 0 and 1, so the first record gives two events, and bit 10 of the second
        // record gives the third.
        const array<swf_event*>* events =
            eventsOf({{0x3, -1, load}, {1u << 10, -1, press}}, version, version == 5 ? kTagPlaceObject2 : kTagPlaceObject3);
        ASSERT_NE(events, nullptr);
        ASSERT_EQ(events->size(), 3);
        EXPECT_EQ((*events)[0]->m_event.m_id, EventId::LOAD);
        EXPECT_EQ((*events)[1]->m_event.m_id, EventId::ENTER_FRAME);
        EXPECT_EQ((*events)[2]->m_event.m_id, EventId::PRESS);
        ASScriptFunction* onLoad = handlerOf((*events)[0]);
        ASScriptFunction* onEnterFrame = handlerOf((*events)[1]);
        ASScriptFunction* onPress = handlerOf((*events)[2]);
        ASSERT_NE(onLoad, nullptr);
        ASSERT_NE(onEnterFrame, nullptr);
        ASSERT_NE(onPress, nullptr);
        // Two events of one record: two functions over one body.
        EXPECT_NE(onLoad, onEnterFrame);
        // The bodies are compared by address: events of one record share a single copy of the
        // actions, while another record has its own.
        EXPECT_EQ(onLoad->getActionBuffer().getBody(), onEnterFrame->getActionBuffer().getBody());
        EXPECT_NE(onLoad->getActionBuffer().getBody(), onPress->getActionBuffer().getBody());
        EXPECT_EQ(onLoad->getStartPc(), 0);
        EXPECT_EQ(onLoad->getLength(), static_cast<int>(load.size()));
        EXPECT_TRUE(m_host.lines().empty());
    }
}

TEST_F(ClipEventTest, KeyPressCarriesItsKeyCode) {
    const Bytes actions = traceBlock("key");
    const array<swf_event*>* events = eventsOf({{1u << 17, 13, actions}}, 6);
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->size(), 1);
    EXPECT_EQ((*events)[0]->m_event.m_id, EventId::KEY_PRESS);
    EXPECT_EQ((*events)[0]->m_event.m_keyCode, 13);
    // The record length counts the key byte; the block is one byte shorter.
    EXPECT_EQ(handlerOf((*events)[0])->getLength(), static_cast<int>(actions.size()));
    EXPECT_STREQ((*events)[0]->m_event.get_function_name().c_str(), "onKeyPress");
}

TEST_F(ClipEventTest, EveryFlagBitNamesItsEvent) {
    // The position in the array is the bit number, which also fixes the order in which the events
    // of one record come out.
    const int expected[19] = {EventId::LOAD,       EventId::ENTER_FRAME, EventId::UNLOAD,   EventId::MOUSE_MOVE,
                              EventId::MOUSE_DOWN, EventId::MOUSE_UP,    EventId::KEY_DOWN, EventId::KEY_UP,
                              EventId::DATA,       EventId::INITIALIZE,  EventId::PRESS,    EventId::RELEASE,
                              EventId::RELEASE_OUTSIDE, EventId::ROLL_OVER, EventId::ROLL_OUT, EventId::DRAG_OVER,
                              EventId::DRAG_OUT,   EventId::KEY_PRESS,   EventId::CONSTRUCT};
    // 0x7FFFF sets the 19 lowest bits, 0 to 18. The key code 65 must end up only on the key press
    // at bit 17, which the last two checks sample against the load event.
    const array<swf_event*>* events = eventsOf({{0x7FFFF, 65, traceBlock("all")}}, 6);
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->size(), 19);
    for (int bit = 0; bit < 19; ++bit) EXPECT_EQ((*events)[bit]->m_event.m_id, expected[bit]) << bit;
    EXPECT_EQ((*events)[17]->m_event.m_keyCode, 65);
    EXPECT_EQ((*events)[0]->m_event.m_keyCode, 0);
}

TEST_F(ClipEventTest, LengthMismatchEndsTheListAndKeepsWhatWasRead) {
    ClipEventRecord good{0x1, -1, traceBlock("kept")};
    // The last field replaces the real length with 3, so the length in the record disagrees with
    // the actions that follow.
    ClipEventRecord bad{0x2, -1, traceBlock("dropped"), 3};
    ClipEventRecord after{0x4, -1, traceBlock("never")};
    // The third record is well formed but comes after the bad one. After a mismatch the reader
    // cannot know where the next record starts, so only the first event is left.
    const array<swf_event*>* events = eventsOf({good, bad, after}, 6);
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->size(), 1);
    EXPECT_EQ((*events)[0]->m_event.m_id, EventId::LOAD);
    const std::string message =
        "swf_event::read(), event_length = 3, but read " + std::to_string(traceBlock("dropped").size()) + "\n";
    EXPECT_TRUE(logged(message));
}

TEST_F(ClipEventTest, UnknownFlagsAreLoggedAndTheKnownBitsKept) {
    // The word has bit 20, which is above the known range of 0 to 18, and bit 0. The unknown bit
    // is logged and the load event is still made.
    const array<swf_event*>* events = eventsOf({{0x100001, -1, traceBlock("x")}}, 6);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->size(), 1);
    EXPECT_TRUE(logged("swf_event::read() -- unknown event type received, flags = 0x100001\n"));
}

TEST_F(ClipEventTest, ASpriteReadsItsEventsWithTheMoviesVersion) {
    PlaceRecord place;
    place.characterId = 2;
    // Bit 18 does not fit in a 16-bit flag word, so the construct event appears only if the sprite
    // reads its tags with the movie's version 6.
    place.clipEvents = {{(1u << 18) | 0x1, -1, traceBlock("v6")}};
    const Bytes tags = spriteTags({{kTagPlaceObject2, placeObject2Body(place, 6)}, {kTagShowFrame, {}}, {kTagEnd, {}}});
    m_movie = movieOf({{kTagDefineSprite, defineSpriteBody(1, 1, tags)}}, 6);
    auto* sprite = static_cast<SpriteDefinition*>(m_movie->getCharacterDef(1));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getPlaylist(0).size(), 1);
    const array<swf_event*>* events = static_cast<PlaceObject2*>(sprite->getPlaylist(0)[0])->getEvents();
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->size(), 2);
    // Events follow bit order, so load at bit 0 comes first and construct second.
    EXPECT_EQ((*events)[1]->m_event.m_id, EventId::CONSTRUCT);
}

TEST_F(ClipEventTest, AddingHandsTheEventsToTheTimeline) {
    PlaceRecord place;
    place.characterId = 1;
    place.clipEvents = {{0x3, -1, traceBlock("both")}};
    m_movie = movieOf({{kTagPlaceObject2, placeObject2Body(place, 6)}}, 6);
    auto* tag = static_cast<PlaceObject2*>(m_movie->getPlaylist(0)[0]);
    smart_ptr<swftest::TimelineDriver> driver = drive(m_movie.get_ptr());
    driver->enterFrame(0);
    ASSERT_EQ(driver->calls.size(), 1u);
    ASSERT_EQ(driver->calls[0].events.size(), 2u);
    // The pointers are compared, not the contents: the timeline receives the tag's own events,
    // which therefore have to outlive their use there.
    EXPECT_EQ(driver->calls[0].events[0], (*tag->getEvents())[0]);
    EXPECT_EQ(driver->calls[0].events[1], (*tag->getEvents())[1]);
}

}  // namespace

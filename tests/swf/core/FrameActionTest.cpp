// Action blocks on a timeline: frame actions queued by their tags and run in the clip's
// environment, button condition actions run on the parent through the interpreter,
// DoInitAction refused inside a sprite, and a broken action record that ends only its
// own block.

#include <gtest/gtest.h>

#include "swf/core/ButtonCharacterDefinition.h"
#include "swf/core/ButtonCharacterInstance.h"
#include "swf/core/ExecuteTag.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/EventId.h"
#include "tests/support/As2Programs.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/TimelineFixture.h"

using namespace swf;
using namespace testsupport;
using swftest::TimelineCall;

namespace {

// Builds small movies in memory from tag bodies and action bytes, plays them through a timeline
// driver and checks which action blocks were queued, run or refused. Frame blocks take two steps:
// enterFrame() puts them on the action list and doActions() runs that list. Button blocks run
// directly from onEvent(). Results are read from two places, the host's log through traces() and
// the driver's record of calls. The raw bytes of a parsed block are compared with its source where
// the text alone would not show a difference.
Bytes bytesOf(const ActionBuffer* buffer) {
    return Bytes(buffer->getBufferData(), buffer->getBufferData() + buffer->getBufferSize());
}

class FrameActions : public swftest::TimelineFixture {
protected:
    // The log lines that are not errors, without their line ends.
    std::vector<std::string> traces() const {
        std::vector<std::string> lines;
        for (const auto& line : m_host.lines()) {
            // Errors are left out so that a test with a broken record can still compare its trace
            // output exactly. One trailing line end is cut, and the empty check guards back().
            if (line.error) continue;
            std::string text = line.text;
            if (!text.empty() && text.back() == '\n') text.pop_back();
            lines.push_back(text);
        }
        return lines;
    }
};

TEST_F(FrameActions, FrameActionsAreQueuedAndRunInTheClipsEnvironment) {
    As2Assembler pooled;
    // The push names entry 1 of the pool, so "hello" is traced and "greeting" is not. A wrong
    // index or a pool that was not loaded would change the first line of the output.
    pooled.constantPool({"greeting", "hello"}).push({PushItem::constant8(1)}).trace().end();
    smart_ptr<MovieDefImpl> movie =
        movieOf({{kTagDoAction, doActionBody(pooled.bytes())}, {kTagDoAction, doActionBody(traceBlock("second"))}});
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    // Entering the frame only queues the blocks.
    EXPECT_EQ(driver->callsOf(TimelineCall::QUEUE_ACTIONS).size(), 2u);
    ASSERT_EQ(driver->getActionList().size(), 2);
    EXPECT_TRUE(traces().empty());

    driver->doActions(driver->getActionList());
    EXPECT_EQ(traces(), (std::vector<std::string>{"hello", "second"}));
    const ActionBuffer* first = driver->getActionList()[0];
    EXPECT_EQ(first->getBody()->dictionary.size(), 2);
    EXPECT_STREQ(first->getBody()->dictionary[0]->c_str(), "greeting");
}

TEST_F(FrameActions, ButtonConditionsRunOnTheParentInOrder) {
    ButtonRecordFields up;
    up.states = 0x0F;
    up.characterId = 10;
    // The conditions are deliberately listed in another order than the events arrive in, so a
    // match by position instead of by condition would fail.
    const std::vector<ConditionActionFields> conditions = {
        {button_action::OVER_DOWN_TO_OVER_UP, traceBlock("release")},
        {button_action::IDLE_TO_OVER_UP, traceBlock("over")},
        {button_action::OVER_UP_TO_OVER_DOWN, traceBlock("down")},
    };
    PlaceRecord placement;
    placement.characterId = 20;
    smart_ptr<MovieDefImpl> movie = movieOf(
        {{kTagDefineButton2, defineButton2Body(20, false, {up}, conditions)}, {kTagPlaceObject2, placeObject2Body(placement)}});
    // The button's record refers to character 10, which has to be defined before the frame is
    // entered and the button is built.
    defineBox(movie.get_ptr(), 10);
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    auto* button = dynamic_cast<button_character_instance*>(driver->at(1));
    ASSERT_NE(button, nullptr);

    for (int event : {EventId::ROLL_OVER, EventId::PRESS, EventId::RELEASE}) EXPECT_TRUE(button->onEvent(EventId(event)));
    EXPECT_EQ(traces(), (std::vector<std::string>{"over", "down", "release"}));
    // The blocks of the conditions 0x01, 0x04 and 0x08 (the definition's second, third
    // and first), one at a time.
    const array<button_action>& actions =
        static_cast<button_character_definition*>(button->getCharacterDef())->getActions();
    const std::vector<TimelineCall> runs = driver->callsOf(TimelineCall::RUN_ACTIONS);
    ASSERT_EQ(runs.size(), 3u);
    // Indexes into the definition's list, in order of events: roll over runs entry 1, press runs
    // entry 2 and release runs entry 0. Comparing buffer pointers shows that the definition's own
    // blocks were run.
    const int expected[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(runs[i].buffers.size(), 1u);
        EXPECT_EQ(runs[i].buffers[0], actions[expected[i]].m_actions[0]) << i;
    }
}

TEST_F(FrameActions, DefineButtonKeepsItsBlockToTheEndAction) {
    ButtonRecordFields up;
    up.characterId = 10;
    const Bytes release = traceBlock("released");
    smart_ptr<MovieDefImpl> movie = movieOf({{kTagDefineButton, defineButtonBody(20, {up}, release)}});
    auto* button = dynamic_cast<button_character_definition*>(movie->getCharacterDef(20));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->getActions().size(), 1);
    ASSERT_EQ(button->getActions()[0].m_actions.size(), 1);
    // A DefineButton tag has no conditions, so its actions become one entry with one block.
    // Comparing every byte shows that nothing was cut from the end or added to it.
    EXPECT_EQ(bytesOf(button->getActions()[0].m_actions[0]), release);
}

TEST_F(FrameActions, InitActionsInsideASpriteAreRefused) {
    const Bytes tags = spriteTags({{kTagDoInitAction, doInitActionBody(1, traceBlock("init"))},
                                   {kTagDoAction, doActionBody(traceBlock("frame"))},
                                   {kTagShowFrame, {}},
                                   {kTagEnd, {}}});
    smart_ptr<MovieDefImpl> movie = movieOf({{kTagDefineSprite, defineSpriteBody(1, 1, tags)}});
    EXPECT_EQ(countLogged("SpriteDefinition::addInitAction called!  Ignored.\n"), 1);
    auto* sprite = static_cast<MovieDefinitionSub*>(movie->getCharacterDef(1));
    ASSERT_NE(sprite, nullptr);
    // Only the DoAction is left in the sprite's first frame. The init block is neither kept there
    // nor passed up to the movie, whose own list stays empty.
    ASSERT_EQ(sprite->getPlaylist(0).size(), 1);
    EXPECT_TRUE(sprite->getPlaylist(0)[0]->isActionTag());
    EXPECT_EQ(movie->getInitActions(0).size(), 0);
}

TEST_F(FrameActions, ABrokenRecordEndsOnlyItsOwnBlock) {
    // A Push whose length runs far past its tag.
    As2Assembler broken;
    // The record claims 500 bytes but three follow. The good trace ahead of it must still run,
    // since the block is cut short at the bad record and not dropped as a whole.
    broken.traceText("before").recordWithLength(0x96, 500, {0x00, 'x', 0x00});
    PlaceRecord place;
    place.depth = 2;
    place.characterId = 10;
    smart_ptr<MovieDefImpl> movie = movieOf({{kTagDoAction, doActionBody(broken.bytes())},
                                             {kTagPlaceObject2, placeObject2Body(place)},
                                             {kTagDoAction, doActionBody(traceBlock("after"))}});
    // All three tags are read: the false length inside the first block must not shift where the
    // next tag starts. The placement in between checks this for a tag that is not an action.
    ASSERT_EQ(movie->getPlaylist(0).size(), 3);
    EXPECT_TRUE(movie->getPlaylist(0)[1]->isPlaceTag());
    defineBox(movie.get_ptr(), 10);
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    ASSERT_NE(driver->at(2), nullptr);
    // Drops what was logged while loading and entering the frame, so the check below covers just
    // the run of the queued blocks.
    m_host.clearLines();
    driver->doActions(driver->getActionList());
    EXPECT_EQ(traces(), (std::vector<std::string>{"before", "after"}));
}

}  // namespace

// The interpreter's actions on clips: frames and play state, labels, the target, clip
// properties by number, dragging, duplicates and removals, fscommands and the clock.

#include <gtest/gtest.h>

#include "swf/core/Timer.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderFX.h"
#include "swf/vm/ActionCodes.h"
#include "tests/swf/vm/ActionFixture.h"

using namespace swf;
using swftest::RecordingClip;
using swftest::text;
using testsupport::As2Assembler;
using testsupport::PushItem;

namespace {

// Gives the root clip a label and a named child, so that a test can tell from the two call lists
// which clip an action reached.
class TimelineAction : public swftest::ActionFixture {
protected:
    // The base set-up has to run first, since the child is built from its player and clip.
    void SetUp() override {
        ActionFixture::SetUp();
        m_clip->labels["intro"] = 4;
        m_child = new RecordingClip(player(), m_clip.get_ptr());
        m_child->setName(String("child"));
        m_child->setDepth(16385);
        // The constructor gives the child its parent; this gives the parent a member of the same
        // name, so scripts can refer to "child".
        swftest::set(m_clip.get_ptr(), "child", ASValue(m_child.get_ptr()));
    }
    // The child is released before the base fixture takes down the player and clip it was built
    // with.
    void TearDown() override {
        m_child = nullptr;
        ActionFixture::TearDown();
    }

    // This reference keeps the child alive after a script removes it, so its calls can still be
    // read.
    smart_ptr<RecordingClip> m_child;
};

// Holds copies, so a record does not depend on the listener's character pointers after the
// callback returns.
struct RecordedCommand {
    std::string command;
    std::string args;
};

class RecordingListener : public RenderFX::EventListener {
public:
    void onFSCommand(const char* command, const char* args) override { commands.push_back({command, args}); }
    std::vector<RecordedCommand> commands;
};

// The time source is a plain function with no context argument, so the time it reports has to sit
// in globals.
int64_t g_seconds = 0;
int32_t g_microseconds = 0;

void fixedClock(int64_t* seconds, int32_t* microseconds) {
    *seconds = g_seconds;
    *microseconds = g_microseconds;
}

}  // namespace

// Next and previous work from the current frame, hence 3, 4, 3.
TEST_F(TimelineAction, FrameActionsReachTheCurrentTarget) {
    As2Assembler program;
    program.op(ACTION_PLAY).op(ACTION_STOP).gotoFrame(3).op(ACTION_NEXT_FRAME).op(ACTION_PREV_FRAME);
    program.gotoLabel("intro").gotoLabel("nowhere");
    // GotoFrame2: a label, a number in text, a number, then a text that is neither.
    program.push({"intro"}).gotoFrame2(1);
    // Text is tried as a label first and only then as a number, so "7" records a missing label
    // before frame 7. The flag 0 then gives a stop.
    program.push({"7"}).gotoFrame2(0);
    // A real number skips the label search and loses its fraction: 2.9 goes to frame 2, and the
    // flag 1 gives a play.
    program.push({2.9}).gotoFrame2(1);
    // With no frame found the play flag is ignored too, so no play follows the missing label.
    program.push({"neither"}).gotoFrame2(1);
    // The code of this action is one that carries a length, so it is written as a record with an
    // empty body.
    program.push({"intro"}).record(ACTION_CALL, {});
    program.end();

    run(program);
    EXPECT_EQ((std::vector<std::string>{"play", "stop", "gotoFrame 3", "gotoFrame 4", "gotoFrame 3", "gotoLabel intro",
                                        "gotoLabel nowhere (missing)", "gotoLabel intro", "play",
                                        "gotoLabel 7 (missing)", "gotoFrame 7", "stop", "gotoFrame 2", "play",
                                        "gotoLabel neither (missing)", "callFrame intro"}),
              m_clip->calls);
    EXPECT_EQ(0, env()->getStackSize());
}

TEST_F(TimelineAction, SetTargetMovesTheTimelineActionsUntilTheRangeEnds) {
    As2Assembler program;
    program.setTarget("child").op(ACTION_PLAY).setTarget("").op(ACTION_STOP);
    program.push({"child"}).op(ACTION_SET_TARGET2).gotoFrame(2);
    // An unknown name leaves the target as it was, so frame 5 is recorded by the child and not by
    // the clip.
    program.push({"no such clip"}).op(ACTION_SET_TARGET2).gotoFrame(5);
    program.end();

    run(program);
    EXPECT_EQ((std::vector<std::string>{"play", "gotoFrame 2", "gotoFrame 5"}), m_child->calls);
    EXPECT_EQ((std::vector<std::string>{"stop"}), m_clip->calls);
    // End leaves the target where the block put it.
    EXPECT_EQ(m_child.get_ptr(), env()->get_target());

    // A range that runs out instead restores the target it started with.
    env()->setTarget(m_clip.get_ptr());
    // The target is put back on the clip first, because the run above left it on the child and the
    // restored target would then be the wrong one to compare with. This program has no End action,
    // so it stops by running out of bytes.
    As2Assembler noEnd;
    noEnd.setTarget("child");
    run(noEnd);
    EXPECT_EQ(m_clip.get_ptr(), env()->get_target());
}

TEST_F(TimelineAction, PropertiesByNumberDragAndClips) {
    As2Assembler program;
    // trace(getProperty("child", _name)); setProperty("child", _x, 12); trace(child._x)
    program.push({"child", 13}).op(ACTION_GET_PROPERTY).trace();
    // The value is read back through the same property number, 0, which gives the "12" in the
    // traces.
    program.push({"child", 0, 12}).op(ACTION_SET_PROPERTY);
    program.push({"child", 0}).op(ACTION_GET_PROPERTY).trace();
    program.push({"child", 99}).op(ACTION_GET_PROPERTY).trace();
    // startDrag("child", true, 1, 2, 3, 4); stopDrag(); startDrag("nothing", false, false)
    program.push({1, 2, 3, 4, true, true, "child"}).op(ACTION_START_DRAG).op(ACTION_END_DRAG);
    // With the bounds flag false no four limits are pushed, and none may be popped. The failed
    // drag is logged but adds no call to the clip.
    program.push({false, false, "nothing"}).op(ACTION_START_DRAG);
    // duplicateMovieClip("child", "copy", 5); removeMovieClip("child")
    program.push({"child", "copy", 5}).op(ACTION_CLONE_SPRITE);
    program.push({"child"}).op(ACTION_REMOVE_SPRITE);
    program.end();

    run(program);
    EXPECT_EQ((std::vector<std::string>{"child", "12", "undefined"}), traces());
    EXPECT_TRUE(logged("error: invalid property query, property number 99"));
    EXPECT_TRUE(logged("error: startDrag of invalid target 'nothing'."));
    // Dragging and removal are recorded by the root clip although they name the child, while the
    // clone is recorded by the child itself.
    EXPECT_EQ((std::vector<std::string>{"startDrag lock bounded 1 2 3 4", "stopDrag", "remove child"}), m_clip->calls);
    EXPECT_EQ((std::vector<std::string>{"clone copy 5"}), m_child->calls);
    EXPECT_EQ(0, env()->getStackSize());
}

TEST_F(TimelineAction, TimelineActionsWithoutATargetDoNothing) {
    // This environment is never given a target, unlike the fixture's own, so the buffer is
    // executed directly to pass it in.
    ASEnvironment bare(player(), 1000);
    As2Assembler program;
    program.op(ACTION_PLAY).gotoFrame(3).push({"x"}).gotoFrame2(1).op(ACTION_NEXT_FRAME);
    program.push({1}).record(ACTION_CALL, {});
    program.traceText("after").end();
    m_buffer = swftest::readActionTag(program.bytes());
    m_buffer.execute(&bare);
    EXPECT_EQ(std::vector<std::string>{"after"}, traces());
    // Five timeline actions run without a target, but only the first, play at offset 0, leaves an
    // error line. The trace shows that the program goes on, and the empty stack that "x" and 1 are
    // popped all the same.
    EXPECT_EQ(std::vector<std::string>{"error: timeline action 0x06 at 0 has no target"}, errors());
    EXPECT_EQ(0, bare.getStackSize());
    EXPECT_TRUE(m_clip->calls.empty());
}

TEST_F(TimelineAction, FSCommandsReachTheOwnersListener) {
    RenderFX owner;
    RecordingListener listener;
    owner.setEventListener(&listener);
    player()->setRenderFX(&owner);

    As2Assembler program;
    program.getUrl("FSCommand:quit", "now");
    program.push({"FSCommand:fullscreen", "true"}).getUrl2(2);
    // The prefix is matched with its case, so this one does not reach the listener and the count
    // stays at two.
    program.getUrl("fscommand:lowercase", "is a url");
    program.end();
    run(program);
    // The owner and listener are locals, so the player must drop them before the test ends. This
    // comes before the ASSERT, which would leave the function on failure.
    player()->setRenderFX(nullptr);

    ASSERT_EQ(2u, listener.commands.size());
    EXPECT_EQ("quit", listener.commands[0].command);
    EXPECT_EQ("now", listener.commands[0].args);
    EXPECT_EQ("fullscreen", listener.commands[1].command);
    EXPECT_EQ("true", listener.commands[1].args);
    EXPECT_EQ(0, env()->getStackSize());
}

// getTimer counts from the player's start, also across the tick's wrap at 65,536 s.
TEST_F(TimelineAction, GetTimeCountsFromThePlayersStart) {
    // The clock is replaced before the player is built, because the player takes its start time
    // then: 65535.5 s. The fixture's player started earlier, so this test needs its own.
    timer::setTimeSource(&fixedClock);
    g_seconds = 65535;
    g_microseconds = 500000;
    smart_ptr<Player> started(new Player());
    smart_ptr<RecordingClip> clip(new RecordingClip(started.get_ptr()));
    As2Assembler program;
    program.push({"t"}).op(ACTION_GET_TIME).op(ACTION_SET_VARIABLE).end();
    ActionBuffer buffer = swftest::readActionTag(program.bytes());

    g_seconds = 65535;
    g_microseconds = 750000;
    buffer.execute(clip->getEnvironment());
    EXPECT_EQ(250, swftest::get(clip.get_ptr(), "t").toNumber());
    // The clock reads 65538 s, 2.5 s after the start, so 2500 is expected. A tick that wraps at
    // 65,536 s would read 2 here, less than the start, and a plain difference would be negative.
    g_seconds = 65536 + 2;
    g_microseconds = 0;
    buffer.execute(clip->getEnvironment());
    EXPECT_EQ(2500, swftest::get(clip.get_ptr(), "t").toNumber());
    // The source would otherwise stay in place for later tests. The checks above are EXPECT, so
    // this line is reached even when one fails.
    timer::setTimeSource(nullptr);
}

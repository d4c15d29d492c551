// Movie clips on test-written ActionScript 2 movies: the order of a clip's frames and
// actions, jumps forward and back (past frame 32767 too), the goto loop limit, init
// actions, frozen invisible clips, calls of other frames' actions, frame scripts and the
// collector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/CallMethod.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/PlacementBudget.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;
using testsupport::RecordingRenderHandler;

namespace {

// _root.log = _root.log + text
As2Assembler& appendLog(As2Assembler& block, const std::string& text) {
    // The name goes on the stack twice: the read consumes the upper copy and the final store uses
    // the lower one. The block is left open so that callers can add more actions after the append,
    // which means they must call end() themselves before taking its bytes.
    block.push({"_root.log", "_root.log"}).op(ACTION_GET_VARIABLE).push({text}).op(ACTION_ADD2);
    return block.op(ACTION_SET_VARIABLE);
}

Bytes logBlock(const std::string& text) {
    As2Assembler block;
    appendLog(block, text).end();
    return block.bytes();
}

// An empty name is not assigned, so the record keeps its default and does not carry an empty
// string as a name.
PlaceRecord placing(int depth, int id, const std::string& name = "") {
    PlaceRecord place;
    place.depth = depth;
    place.characterId = id;
    if (!name.empty()) place.name = name;
    return place;
}

// Empty sprites to place: ids 20 and 21.
void defineChildren(SwfWriter& movie) {
    movie.addTag(kTagDefineSprite, defineSpriteBody(20, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    movie.addTag(kTagDefineSprite, defineSpriteBody(21, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
}

// A movie whose frame 0 empties _root.log (as an init action) and places sprite 1 of
// these frames as "clip".
std::vector<uint8_t> movieWithClip(int frames, const Bytes& spriteFrames) {
    // Order matters here. Sprites 20 and 21 are defined before sprite 1, whose frames place them,
    // and the init action sets the log before a frame action can append to it. The root has a
    // single frame, so later advances move the clip while the root stays where it is.
    SwfWriter movie;
    movie.setVersion(8);
    movie.setFrameRate(30);
    defineChildren(movie);
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, frames, spriteFrames));
    As2Assembler empty;
    empty.push({"_root.log", ""}).op(ACTION_SET_VARIABLE).end();
    movie.addTag(kTagDoInitAction, swftest::initActionBody(1, empty.bytes()));
    movie.addTag(kTagPlaceObject2, placeObject2Body(placing(1, 1, "clip")));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// Three frames labelled one, two, three, each logging its number; frame 0 places sprite
// 20 at depth 5, frame 1 sprite 21 at depth 6.
Bytes threeFrames() {
    // The third frame places nothing, so both children seen there are left over from the earlier
    // frames. That lets the tests tell a display list built up frame by frame from one that holds
    // just the current frame's placements.
    return spriteTags({{kTagFrameLabel, frameLabelBody("one")},
                       {kTagPlaceObject2, placeObject2Body(placing(5, 20, "left"))},
                       {kTagDoAction, logBlock("1")},
                       {kTagShowFrame, {}},
                       {kTagFrameLabel, frameLabelBody("two")},
                       {kTagPlaceObject2, placeObject2Body(placing(6, 21, "right"))},
                       {kTagDoAction, logBlock("2")},
                       {kTagShowFrame, {}},
                       {kTagFrameLabel, frameLabelBody("three")},
                       {kTagDoAction, logBlock("3")},
                       {kTagShowFrame, {}},
                       {kTagEnd, {}}});
}

// Loads a movie from movieWithClip() and drives it frame by frame. The tests read two results: the
// text the clip's actions append to _root.log, which shows what ran and in which order, and the
// names in the display list, which show which placements are in force.
class MovieClipTimeline : public swftest::RuntimeFixture {
protected:
    // Loading already carries out frame 0's placements but leaves its actions waiting, so tests
    // call advance(0.0f) before they expect anything in the log. Returns null if the movie fails
    // to load or depth 1 holds no sprite; the type is checked before the cast.
    SpriteInstance* load(int frames, const Bytes& spriteFrames) {
        Root* root = loadRoot(movieWithClip(frames, spriteFrames));
        if (!root) return nullptr;
        Character* clip = static_cast<SpriteInstance*>(rootMovie())->getDisplayList().getCharacterAtDepth(1);
        return clip && clip->is(AS_SPRITE) ? static_cast<SpriteInstance*>(clip) : nullptr;
    }
    std::string log() { return swftest::text(swftest::get(rootMovie(), "log")); }
    // One thirtieth of a second matches the frame rate set in movieWithClip(), so one step is one
    // frame for a playing clip.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) m_root->advance(1.0f / 30.0f, false);
    }
    // The names of the children, in depth order.
    static std::vector<std::string> children(SpriteInstance* clip) {
        std::vector<std::string> names;
        DisplayList& list = clip->getDisplayList();
        for (int i = 0; i < list.size(); ++i) names.push_back(list.getCharacter(i)->getName().c_str());
        return names;
    }
};

}  // namespace

// Covers plain playback. The label lookup ignores case, so "TWO" finds frame 1, and an unknown
// label gives -1. After frame 0 has logged "1", three steps pass through frames 1 and 2 and wrap
// to 0, giving "1231".
TEST_F(MovieClipTimeline, FramesRunInOrderAndLoop) {
    SpriteInstance* clip = load(3, threeFrames());
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(3, clip->getFrameCount());
    EXPECT_EQ(1, clip->getFrameIdFromLabel(StringI("TWO")));
    EXPECT_EQ(-1, clip->getFrameIdFromLabel(StringI("four")));
    EXPECT_EQ((std::vector<std::string>{"left"}), children(clip));
    // A zero-length advance runs the waiting actions of frame 0 without leaving that frame.
    m_root->advance(0.0f, false);
    EXPECT_EQ("1", log());
    EXPECT_EQ(0, clip->getCurrentFrame());
    step(3);
    EXPECT_EQ("1231", log());
    // Looping back to frame 0 removed what frame 0 does not place.
    EXPECT_EQ((std::vector<std::string>{"left"}), children(clip));
    step();
    EXPECT_EQ((std::vector<std::string>{"left", "right"}), children(clip));
}

// gotoFrame() changes the display list at once but leaves the target's actions for the next
// advance. It also stops the clip when it returns false, so a jump to -1 or 3 still ends playback
// although the frame stays 1.
TEST_F(MovieClipTimeline, JumpsStopTheClipAndRunTheTargetsActionsAtTheNextAdvance) {
    struct Row {
        int target;
        bool reached;
        int frameAfter;
        std::string logAfterNextAdvance;
        std::vector<std::string> children;
    };
    // From frame 1 (log "12", children left and right).
    const Row rows[] = {
        {1, true, 1, "12", {"left", "right"}},         // the current frame: nothing again
        {-1, false, 1, "12", {"left", "right"}},
        {3, false, 1, "12", {"left", "right"}},        // past the end
        {0, true, 0, "121", {"left"}},                 // backwards undoes frame 1
        {2, true, 2, "123", {"left", "right"}},
    };
    // A new movie is loaded for each row, since a jump changes the clip's frame, play state and
    // log and would alter the starting point of the next row.
    for (const Row& row : rows) {
        SpriteInstance* clip = load(3, threeFrames());
        ASSERT_NE(nullptr, clip);
        m_root->advance(0.0f, false);
        step();
        ASSERT_EQ("12", log());
        EXPECT_EQ(row.reached, clip->gotoFrame(row.target)) << row.target;
        EXPECT_EQ(Character::STOP, clip->getPlayState()) << row.target;
        EXPECT_EQ(row.frameAfter, clip->getCurrentFrame()) << row.target;
        EXPECT_EQ(row.children, children(clip)) << row.target;
        EXPECT_EQ("12", log()) << row.target;  // nothing ran inside the call
        // The first step runs what the jump left waiting: the row with target 0 turns "12" into
        // "121". The second step must add nothing, which shows both that the clip stays stopped
        // and that the actions do not run again.
        step();
        EXPECT_EQ(row.logAfterNextAdvance, log()) << row.target;
        EXPECT_EQ(row.frameAfter, clip->getCurrentFrame()) << row.target;
        step();
        EXPECT_EQ(row.logAfterNextAdvance, log()) << row.target;  // stopped
    }

    // Forwards from frame 0 to 2: frame 1's placement happens, its actions do not.
    SpriteInstance* clip = load(3, threeFrames());
    m_root->advance(0.0f, false);
    EXPECT_TRUE(clip->gotoFrame(String("3")));  // a frame number in text is 1-based
    EXPECT_EQ((std::vector<std::string>{"left", "right"}), children(clip));
    step();
    EXPECT_EQ("13", log());
    EXPECT_TRUE(clip->gotoFrame(String("one")));
    // This has to come after the jump, because gotoFrame() leaves the clip stopped. With the clip
    // playing, a single step runs frame 0's waiting actions and then enters frame 1, adding "12"
    // to "13".
    clip->setPlayState(Character::PLAY);
    step();
    EXPECT_EQ("1312", log());  // frame 0's actions, then on to frame 1
}

// Two frames that jump to each other would keep one advance busy forever, so the clip stops after
// a fixed number of action batches and carries on in the next advance.
TEST_F(MovieClipTimeline, AJumpLoopRunsTwelveBatchesPerAdvanceAndLogsOnce) {
    // Frame 0 logs "a" and jumps to frame 1, which logs "b" and jumps back.
    As2Assembler first;
    appendLog(first, "a").gotoFrame(1).end();
    As2Assembler second;
    appendLog(second, "b").gotoFrame(0).end();
    SpriteInstance* clip = load(2, spriteTags({{kTagDoAction, first.bytes()},
                                               {kTagShowFrame, {}},
                                               {kTagDoAction, second.bytes()},
                                               {kTagShowFrame, {}},
                                               {kTagEnd, {}}}));
    ASSERT_NE(nullptr, clip);
    m_root->advance(0.0f, false);
    EXPECT_EQ("a", log());
    m_host.clearLines();
    step();
    // The zero-length advance logged the first "a" and left frame 1's batch waiting. This step
    // runs twelve batches, starting with "b" and ending with "a", so the log is 1 + 12 = 13
    // letters long.
    EXPECT_EQ("ababababababa", log());
    const std::string limit = "stop recursive loop gotoAndPlay/gotoAndStop (more than 10)\n";
    EXPECT_EQ(std::vector<std::string>{limit}, m_host.texts());
    // The last batch jumped again, so work is still waiting. The clip must stay due for an advance
    // although its jumps have stopped it; the next step resumes with "b" and reaches the limit
    // once more.
    EXPECT_TRUE(clip->needsAdvance());
    step();
    EXPECT_EQ("a" + std::string("babababababababababababa"), log());  // 12 more
    EXPECT_EQ((std::vector<std::string>{limit, limit}), m_host.texts());
}

// The zero-length advance traces "init" and "frame 1"; the three steps then give frame 2, frame 1
// and frame 2. The init action is absent from the second pass although its tag sits in the frame
// that was entered again.
TEST_F(MovieClipTimeline, InitActionsRunOncePerClipOrdinaryActionsEveryTime) {
    SwfWriter movie;
    movie.setFrameCount(2);
    movie.addTag(kTagDoInitAction, swftest::initActionBody(1, swftest::traceBlock("init")));
    movie.addTag(kTagDoAction, swftest::traceBlock("frame 1"));
    movie.addShowFrame();
    movie.addTag(kTagDoAction, swftest::traceBlock("frame 2"));
    movie.addShowFrame();
    movie.addEnd();
    Root* root = loadRoot(movie.fws());
    ASSERT_NE(nullptr, root);
    root->advance(0.0f, false);
    for (int i = 0; i < 3; ++i) root->advance(1.0f / 30.0f, false);
    EXPECT_EQ((std::vector<std::string>{"init", "frame 1", "frame 2", "frame 1", "frame 2"}), takeTraces());
    SpriteInstance* sprite = static_cast<SpriteInstance*>(rootMovie());
    EXPECT_TRUE(sprite->gotoFrame(0));
    // Asking for the init actions directly must not bring them back either: after the jump to
    // frame 0 just the ordinary action is traced.
    sprite->doInitActions();
    root->advance(1.0f / 30.0f, false);
    EXPECT_EQ(std::vector<std::string>{"frame 1"}, takeTraces());
}

// Time spent invisible is not made up. Four steps pass while the clip is hidden on frame 1, and
// the first step after it is shown again moves it one frame, to "123", not several.
TEST_F(MovieClipTimeline, AnInvisibleClipStaysFrozen) {
    SpriteInstance* clip = load(3, threeFrames());
    ASSERT_NE(nullptr, clip);
    m_root->advance(0.0f, false);
    step();
    ASSERT_EQ("12", log());
    clip->setVisible(false);
    step(4);
    EXPECT_EQ("12", log());
    EXPECT_EQ(1, clip->getCurrentFrame());
    clip->setVisible(true);
    step();
    EXPECT_EQ("123", log());
}

// callFrameActions() runs a frame's actions inside the call, without moving the clip and without
// applying that frame's display tags. This differs from gotoFrame(), which applies placements at
// once and leaves the actions for later.
TEST_F(MovieClipTimeline, ACallRunsAnotherFramesActionsAtOnce) {
    // Frame 2 (label "deep") calls itself: the nesting is capped.
    As2Assembler recursive;
    appendLog(recursive, "d").push({"deep"}).record(ACTION_CALL, {}).end();
    SpriteInstance* clip = load(3, spriteTags({{kTagShowFrame, {}},
                                               {kTagFrameLabel, frameLabelBody("two")},
                                               {kTagPlaceObject2, placeObject2Body(placing(6, 21, "right"))},
                                               {kTagDoAction, logBlock("2")},
                                               {kTagShowFrame, {}},
                                               {kTagFrameLabel, frameLabelBody("deep")},
                                               {kTagDoAction, recursive.bytes()},
                                               {kTagShowFrame, {}},
                                               {kTagEnd, {}}}));
    ASSERT_NE(nullptr, clip);
    // Stopping the clip before its first advance keeps it on frame 0, which has no actions, so
    // whatever the log holds comes from the calls below.
    clip->setPlayState(Character::STOP);
    m_root->advance(0.0f, false);
    struct Row {
        ASValue frame;
        std::string log;
    };
    // All three values reach the frame with index 1, hence one more "2" per row. The text "1" is
    // taken as index 1, while the number 2 is 1-based and becomes 2 - 1 = 1. gotoFrame() differs
    // here: it reads the text "3" as 1-based.
    const Row rows[] = {
        {ASValue("two"), "2"},  // a label
        {ASValue("1"), "22"},   // no label: a 0-based number
        {ASValue(2), "222"},    // any other value: 1-based
    };
    for (const Row& row : rows) {
        clip->callFrameActions(row.frame);
        EXPECT_EQ(row.log, log());
    }
    EXPECT_TRUE(children(clip).empty());  // no display tag ran
    EXPECT_EQ(0, clip->getCurrentFrame());
    m_host.clearLines();
    // Neither value names a frame: "nine" is no label and no number, and 4 becomes index 3, one
    // past the end. Each call logs an error and runs nothing, so the log is still "222"
    // afterwards.
    clip->callFrameActions(ASValue("nine"));
    clip->callFrameActions(ASValue(4));
    EXPECT_EQ((std::vector<std::string>{"error: call_frame('nine') -- unknown frame\n",
                                        "error: call_frame('4') -- unknown frame\n"}),
              m_host.texts());

    m_host.clearLines();
    clip->callFrameActions(ASValue("deep"));
    // The call made here is the first level and each run adds one "d" before calling again.
    // Thirty-two runs complete, the next call is refused with a single message, and the nested
    // blocks then finish and leave no action queued on the clip.
    EXPECT_EQ("222" + std::string(32, 'd'), log());
    EXPECT_EQ(1, countLogged("nested deeper than 32"));
    EXPECT_EQ(0, clip->getActionList().size());
}

TEST_F(MovieClipTimeline, AClipThatRemovesItselfFinishesItsStep) {
    // The clip's action unloads the clip (an empty URL into it), then logs.
    As2Assembler removes;
    removes.getUrl("", "");  // an empty target: the clip itself
    appendLog(removes, "after").end();
    // The weak pointer keeps the test from holding the clip alive, so the actions that follow the
    // unload depend on the runtime's own references. The logged "after" shows that the rest of the
    // block still runs, while the root's display list ends up empty.
    weak_ptr<Character> clip = load(1, spriteTags({{kTagPlaceObject2, placeObject2Body(placing(5, 20, "left"))},
                                                   {kTagDoAction, removes.bytes()},
                                                   {kTagShowFrame, {}},
                                                   {kTagEnd, {}}}));
    ASSERT_NE(nullptr, clip.get_ptr());
    m_root->advance(0.0f, false);
    EXPECT_EQ("after", log());
    EXPECT_EQ(0, static_cast<SpriteInstance*>(rootMovie())->getDisplayList().size());
}

// Sprite 1 places sprite 1, so building its first frame would recurse without end if nesting had
// no cap. The refused placement is logged once, and the chain that was built must still go through
// an advance and a display.
TEST_F(MovieClipTimeline, ASpriteThatPlacesItselfStopsNesting) {
    SwfWriter movie;
    movie.addTag(kTagDefineSprite,
                 defineSpriteBody(1, 1, spriteTags({{kTagPlaceObject2, placeObject2Body(placing(1, 1, "inner"))},
                                                    {kTagShowFrame, {}},
                                                    {kTagEnd, {}}})));
    movie.addTag(kTagPlaceObject2, placeObject2Body(placing(1, 1, "outer")));
    movie.addShowFrame();
    movie.addEnd();
    Root* root = loadRoot(movie.fws());
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(1, countLogged("clips nested 128 deep; cid = 1 not placed"));
    int depth = 0;
    // Follows depth 1 downwards and ends at the innermost clip, which has no child there. The
    // count starts with the root itself, so the limit of 128 includes the main timeline as well as
    // the nested sprites.
    for (Character* c = rootMovie(); c && c->is(AS_SPRITE);) {
        ++depth;
        c = static_cast<SpriteInstance*>(c)->getDisplayList().getCharacterAtDepth(1);
    }
    EXPECT_EQ(128, depth);
    root->advance(0.0f, false);
    root->display();
}

namespace {

// Counts all descendants of a character but not the character itself; anything other than a sprite
// counts as having none. It recurses once per nesting level, so its own depth is bounded by the
// cap on nested clips.
int charactersUnder(Character* c) {
    if (!c->is(AS_SPRITE)) return 0;
    DisplayList& list = static_cast<SpriteInstance*>(c)->getDisplayList();
    int count = list.size();
    for (int i = 0; i < list.size(); ++i) count += charactersUnder(list.getCharacter(i));
    return count;
}

}  // namespace

// The nesting cap alone is not enough when each sprite places two more: ten levels below "tree"
// would already hold 2 + 4 + ... + 1024 = 2046 characters, and the number doubles with each
// further level. A count of placements per run therefore stops the growth.
TEST_F(MovieClipTimeline, ASpriteThatPlacesItselfTwiceStopsAtTheBudgetOfItsRun) {
    // Twice per level, 128 levels deep: without a bound on the run this never ends.
    SwfWriter movie;
    movie.setFrameCount(2);
    defineChildren(movie);
    movie.addTag(kTagDefineSprite,
                 defineSpriteBody(1, 1, spriteTags({{kTagPlaceObject2, placeObject2Body(placing(1, 1, "a"))},
                                                    {kTagPlaceObject2, placeObject2Body(placing(2, 1, "b"))},
                                                    {kTagShowFrame, {}},
                                                    {kTagEnd, {}}})));
    movie.addTag(kTagPlaceObject2, placeObject2Body(placing(1, 1, "tree")));
    movie.addShowFrame();
    movie.addTag(kTagPlaceObject2, placeObject2Body(placing(2, 20, "later")));
    movie.addShowFrame();
    movie.addEnd();
    Root* root = loadRoot(movie.fws());
    ASSERT_NE(nullptr, root);
    // The total must equal the budget exactly, with "tree" itself included. The message appears
    // once for the whole run, not once for each placement that was refused.
    EXPECT_EQ(PlacementBudget::kMaxPlaced, charactersUnder(rootMovie()));
    EXPECT_EQ(1, countLogged(std::to_string(PlacementBudget::kMaxPlaced) +
                             " characters placed in one run; cid = 1 and the rest not placed"));

    // The next frame is a run of its own, with the whole budget again.
    root->advance(0.0f, false);  // the first frame
    root->advance(1.0f, false);
    SpriteInstance* movieClip = static_cast<SpriteInstance*>(rootMovie());
    EXPECT_EQ(1, movieClip->getCurrentFrame());
    // Had the spent budget carried over from loading, this placement would have been refused and
    // depth 2 would be empty.
    ASSERT_NE(nullptr, movieClip->getDisplayList().getCharacterAtDepth(2));
    EXPECT_STREQ("later", movieClip->getDisplayList().getCharacterAtDepth(2)->getName().c_str());
    root->display();
}

namespace {

// The script is a plain function pointer and cannot capture test state, so its results go into
// these globals. A test has to reset the counter before using it. The object pointer does not own
// what it points to and serves for comparison.
int g_frameScriptCalls = 0;
ASObject* g_frameScriptThis = nullptr;

void countFrameScript(const FunctionCall& call) {
    ++g_frameScriptCalls;
    g_frameScriptThis = call.thisPtr;
}

}  // namespace

// Frame 40000 does not fit a signed 16-bit number, where it would become 40000 - 65536 = -25536.
// The jump must land on it exactly, and since it is the last of 40001 frames, one playing step
// wraps back to 0.
TEST_F(MovieClipTimeline, ATimelineReachesFramesPastASignedSixteenBitNumber) {
    SwfWriter movie;
    movie.setFrameCount(40001);
    for (int i = 0; i < 40001; ++i) movie.addShowFrame();
    movie.addEnd();
    ASSERT_NE(nullptr, loadRoot(movie.cws()));
    step();
    SpriteInstance* clip = static_cast<SpriteInstance*>(rootMovie());
    EXPECT_EQ(40001, clip->getFrameCount());
    EXPECT_TRUE(clip->gotoFrame(40000));
    EXPECT_EQ(40000, clip->getCurrentFrame());
    clip->setPlayState(Character::PLAY);
    step();
    EXPECT_EQ(0, clip->getCurrentFrame());
}

// A script registered for a frame becomes pending when that frame is entered and runs in the next
// advance with the clip as its this object. The clip is stopped first so that the steps do not
// carry it into other frames.
TEST_F(MovieClipTimeline, FrameScriptsRunWhenTheirFrameIsEnteredAndNotOnceCollected) {
    SpriteInstance* clip = load(3, threeFrames());
    ASSERT_NE(nullptr, clip);
    clip->setPlayState(Character::STOP);
    m_root->advance(0.0f, false);
    g_frameScriptCalls = 0;
    smart_ptr<ASFunction> script = new ASCppFunction(player(), &countFrameScript);
    // Indexes are 0-based and the clip has frames 0 to 2, so 3 and -1 are outside it. Nothing is
    // armed after the valid registration either, because the clip is still on frame 0.
    clip->addScript(3, script.get_ptr());  // outside the clip's frames
    clip->addScript(-1, script.get_ptr());
    clip->addScript(2, script.get_ptr());
    EXPECT_EQ(nullptr, clip->getArmedFrameScript());
    EXPECT_TRUE(clip->gotoFrame(2));
    EXPECT_EQ(script.get_ptr(), clip->getPendingFrameScript());
    EXPECT_EQ(0, g_frameScriptCalls);
    step();
    EXPECT_EQ(1, g_frameScriptCalls);
    EXPECT_EQ(clip, g_frameScriptThis);
    EXPECT_EQ(nullptr, clip->getPendingFrameScript());

    // Registered on the current frame: armed at once, run by the next advance.
    clip->addScript(2, script.get_ptr());
    EXPECT_EQ(script.get_ptr(), clip->getArmedFrameScript());
    step();
    EXPECT_EQ(2, g_frameScriptCalls);

    // The collector cuts the entry; entering the frame again arms nothing.
    clip->clearRefs(script->getEpoch() + 1);
    // The clip has to leave frame 2 and return, because a jump to the current frame does not enter
    // it again.
    EXPECT_TRUE(clip->gotoFrame(0));
    EXPECT_TRUE(clip->gotoFrame(2));
    EXPECT_EQ(nullptr, clip->getPendingFrameScript());
    step();
    EXPECT_EQ(2, g_frameScriptCalls);
}

// Drawing normally follows an advance. A clip drawn before its first one does that advance itself
// and ends up constructed, still on frame 0.
TEST_F(MovieClipTimeline, ANeverAdvancedClipAdvancesWhenFirstDrawn) {
    SpriteInstance* clip = load(3, threeFrames());
    ASSERT_NE(nullptr, clip);
    EXPECT_FALSE(clip->hasAdvanced());
    clip->display();
    EXPECT_TRUE(clip->hasAdvanced());
    EXPECT_TRUE(clip->isConstructed());
    EXPECT_EQ(0, clip->getCurrentFrame());
}

// The copy joins the parent of its source at the given depth, with the new name, and takes over
// both the matrix and the script member "score". It reports id 0, although the source was placed
// as character 1. The root cannot be copied: the call logs a message and returns null.
TEST_F(MovieClipTimeline, ADuplicateTakesThePlacementAndMembersOfItsSource) {
    SpriteInstance* clip = load(3, threeFrames());
    ASSERT_NE(nullptr, clip);
    swftest::set(clip, "score", ASValue(3));
    Matrix moved;
    moved.m02 = 40;
    clip->setMatrix(moved);
    Character* copy = clip->cloneDisplayObject(String("copy"), 10);
    ASSERT_TRUE(copy && copy->is(AS_SPRITE));
    SpriteInstance* root = static_cast<SpriteInstance*>(rootMovie());
    EXPECT_EQ(copy, root->getDisplayList().getCharacterAtDepth(10));
    EXPECT_EQ(root, copy->getParent());
    EXPECT_STREQ("copy", copy->getName().c_str());
    EXPECT_EQ(0, copy->getId());
    EXPECT_EQ(40, copy->getMatrix().m02);
    EXPECT_EQ(3, swftest::get(copy, "score").toNumber());
    // Its frame 0 ran as it joined the list.
    EXPECT_EQ((std::vector<std::string>{"left"}), children(static_cast<SpriteInstance*>(copy)));

    m_host.clearLines();
    EXPECT_EQ(nullptr, root->cloneDisplayObject(String("again"), 11));
    EXPECT_EQ(std::vector<std::string>{"can't clone _root\n"}, m_host.texts());
}

// With one frame there is nowhere to move, so five further steps must not run its action again.
// The clip still reports PLAY; needsAdvance() is what tells that it has no work left.
TEST_F(MovieClipTimeline, AOneFrameClipRunsItsFrameOnceAndDropsOutOfTheWalk) {
    SpriteInstance* clip = load(1, spriteTags({{kTagDoAction, logBlock("x")}, {kTagShowFrame, {}}, {kTagEnd, {}}}));
    ASSERT_NE(nullptr, clip);
    m_root->advance(0.0f, false);
    step(5);
    EXPECT_EQ("x", log());
    EXPECT_EQ(0, clip->getCurrentFrame());
    EXPECT_FALSE(clip->needsAdvance());
    EXPECT_EQ(Character::PLAY, clip->getPlayState());
}

TEST_F(MovieClipTimeline, AReflectedClipDrawsItsChildrenAgainMirroredAndFaded) {
    // This clip sits in no display list, so the smart pointer is what keeps it alive while the
    // test uses the raw pointer.
    smart_ptr<Character> made = player()->createSpriteInstance(nullptr, nullptr, nullptr, -1);
    SpriteInstance* clip = static_cast<SpriteInstance*>(made.get_ptr());
    smart_ptr<BitmapInfo> bitmap = render::createBitmapInfoEmpty(8, 8);
    smart_ptr<CharacterDef> picture = new BitmapCharacter(player(), bitmap.get_ptr(), nullptr);
    smart_ptr<Character> child = player()->createGenericCharacter(picture.get_ptr(), clip, 1);
    Matrix below;
    below.m12 = 3;
    clip->getDisplayList().addDisplayObject(child.get_ptr(), 1, true, nullptr, &below, nullptr, 0, 0);
    CxForm faded;
    faded.m_[CxForm::ALPHA][CxForm::MULT] = 0.8f;
    clip->setCxForm(faded);
    // Advancing here keeps the first display() from having to do it, since a clip that has not
    // advanced yet does so when it is drawn.
    clip->advance(0);

    RecordingRenderHandler* handler = RecordingRenderHandler::current();
    ASSERT_NE(nullptr, handler);
    // Keeps the recorded calls that begin with "matrix" or "cxform" and then empties the record,
    // so each comparison covers a single display() call.
    auto drawn = [&]() {
        std::vector<std::string> lines;
        for (const std::string& call : handler->calls)
            if (call.rfind("matrix", 0) == 0 || call.rfind("cxform", 0) == 0) lines.push_back(call);
        handler->calls.clear();
        return lines;
    };
    handler->calls.clear();
    clip->display();
    EXPECT_EQ((std::vector<std::string>{"matrix 0,3", "cxform 0.8"}), drawn());

    Character::Custom* custom = clip->getOrCreateCustom();
    // The second pass places the child at 2 * 10 - 3 = 17 and multiplies the clip's alpha by the
    // reflection's: 0.8 * 0.5 = 0.4. The normal pass comes first and is unchanged.
    custom->m_reflection = true;
    custom->m_reflectionDistance = 10;
    custom->m_reflectionAlpha = 0.5f;
    clip->display();
    // Mirrored about y = 10: the child at 3 is drawn again at 17.
    EXPECT_EQ((std::vector<std::string>{"matrix 0,3", "cxform 0.8", "matrix 0,17", "cxform 0.4"}), drawn());
    // The mirrored matrix and the reduced alpha apply to the drawing alone. Afterwards the clip
    // has its former values and still no matrix of its own, so repeated drawing does not build up
    // changes.
    EXPECT_EQ(0, clip->getMatrix().m12);
    EXPECT_FLOAT_EQ(0.8f, clip->getCxForm().m_[CxForm::ALPHA][CxForm::MULT]);
    EXPECT_FALSE(clip->ownsMatrix());
}

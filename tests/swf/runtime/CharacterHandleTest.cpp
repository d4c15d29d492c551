// Character handles: weak, never dangling, bound once, and what they ask of their object.

#include <gtest/gtest.h>

#include "swf/core/DisplayList.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/CharacterHandle.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;

namespace {

// A clip with one frame label, "go", and a play state of its own.
class LabelledClip : public SpriteInstance {
public:
    LabelledClip(Player* player, Character* parent) : SpriteInstance(player, nullptr, parent, -1) {}
    bool gotoLabeledFrame(const StringI& label) override { return label == StringI("go"); }
    void setPlayState(PlayState state) override { m_state = state; }
    PlayState getPlayState() const override { return m_state; }
    bool isEnabled() const override { return enabled; }
    bool enabled = true;

private:
    PlayState m_state = STOP;
};

// Stand-ins for the façades that own players: the handle only records the pointer.
int g_facadeStorage[2];
RenderFX* const g_firstFacade = reinterpret_cast<RenderFX*>(&g_facadeStorage[0]);
RenderFX* const g_secondFacade = reinterpret_cast<RenderFX*>(&g_facadeStorage[1]);

class Handles : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        swftest::PlayerFixture::SetUp();
        player()->setRenderFX(g_firstFacade);
        m_root = new Root(player());
        m_movie = new SpriteInstance(player(), nullptr, nullptr, -1);
        m_root->setRootMovie(m_movie.get_ptr());
    }
    void TearDown() override {
        m_movie = nullptr;
        m_root = nullptr;
        swftest::PlayerFixture::TearDown();
    }

    // A clip that only the root movie's display list holds.
    LabelledClip* addClip(int depth) {
        LabelledClip* clip = new LabelledClip(player(), m_movie.get_ptr());
        m_movie->getDisplayList().addDisplayObject(clip, depth, false, nullptr, nullptr, nullptr, 0, 0);
        return clip;
    }

    void collect() {
        m_root->beginCollection();
        player()->clearGarbageWait();
    }

    smart_ptr<Root> m_root;
    smart_ptr<SpriteInstance> m_movie;
};

}  // namespace

TEST_F(Handles, AClipRemovedAndCollectedReadsAsEmpty) {
    LabelledClip* clip = addClip(5);
    CharacterHandle handle = clip->getHandle();
    EXPECT_TRUE(handle.isValid());
    EXPECT_EQ(g_firstFacade, handle.getOwner());
    EXPECT_TRUE(handle == clip);
    collect();  // still on the display list: reachable
    ASSERT_TRUE(handle.isValid());

    m_movie->getDisplayList().removeDisplayObject(5, -1);
    collect();
    EXPECT_EQ(nullptr, handle.getCharacter());
    EXPECT_FALSE(handle.isValid());
    EXPECT_TRUE(handle == CharacterHandle());
    EXPECT_TRUE(handle == static_cast<const Character*>(nullptr));
    EXPECT_FALSE(handle.isEnabled());
    EXPECT_FALSE(handle.gotoAndPlay("go"));
}

TEST_F(Handles, BindingCopyingAndAssigningFromADeadHandle) {
    smart_ptr<LabelledClip> clip = addClip(1);
    CharacterHandle handle(clip.get_ptr());

    // The same object again keeps the owner of the first binding.
    player()->setRenderFX(g_secondFacade);
    handle = clip.get_ptr();
    EXPECT_EQ(g_firstFacade, handle.getOwner());
    // Another object takes its player's owner now.
    smart_ptr<LabelledClip> other = addClip(2);
    CharacterHandle second = other.get_ptr();
    EXPECT_EQ(g_secondFacade, second.getOwner());
    EXPECT_FALSE(handle == second);
    CharacterHandle copy(handle);
    EXPECT_TRUE(copy == handle);
    EXPECT_EQ(g_firstFacade, copy.getOwner());

    // A dead source gives an empty object but its owner.
    m_movie->getDisplayList().removeDisplayObject(1, -1);
    clip = nullptr;
    collect();
    ASSERT_FALSE(copy.isValid());
    second = copy;
    EXPECT_EQ(g_firstFacade, second.getOwner());
    EXPECT_FALSE(second.isValid());
    EXPECT_TRUE(second == CharacterHandle());

    // Null empties a live handle.
    CharacterHandle live = other.get_ptr();
    live = static_cast<Character*>(nullptr);
    EXPECT_EQ(nullptr, live.getOwner());
    EXPECT_FALSE(live.isValid());
}

TEST_F(Handles, GotoAndPlayNeedsAClipWithTheLabel) {
    smart_ptr<LabelledClip> clip = addClip(1);
    CharacterHandle handle = clip.get_ptr();
    EXPECT_FALSE(handle.gotoAndPlay("missing"));
    EXPECT_EQ(Character::STOP, clip->getPlayState());
    EXPECT_FALSE(handle.gotoAndPlay(nullptr));
    EXPECT_TRUE(handle.gotoAndPlay("go"));
    EXPECT_EQ(Character::PLAY, clip->getPlayState());

    // Not a movie clip, or no object at all.
    smart_ptr<swftest::TestClip> plain = new swftest::TestClip(player(), nullptr);
    EXPECT_FALSE(CharacterHandle(plain.get_ptr()).gotoAndPlay("go"));
    EXPECT_FALSE(CharacterHandle().gotoAndPlay("go"));

    // isEnabled is the object's own answer.
    EXPECT_TRUE(handle.isEnabled());
    clip->enabled = false;
    EXPECT_FALSE(handle.isEnabled());
}

namespace {

// Records the arguments of its calls and answers their count.
std::vector<double> g_arguments;
void recordArguments(const FunctionCall& call) {
    for (int i = 0; i < call.nargs; ++i) g_arguments.push_back(call.arg(i).toNumber());
    call.result->setDouble(call.nargs);
}

}  // namespace

TEST_F(Handles, VisibilityPlayStateEnabledFlagParentAndMethodsThroughAHandle) {
    smart_ptr<LabelledClip> clip = addClip(1);
    CharacterHandle handle = clip.get_ptr();
    smart_ptr<swftest::TestClip> plain = new swftest::TestClip(player(), m_movie.get_ptr());
    CharacterHandle plainHandle = plain.get_ptr();
    const CharacterHandle empty;

    EXPECT_TRUE(handle.isVisible());
    handle.setVisible(false);
    EXPECT_FALSE(clip->isVisible());
    EXPECT_FALSE(handle.isVisible());
    plainHandle.setVisible(false);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_FALSE(empty.isVisible());

    // Only a movie clip plays.
    EXPECT_FALSE(handle.isPlaying());
    clip->setPlayState(Character::PLAY);
    EXPECT_TRUE(handle.isPlaying());
    EXPECT_FALSE(plainHandle.isPlaying());
    EXPECT_FALSE(empty.isPlaying());

    // The enabled flag is a movie clip's.
    handle.setEnabled(false);
    EXPECT_FALSE(clip->getEnabledFlag());
    handle.setEnabled(true);
    EXPECT_TRUE(clip->getEnabledFlag());

    EXPECT_TRUE(handle.getParent() == m_movie.get_ptr());
    EXPECT_TRUE(plainHandle.getParent() == m_movie.get_ptr());
    EXPECT_FALSE(CharacterHandle(m_movie.get_ptr()).getParent().isValid());
    EXPECT_FALSE(empty.getParent().isValid());

    // A script method of the object, with its arguments.
    swftest::set(clip.get_ptr(), "record", swftest::native(&recordArguments, player()));
    g_arguments.clear();
    const ASValue args[] = {ASValue(4), ASValue(2.5)};
    EXPECT_EQ(2, handle.invokeMethod("record", args, 2).toNumber());
    EXPECT_EQ((std::vector<double>{4, 2.5}), g_arguments);
    EXPECT_TRUE(CharacterHandle().invokeMethod("record", args, 2).isUndefined());
}

namespace {

// A movie placing "clip", a sprite of three frames labelled "one", "two" and "three".
std::vector<uint8_t> labelledMovie() {
    using namespace testsupport;
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 3, spriteTags({{kTagFrameLabel, frameLabelBody("one")},
                                                                      {kTagShowFrame, {}},
                                                                      {kTagFrameLabel, frameLabelBody("two")},
                                                                      {kTagShowFrame, {}},
                                                                      {kTagFrameLabel, frameLabelBody("three")},
                                                                      {kTagShowFrame, {}},
                                                                      {kTagEnd, {}}})));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 1, "clip"));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class TimelineHandles : public swftest::RuntimeFixture {};

}  // namespace

TEST_F(TimelineHandles, GotoAndPlayOfAnUnknownLabelLeavesThePlayState) {
    ASSERT_NE(nullptr, loadRoot(labelledMovie()));
    SpriteInstance* movie = static_cast<SpriteInstance*>(rootMovie());
    Character* clip = movie->getDisplayList().getCharacterAtDepth(1);
    ASSERT_TRUE(clip && clip->is(AS_SPRITE));
    m_root->advance(0.0f, false);
    m_root->advance(1.0f / 12.0f, false);
    ASSERT_EQ(1, clip->getCurrentFrame());
    CharacterHandle handle = clip->getHandle();

    for (Character::PlayState state : {Character::PLAY, Character::STOP}) {
        clip->setPlayState(state);
        EXPECT_FALSE(handle.gotoAndPlay("four")) << state;
        EXPECT_EQ(state, clip->getPlayState()) << state;
        EXPECT_EQ(1, clip->getCurrentFrame()) << state;
    }
    EXPECT_TRUE(handle.gotoAndPlay("THREE"));  // labels do not regard case
    EXPECT_EQ(2, clip->getCurrentFrame());
    EXPECT_EQ(Character::PLAY, clip->getPlayState());
    m_root->advance(1.0f / 12.0f, false);
    EXPECT_EQ(0, clip->getCurrentFrame());  // played on, round to the first frame

    // Enabled is the clip's flag and its ancestors'.
    EXPECT_TRUE(handle.isEnabled());
    swftest::set(movie, "enabled", ASValue(false));
    EXPECT_FALSE(handle.isEnabled());
}

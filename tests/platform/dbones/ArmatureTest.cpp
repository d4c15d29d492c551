// The skeletal runtime stand-in driven frame by frame: poses, displays, fades, layers and
// groups, child armatures, actions, removal, and the armature on stage.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "Classes/ObjectPool.h"
#include "platform/dbones/Animation.h"
#include "platform/dbones/AnimationState.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/IDisplayBridge.h"
#include "platform/dbones/Slot.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "tests/platform/dbones/HeroArmature.h"

using dbones::Animation;
using dbones::AnimationState;
using dbones::Armature;
using dbones::Bone;
using dbones::Slot;

namespace {

// Plays the hero armature's animations in steps of one frame, 1/24 of a second, and compares bone
// poses, slot displays, state times, fade weights, parent links and reference counts with worked
// values. A test usually builds an armature, starts a state with gotoAndPlay, moves time with
// advance and then reads the result; the last one lets the scheduler move the time. Built
// armatures are held by the autorelease pool, so a test that empties the pool itself must first
// retain whatever it still wants to use.
constexpr float kFrame = 1.0f / 24;
// Turns the degrees used in the expected values into the radians that the bone transforms hold.
constexpr float kDegrees = 3.14159265358979323846f / 180;

class ArmatureTest : public ::testing::Test {
protected:
    // Drops the armatures a test built while the fixture that made them still exists, and keeps
    // them out of the live counts that a later test takes as its baseline.
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }

    Armature* hero() { return fixture.build(); }
    static Bone* bone(Armature* a, const char* name) { return a->getBone(StringFindKey(name)); }
    static Slot* slot(Armature* a, const char* name) { return a->getSlot(StringFindKey(name)); }
    // Reads visibility from the slot's display bridge, so the name must belong to an existing
    // slot: a removed one gives null here.
    static bool shown(Armature* a, const char* name) { return slot(a, name)->getDisplayBridge()->getVisible(); }
    // Steps one frame at a time instead of passing one large delta, so every frame in between is
    // processed as it would be in play.
    static void advance(Armature* a, int frames) {
        for (int i = 0; i < frames; ++i) a->advanceTime(kFrame);
    }

    testsupport::HeroArmature fixture;
};

// Checks global transforms, which include the parent's. The arm sits 20 to the right of the body
// and the hat 30 above it, with y pointing down.
TEST_F(ArmatureTest, BoneWorldTransformsFollowTheAnimationFrameByFrame) {
    struct Pose {
        float x, y, skewDegrees;
    };
    struct Row {
        const char* animation;
        int frames;
        Pose body, arm, hat;
    };
    // At 45 degrees an offset splits evenly over both axes: 20 gives about 14.14 and 30 about
    // 21.21. So the arm's (20, 0) becomes (r, r) and the hat's (0, -30) becomes (h, -h).
    const float r = 20 * std::sqrt(0.5f), h = 30 * std::sqrt(0.5f);
    const Row table[] = {
        {"walk", 0, {100, 50, 0}, {120, 50, 90}, {100, 20, 0}},
        {"walk", 1, {104, 50, 0}, {124, 50, 90}, {104, 20, 0}},
        {"walk", 2, {108, 50, 0}, {128, 50, 90}, {108, 20, 0}},
        {"walk", 3, {108, 50, 0}, {128, 50, 90}, {108, 20, 0}},
        // The arm turns with its parent; the hat, with fixed rotation, only moves.
        {"turn", 1, {100, 50, 45}, {100 + r, 50 + r, 135}, {100 + h, 50 - h, 0}},
        {"turn", 2, {100, 50, 90}, {100, 70, 180}, {130, 50, 0}},
    };
    for (const Row& row : table) {
        // A fresh armature for each row keeps time and fades of the previous row out of this one.
        Armature* a = hero();
        // A row with 0 frames plays nothing and so checks the pose the armature has when built.
        if (row.frames > 0) {
            ASSERT_NE(a->getAnimation()->gotoAndPlay(StringFindKey(row.animation)), nullptr);
            advance(a, row.frames);
        }
        const std::pair<const char*, Pose> expected[] = {{"body", row.body}, {"arm", row.arm}, {"hat", row.hat}};
        for (const auto& [name, pose] : expected) {
            const dbones::DBTransform& g = bone(a, name)->getGlobal();
            std::string where = std::string(row.animation) + " frame " + std::to_string(row.frames) + " " + name;
            EXPECT_NEAR(g.x, pose.x, 1e-3) << where;
            EXPECT_NEAR(g.y, pose.y, 1e-3) << where;
            // Equal skews on both axes mean a pure rotation. The arm adds its own 90 degrees to
            // the body's, so 45 gives 135 and 90 gives 180.
            EXPECT_NEAR(g.skewX, pose.skewDegrees * kDegrees, 1e-4) << where;
            EXPECT_NEAR(g.skewY, pose.skewDegrees * kDegrees, 1e-4) << where;
            EXPECT_NEAR(g.scaleX, 1, 1e-5) << where;
        }
    }
}

TEST_F(ArmatureTest, SlotsShowWhatTheAnimationSaysInZOrder) {
    Armature* a = hero();
    ASSERT_EQ(a->getSlots().size(), 3u);
    // The list runs from the lowest z-order to the highest: the body is at the back and the hat in
    // front.
    EXPECT_EQ(a->getSlots()[0], slot(a, "body"));
    EXPECT_EQ(a->getSlots()[2], slot(a, "hat"));
    EXPECT_TRUE(shown(a, "arm"));
    EXPECT_TRUE(shown(a, "hat"));

    a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    advance(a, 1);
    EXPECT_TRUE(shown(a, "body"));
    EXPECT_FALSE(shown(a, "arm"));  // its frame has "hide" 1
    EXPECT_FALSE(shown(a, "hat"));  // no timeline in "walk": a hide timeline

    // A state that does not control the displays leaves them as they are.
    a->getAnimation()->gotoAndPlay(StringFindKey("turn"), 0, -1, NAN, 0, "", Animation::FOM_ALL, false);
    advance(a, 2);
    EXPECT_FALSE(shown(a, "arm"));

    // Raising the body above the arm and the hat must move it from the first place in the list to
    // the last.
    slot(a, "body")->setZOrder(5);
    advance(a, 1);
    EXPECT_EQ(a->getSlots().back(), slot(a, "body"));
    EXPECT_FLOAT_EQ(slot(a, "body")->getZOrder(), 5);
}

TEST_F(ArmatureTest, GotoAndPlayDefaultsAndCompletion) {
    Armature* a = hero();
    Animation* animation = a->getAnimation();
    EXPECT_EQ(animation->getLastAnimationName(), StringFindKey());
    // An unknown animation name gives null and no state.
    EXPECT_EQ(animation->gotoAndPlay(StringFindKey("run")), nullptr);
    AnimationState* walk = animation->gotoAndPlay(StringFindKey("walk"));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getLoop(), 1);  // the animation's own count
    EXPECT_EQ(walk->getLayer(), 0u);
    EXPECT_EQ(walk->getGroup(), "");
    EXPECT_FLOAT_EQ(walk->getFadeInTime(), 0);
    EXPECT_FLOAT_EQ(walk->getTotalTime(), 4 * kFrame);
    EXPECT_EQ(animation->getLastAnimationName(), StringFindKey("walk"));
    EXPECT_TRUE(animation->getIsPlaying());

    // Six steps run past the four frames of "walk", so this also checks that the time stops at the
    // end, at 4 frames, and does not run on to 6.
    advance(a, 6);
    EXPECT_TRUE(walk->getIsComplete());
    EXPECT_FALSE(walk->getIsPlaying());
    EXPECT_EQ(walk->getLoopCount(), 1);
    EXPECT_FLOAT_EQ(walk->getCurrentTime(), 4 * kFrame);
    EXPECT_TRUE(animation->getIsComplete());
    EXPECT_FALSE(animation->getIsPlaying());

    // Looping for ever; a stopped controller holds every state.
    AnimationState* turn = animation->gotoAndPlay(StringFindKey("turn"), -1, -1, NAN, 0, "", Animation::FOM_ALL);
    advance(a, 10);
    EXPECT_FALSE(turn->getIsComplete());
    // Ten frames of a four-frame animation make two whole loops, with two frames left over.
    EXPECT_EQ(turn->getLoopCount(), 2);
    animation->stop();
    float held = turn->getCurrentTime();
    advance(a, 3);
    EXPECT_FLOAT_EQ(turn->getCurrentTime(), held);
    animation->play();
    advance(a, 1);
    EXPECT_GT(turn->getCurrentTime(), held);
    // Stopping at frame 1 fixes both the time and the pose: "turn" has reached 45 degrees there,
    // and the two further steps must not change it.
    turn->gotoAndStopFrame(1);
    advance(a, 2);
    EXPECT_NEAR(turn->getCurrentTime(), kFrame, 1e-6);
    EXPECT_NEAR(bone(a, "body")->getGlobal().skewX, 45 * kDegrees, 1e-4);

    // A duration plays the animation at another pace.
    AnimationState* slow = animation->gotoAndPlay(StringFindKey("walk"), 0, 8 * kFrame, 1, 0, "", Animation::FOM_ALL);
    advance(a, 2);
    // Four frames stretched over eight run at half speed, so two steps move the state's own time
    // by one frame.
    EXPECT_NEAR(slow->getCurrentTime(), kFrame, 1e-6);
}

// The new state D is on layer 0 in group "a". It shares both with A, only the group with B and
// only the layer with C, so each mode picks a different set.
TEST_F(ArmatureTest, FadeOutModesPickTheStatesToFade) {
    struct Case {
        int mode;
        std::set<std::string> fading;  // of A (layer 0, group "a"), B (1, "a"), C (0, "b")
    };
    const Case cases[] = {
        {Animation::FOM_ALL, {"A", "B", "C"}},
        {Animation::FOM_NONE, {}},
        {Animation::FOM_SAME_LAYER, {"A", "C"}},
        {Animation::FOM_SAME_GROUP, {"A", "B"}},
        {Animation::FOM_SAME_LAYER_AND_GROUP, {"A"}},
        {3, {}},  // no mode
    };
    for (const Case& c : cases) {
        Armature* a = hero();
        Animation* animation = a->getAnimation();
        StringFindKey walk("walk");
        // The first three states start with FOM_NONE so that none of them fades another before D
        // does.
        AnimationState* A = animation->gotoAndPlay(walk, 0, -1, NAN, 0, "a", Animation::FOM_NONE);
        AnimationState* B = animation->gotoAndPlay(walk, 0, -1, NAN, 1, "a", Animation::FOM_NONE);
        AnimationState* C = animation->gotoAndPlay(walk, 0, -1, NAN, 0, "b", Animation::FOM_NONE);
        // Only D uses the mode under test. The states are inspected right after this call, before
        // any step could finish a fade and remove one of them.
        AnimationState* D = animation->gotoAndPlay(StringFindKey("turn"), 0.5f, -1, NAN, 0, "a", c.mode);
        std::set<std::string> fading;
        if (A->isFadingOut()) fading.insert("A");
        if (B->isFadingOut()) fading.insert("B");
        if (C->isFadingOut()) fading.insert("C");
        EXPECT_EQ(fading, c.fading) << "mode " << c.mode;
        EXPECT_FALSE(D->isFadingOut());
        EXPECT_EQ(animation->getLastAnimationState(), D);
    }
}

TEST_F(ArmatureTest, FadingBlendsOldAndNewThenTheOldStateGoes) {
    Armature* a = hero();
    Animation* animation = a->getAnimation();
    AnimationState* walk = animation->gotoAndPlay(StringFindKey("walk"));
    // Two frames bring "walk" to x 108, while "turn" keeps the body at 100, so the share of each
    // state can be read from x.
    advance(a, 2);
    EXPECT_NEAR(bone(a, "body")->getGlobal().x, 108, 1e-3);
    AnimationState* turn = animation->gotoAndPlay(StringFindKey("turn"), 2 * kFrame);
    EXPECT_TRUE(walk->isFadingOut());
    advance(a, 1);
    // Half of each: walk held at +8, turn held at its start while it fades in.
    EXPECT_NEAR(walk->getFadeWeight(), 0.5f, 1e-5);
    EXPECT_NEAR(turn->getFadeWeight(), 0.5f, 1e-5);
    // Equal weights give 108 * 0.5 + 100 * 0.5 = 104.
    EXPECT_NEAR(bone(a, "body")->getGlobal().x, 104, 1e-3);
    EXPECT_NEAR(bone(a, "body")->getGlobal().skewX, 0, 1e-5);
    advance(a, 1);
    // The second step completes the two-frame fade: the old state leaves the layer, and the same
    // step already plays the first frame of "turn", hence the 45 degrees below.
    EXPECT_EQ(animation->getStates(0), std::vector<AnimationState*>{turn});
    EXPECT_NEAR(bone(a, "body")->getGlobal().x, 100, 1e-3);
    EXPECT_NEAR(bone(a, "body")->getGlobal().skewX, 45 * kDegrees, 1e-4);
}

TEST_F(ArmatureTest, AnUpperLayerTakesTheWeightItNeeds) {
    Armature* a = hero();
    Animation* animation = a->getAnimation();
    animation->gotoAndPlay(StringFindKey("walk"), 0, -1, NAN, 0);
    // FOM_NONE keeps "walk" alive on layer 0. Otherwise x 100 could simply mean that it had been
    // faded out, as "walk" alone would give 104 here.
    animation->gotoAndPlay(StringFindKey("turn"), 0, -1, NAN, 1, "", Animation::FOM_NONE);
    advance(a, 1);
    // "turn" on layer 1 moves the body fully; "walk" below gets no weight left.
    EXPECT_NEAR(bone(a, "body")->getGlobal().x, 100, 1e-3);
    EXPECT_NEAR(bone(a, "body")->getGlobal().skewX, 45 * kDegrees, 1e-4);
}

TEST_F(ArmatureTest, ABoneShowsAWholeArmature) {
    Armature* a = hero();
    Armature* child = hero();
    // The count is compared with this starting value, so the check does not depend on who already
    // holds the child.
    int before = child->getReferenceCount();
    bone(a, "hat")->setArmatureDisplay(child);
    Slot* hat = slot(a, "hat");
    // Held by the slot, and by the node it went into.
    EXPECT_EQ(child->getReferenceCount(), before + 2);
    EXPECT_EQ(hat->getDisplay(), child->getDisplay());
    EXPECT_EQ(hat->getChildArmature(), child);
    EXPECT_EQ(bone(a, "hat")->getChildArmature(), child);
    EXPECT_EQ(hat->getDisplayIndex(), 0);
    EXPECT_EQ(hat->getDisplayList().size(), 1u);
    EXPECT_EQ(child->getParent(), a);

    // A bone without a slot is left as it is.
    Bone* lone = Bone::create();
    lone->setName(StringFindKey("lone"));
    a->addBone(lone, StringFindKey("body"));
    // Gives up the reference from create; the armature's own hold keeps the bone valid for the
    // calls below.
    lone->release();
    lone->setArmatureDisplay(child);
    EXPECT_EQ(child->getReferenceCount(), before + 2);
    EXPECT_TRUE(bone(a, "body")->contains(lone));
    EXPECT_FALSE(lone->contains(bone(a, "body")));

    // The armature lets its child armature go when it ends.
    child->retain();
    // Both armatures need a reference of the test's own before the pool is emptied. The release
    // after it is then the last one for the parent and ends it, which drops the holds of its slot
    // and node on the child.
    a->retain();
    engine::AutoreleasePool::getInstance()->clear();
    a->release();
    EXPECT_EQ(child->getReferenceCount(), 1);  // ours alone
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST_F(ArmatureTest, AMainFrameActionStartsAnotherAnimation) {
    std::string xml = testsupport::kDBonesSkeletonXml;
    std::string from = "<frame duration=\"2\" event=\"complete\"/>";
    // Adds an action to the second main frame of "walk". The searched text must match the skeleton
    // data exactly, or replace throws because nothing was found.
    xml.replace(xml.find(from), from.size(), "<frame duration=\"2\" event=\"complete\" action=\"turn\"/>");
    testsupport::HeroArmature withAction(xml);
    Armature* a = withAction.build();
    a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    // The first step is still inside the first main frame, so the action must not have run yet;
    // the second step reaches the frame that carries it.
    advance(a, 1);
    EXPECT_EQ(a->getAnimation()->getLastAnimationName(), StringFindKey("walk"));
    advance(a, 1);
    EXPECT_EQ(a->getAnimation()->getLastAnimationName(), StringFindKey("turn"));
}

TEST_F(ArmatureTest, RemovedBonesAndSlotsLeaveTheAnimationAlone) {
    CObjectPool<Bone>& bones = CObjectPool<Bone>::shardeInstance();
    CObjectPool<Slot>& slots = CObjectPool<Slot>::shardeInstance();
    // Taken before the armature is built, so the checks below count only its own three bones and
    // three slots.
    size_t liveBones = bones.liveCount(), liveSlots = slots.liveCount();
    Armature* a = hero();
    EXPECT_EQ(bones.liveCount(), liveBones + 3);
    AnimationState* walk = a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    advance(a, 1);
    EXPECT_NE(walk->getTimelineState(StringFindKey("arm")), nullptr);
    // Taking the bone away also removes its slot and the timeline state that "walk" kept for it,
    // so bones and slots both fall to two.
    a->removeBoneByName(StringFindKey("arm"));  // with its slot
    EXPECT_EQ(walk->getTimelineState(StringFindKey("arm")), nullptr);
    EXPECT_EQ(a->getBone(StringFindKey("arm")), nullptr);
    EXPECT_EQ(a->getSlot(StringFindKey("arm")), nullptr);
    EXPECT_EQ(bones.liveCount(), liveBones + 2);
    EXPECT_EQ(slots.liveCount(), liveSlots + 2);
    // Removes the slot alone: the hat's bone stays, and only the slot count falls.
    a->removeSlotByName(StringFindKey("hat"));
    EXPECT_EQ(slots.liveCount(), liveSlots + 1);
    advance(a, 2);
    EXPECT_NEAR(bone(a, "body")->getGlobal().x, 108, 1e-3);
    // The test holds no reference of its own, so this ends the armature and everything left in it;
    // its pointers must not be used afterwards.
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(bones.liveCount(), liveBones);
    EXPECT_EQ(slots.liveCount(), liveSlots);
}

TEST_F(ArmatureTest, ABoneMovesToAnotherParentWithWhatHangsOnIt) {
    CObjectPool<Slot>& slots = CObjectPool<Slot>::shardeInstance();
    Armature* a = hero();
    // Taken after the build, unlike in the removal test, because here the number must stay the
    // same through every move.
    size_t liveSlots = slots.liveCount();
    Slot* hatSlot = slot(a, "hat");
    bone(a, "arm")->addChild(bone(a, "hat"));
    EXPECT_EQ(bone(a, "hat")->getParent(), bone(a, "arm"));
    // The same pointer shows that the slot travelled with its bone and was not made anew.
    EXPECT_EQ(slot(a, "hat"), hatSlot);
    EXPECT_EQ(hatSlot->getParent(), bone(a, "hat"));
    EXPECT_EQ(slots.liveCount(), liveSlots);
    // To the root of the armature, and from there under another bone by name.
    a->addChild(bone(a, "hat"));
    EXPECT_EQ(bone(a, "hat")->getParent(), nullptr);
    a->addChild(bone(a, "hat"), StringFindKey("body"));
    EXPECT_EQ(bone(a, "hat")->getParent(), bone(a, "body"));
    EXPECT_EQ(slot(a, "hat"), hatSlot);
    EXPECT_EQ(slots.liveCount(), liveSlots);
    advance(a, 1);
    // Back under the body, the hat is again 30 above it: 50 - 30 = 20.
    EXPECT_NEAR(bone(a, "hat")->getGlobal().y, 20, 1e-3);
}

TEST_F(ArmatureTest, AnArmatureOnStageAdvancesEveryFrame) {
    Armature* a = hero();
    AnimationState* walk = a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    engine::Node* stage = engine::Node::create();
    // Entered by hand, as no director runs this node; it has to be on stage before the armature is
    // added for the armature to enter as well.
    stage->onEnter();
    stage->addChild(a);
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->update(kFrame);
    EXPECT_NEAR(walk->getCurrentTime(), kFrame, 1e-6);
    a->removeFromParent();
    scheduler->update(kFrame);
    // Off the stage, the second update must not move the time. The state can still be read because
    // the pool holds the armature until TearDown.
    EXPECT_NEAR(walk->getCurrentTime(), kFrame, 1e-6);
    stage->onExit();
}

}  // namespace

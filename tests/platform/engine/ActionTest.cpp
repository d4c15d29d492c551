// The composed actions: a sequence runs its parts in turn and calls back in the frame its
// move ends, repeat-forever starts its action again, fades set the opacity of colour
// nodes, and a tween hands its value to its target.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"

using namespace engine;

namespace {

class Target : public NodeRGBA, public ActionTweenDelegate {
public:
    static Target* make() {
        auto* t = new Target;
        t->autorelease();
        return t;
    }
    void done() { calls.push_back(getPosition().x); }
    void stopAll() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
    void updateTweenAction(float value, const std::string& key) override { tweens.push_back(key + std::to_string(value)); }
    std::vector<float> calls;
    std::vector<std::string> tweens;
};

class ActionTest : public ::testing::Test {
protected:
    ~ActionTest() override {
        manager->removeAllActions();
        AutoreleasePool::getInstance()->clear();
    }
    void run(Node* node, Action* action) { manager->addAction(action, node, false); }
    void step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) manager->update(dt);
    }
    ActionManager* manager = Director::getInstance()->getActionManager();
};

TEST_F(ActionTest, ASequenceCallsBackInTheFrameItsMoveEnds) {
    Target* t = Target::make();
    run(t, Sequence::create(MoveTo::create(0.2f, Point(100, 0)), CallFunc::create(t, callfunc_selector(Target::done))));
    step(0.1f, 2);  // the first step anchors the move
    EXPECT_TRUE(t->calls.empty());
    EXPECT_FLOAT_EQ(t->getPosition().x, 50);
    step(0.1f);
    EXPECT_EQ(t->calls, std::vector<float>{100});
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 0u);
}

TEST_F(ActionTest, ACallbackThatStopsItsOwnSequenceEndsIt) {
    Target* t = Target::make();
    run(t, Sequence::create({CallFunc::create(t, callfunc_selector(Target::stopAll)), MoveTo::create(1, Point(5, 5)),
                             CallFunc::create(t, callfunc_selector(Target::done))}));
    step(0.5f, 4);
    EXPECT_TRUE(t->calls.empty());
    EXPECT_EQ(t->getPosition(), Point(0, 0));
}

TEST_F(ActionTest, RepeatedFadesBlinkAndATweenReachesItsDelegate) {
    Target* t = Target::make();
    run(t, RepeatForever::create(Sequence::create(FadeOut::create(0.25f), FadeIn::create(0.25f))));
    std::vector<int> opacity;
    for (int i = 0; i < 8; ++i) {
        step(0.125f);
        opacity.push_back(t->getOpacity());
    }
    // Each interval anchors on its first frame (255, then 0), so a cycle takes six frames here.
    EXPECT_EQ(opacity, (std::vector<int>{255, 128, 0, 0, 128, 255, 255, 128}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 1u);

    run(t, ActionTween::create(1, "zoom", 1, 3));
    step(0.5f, 3);
    EXPECT_EQ(t->tweens, (std::vector<std::string>{"zoom1.000000", "zoom2.000000", "zoom3.000000"}));
}

}  // namespace

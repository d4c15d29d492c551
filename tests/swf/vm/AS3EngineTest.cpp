// The engine's shared events and methods bound to their objects.

#include <gtest/gtest.h>

#include "swf/core/ASEnvironment.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Root.h"
#include "swf/vm/AS3Engine.h"
#include "swf/vm/AS3FunctionBinding.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;

namespace {

class SharedEvents : public swftest::PlayerFixture {};

}  // namespace

TEST_F(SharedEvents, OneObjectPerClassResetForEveryUse) {
    AS3Engine& engine = player()->getAS3Engine();
    ASMouseEvent* down = engine.getMouseEvent(String("mouseDown"));
    ASSERT_NE(nullptr, down);
    down->setTarget(player()->getGlobal());
    down->setPhase(BUBBLING);
    down->stopImmediatePropagation();
    ASMouseEvent* click = engine.getMouseEvent(String("click"));
    EXPECT_EQ(down, click);
    EXPECT_STREQ("click", click->getType().c_str());
    EXPECT_TRUE(click->getPropagate());
    EXPECT_FALSE(click->isStoppedImmediately());
    EXPECT_EQ(TARGET, click->getPhase());
    EXPECT_EQ(nullptr, click->getTarget());

    ASEvent* frame = engine.getEvent(String("enterFrame"));
    EXPECT_FALSE(frame->getPropagate());
    EXPECT_NE(static_cast<ASEvent*>(click), frame);

    // The root's collection keeps them.
    smart_ptr<Root> root = new Root(player());
    weak_ptr<ASEvent> watch(frame);
    root->beginCollection();
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    EXPECT_EQ(frame->getEpoch(), player()->getEpoch());
    EXPECT_NE(nullptr, watch.get_ptr());
}

TEST_F(SharedEvents, ABoundMethodRunsWithItsObject) {
    swftest::CallLog::reset();
    smart_ptr<ASObject> owner = new ASObject(player());
    smart_ptr<ASFunction> method = swftest::native(&swftest::recordingNative, player()).toFunction();
    smart_ptr<AS3FunctionBinding> bound = new AS3FunctionBinding(player(), method.get_ptr(), owner.get_ptr());
    EXPECT_TRUE(bound->is(AS_3_FUNCTION_BINDING) && bound->is(AS_FUNCTION));
    ASEnvironment env(player(), 8);
    env.push(ASValue("argument"));
    ASValue result;
    const ASValue otherThis(player()->getGlobal());
    (*bound)(FunctionCall(&result, player()->getGlobal(), &otherThis, &env, 1, env.getTopIndex()));
    EXPECT_EQ(owner.get_ptr(), swftest::CallLog::instance().thisObject);
    EXPECT_EQ((std::vector<std::string>{"argument"}), swftest::CallLog::instance().args);
    EXPECT_EQ("done", swftest::text(result));
}

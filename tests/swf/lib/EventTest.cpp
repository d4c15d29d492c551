// Event objects: the constructor native, the stop natives and the members scripts read.

#include <gtest/gtest.h>

#include "swf/core/ASEnvironment.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::get;

namespace {

// The standard member names come with the library's start.
class EventObjects : public swftest::PlayerFixture {};

}  // namespace

TEST_F(EventObjects, ConstructorAndStopNatives) {
    smart_ptr<ASEvent> event = new ASEvent(nullptr, "");
    ASEnvironment env(nullptr, 8);
    const ASValue self(event.get_ptr());
    auto call = [&](NativeFunction function, std::vector<ASValue> args) {
        const int size = env.getStackSize();
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i) env.push(args[i]);
        ASValue result;
        function(FunctionCall(&result, event.get_ptr(), &self, &env, static_cast<int>(args.size()), env.getTopIndex()));
        env.setStackSize(size);
    };
    call(&ASEvent::init, {ASValue("custom"), ASValue(true)});
    EXPECT_STREQ("custom", event->getType().c_str());
    EXPECT_TRUE(event->getPropagate());
    EXPECT_EQ(2.0, get(event, "eventPhase").toNumber());
    EXPECT_EQ("custom", swftest::text(get(event, "type")));
    call(&ASEvent::init, {ASValue(5)});
    EXPECT_STREQ("", event->getType().c_str());
    EXPECT_FALSE(event->getPropagate());

    call(&ASEvent::init, {ASValue("go"), ASValue(true)});
    call(&ASEvent::stopPropagation, {});
    EXPECT_FALSE(event->getPropagate());
    EXPECT_FALSE(event->isStoppedImmediately());
    call(&ASEvent::stopImmediatePropagation, {});
    EXPECT_TRUE(event->isStoppedImmediately());
    EXPECT_TRUE(get(event, "target").isNull());
}

TEST_F(EventObjects, MousePositionsReadAsWholeNumbers) {
    smart_ptr<ASMouseEvent> mouse = new ASMouseEvent(nullptr);
    EXPECT_TRUE(mouse->getPropagate());
    EXPECT_FALSE(get(mouse, "buttonDown").toBool());
    EXPECT_EQ(0.0, get(mouse, "localX").toNumber());
    mouse->m_localX = 12.9f;
    mouse->m_localY = -3.7f;
    mouse->m_stageX = 1e30f;
    mouse->m_controllerId = 2;
    EXPECT_EQ(12.0, get(mouse, "localX").toNumber());
    EXPECT_EQ(-3.0, get(mouse, "localY").toNumber());
    EXPECT_EQ(2.0, get(mouse, "controllerID").toNumber());
    EXPECT_GT(get(mouse, "stageX").toNumber(), 1e29);
}

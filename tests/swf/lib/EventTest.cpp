// Event objects: the classes of flash.events, the constructor natives, the stop natives and
// the members scripts read.

#include <gtest/gtest.h>

#include "swf/core/ASEnvironment.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASKeyboardEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "swf/lib/ASNetStatusEvent.h"
#include "swf/lib/ASTimerEvent.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::get;

namespace {

// The standard member names come with the library's start.
class EventObjects : public swftest::PlayerFixture {};

}  // namespace

// Follows one event through repeated calls of its natives. The order matters, because the event
// keeps its state from one call to the next.
TEST_F(EventObjects, ConstructorAndStopNatives) {
    smart_ptr<ASEvent> event = new ASEvent(nullptr, "");
    ASEnvironment env(nullptr, 8);
    const ASValue self(event.get_ptr());
    // Runs a native the way the interpreter would. Arguments are pushed last to first, so the
    // first lies on top and getTopIndex() points at it: for ("custom", true) the push order is
    // true, then "custom".
    auto call = [&](NativeFunction function, std::vector<ASValue> args) {
        const int size = env.getStackSize();
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i) env.push(args[i]);
        ASValue result;
        function(FunctionCall(&result, event.get_ptr(), &self, &env, static_cast<int>(args.size()), env.getTopIndex()));
        // Drops the pushed arguments, so each call starts at the same stack height although the
        // environment is shared.
        env.setStackSize(size);
    };
    call(&ASEvent::init, {ASValue("custom"), ASValue(true)});
    EXPECT_STREQ("custom", event->getType().c_str());
    EXPECT_TRUE(event->getPropagate());
    // 2 is the value of EventPhase.AT_TARGET, and it is reported although the event was never
    // dispatched.
    EXPECT_EQ(2.0, get(event, "eventPhase").toNumber());
    EXPECT_EQ("custom", swftest::text(get(event, "type")));
    // Running the constructor again overwrites both settings: a type that is no string becomes the
    // empty string, and the missing second argument turns bubbling off again.
    call(&ASEvent::init, {ASValue(5)});
    EXPECT_STREQ("", event->getType().c_str());
    EXPECT_FALSE(event->getPropagate());

    // Bubbling has to be on first, or stopPropagation would have nothing visible to clear.
    call(&ASEvent::init, {ASValue("go"), ASValue(true)});
    call(&ASEvent::stopPropagation, {});
    EXPECT_FALSE(event->getPropagate());
    // The plain stop ends bubbling but leaves the immediate flag alone; only the next native sets
    // it.
    EXPECT_FALSE(event->isStoppedImmediately());
    call(&ASEvent::stopImmediatePropagation, {});
    EXPECT_TRUE(event->isStoppedImmediately());
    // Nothing has dispatched the event, so its target reads as null, not undefined.
    EXPECT_TRUE(get(event, "target").isNull());
}

TEST_F(EventObjects, MousePositionsReadAsWholeNumbers) {
    smart_ptr<ASMouseEvent> mouse = new ASMouseEvent(nullptr);
    // A new mouse event bubbles even before its constructor native has run.
    EXPECT_TRUE(mouse->getPropagate());
    EXPECT_FALSE(get(mouse, "buttonDown").toBool());
    EXPECT_EQ(0.0, get(mouse, "localX").toNumber());
    // Fractions are cut toward zero, not rounded down: 12.9 reads as 12 and -3.7 as -3, where a
    // floor would give -4.
    mouse->m_localX = 12.9f;
    mouse->m_localY = -3.7f;
    // Far beyond the range of an int. The value must stay huge when read, so cutting the fraction
    // cannot go through an integer conversion.
    mouse->m_stageX = 1e30f;
    mouse->m_controllerId = 2;
    EXPECT_EQ(12.0, get(mouse, "localX").toNumber());
    EXPECT_EQ(-3.0, get(mouse, "localY").toNumber());
    EXPECT_EQ(2.0, get(mouse, "controllerID").toNumber());
    EXPECT_GT(get(mouse, "stageX").toNumber(), 1e29);
}

namespace {

// The class of that name in flash.events.
ASClass* eventClass(Player* player, const char* name) {
    return player->getAS3Engine().findClass(String("flash.events"), String(name), true);
}

// Runs a constructor native on the event with the arguments.
void construct(NativeFunction init, ASEvent* event, std::vector<ASValue> args) {
    // Uses a fresh environment per call, so there is no stack height to restore. As in the test
    // above, arguments go on last to first to leave the first on top.
    ASEnvironment env(nullptr, 8);
    for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i) env.push(args[i]);
    const ASValue self(event);
    ASValue result;
    init(FunctionCall(&result, event, &self, &env, static_cast<int>(args.size()), env.getTopIndex()));
}

}  // namespace

TEST_F(EventObjects, ThePackageHoldsTheSevenClassesWithTheirSupersIdsAndConstants) {
    // One row per class: its super class, the type its instances report and its constants.
    struct Row {
        const char* name;
        const char* super;  // null: none
        int typeId;         // of an instance; -1: the class makes none
        std::vector<std::pair<const char*, ASValue>> constants;
    };
    const Row rows[] = {
        {"EventPhase", nullptr, -1, {{"CAPTURING_PHASE", 1}, {"AT_TARGET", 2}, {"BUBBLING_PHASE", 3}}},
        {"Event",
         nullptr,
         AS_EVENT,
         {{"ENTER_FRAME", "enterFrame"},
          {"ADDED", "added"},
          {"REMOVED", "removed"},
          {"COMPLETE", "complete"},
          {"RESIZE", "resize"}}},
        {"MouseEvent",
         "Event",
         AS_MOUSE_EVENT,
         {{"MOUSE_DOWN", "mouseDown"},
          {"MOUSE_UP", "mouseUp"},
          {"MOUSE_OUT", "mouseOut"},
          {"MOUSE_OVER", "mouseOver"},
          {"MOUSE_MOVE", "mouseMove"},
          {"CLICK", "click"}}},
        {"KeyboardEvent", "Event", AS_KEYBOARD_EVENT, {{"KEY_DOWN", "keyDown"}, {"KEY_UP", "keyUp"}}},
        {"TimerEvent", nullptr, AS_TIMER_EVENT, {{"TIMER", "timer"}, {"TIMER_COMPLETE", "timerComplete"}}},
        {"EventDispatcher", nullptr, AS_EVENT_DISPATCHER, {}},
        {"NetStatusEvent", nullptr, AS_NET_STATUS_EVENT, {{"NET_STATUS", "netStatus"}}},
    };
    AS3Engine& engine = player()->getAS3Engine();
    // Counts the package's classes, so one added without a row in the table makes the test fail.
    EXPECT_EQ(7, engine.findPackage(String("flash.events"), false)->getClasses().size());
    for (const Row& row : rows) {
        ASClass* cls = eventClass(player(), row.name);
        // Stops the test at a missing class, since the lines below dereference it.
        ASSERT_NE(nullptr, cls) << row.name;
        ASClass* super = cls->getSuperClass();
        if (row.super)
            EXPECT_TRUE(super && super->getName() == row.super) << row.name;
        else
            EXPECT_EQ(nullptr, super) << row.name;
        for (const auto& constant : row.constants) {
            const ASValue value = get(cls, constant.first);
            // The kind is compared apart from the text, because the number 1 and the string "1"
            // would read the same as text.
            EXPECT_EQ(constant.second.isNumber(), value.isNumber()) << row.name << "." << constant.first;
            EXPECT_EQ(swftest::text(constant.second), swftest::text(value)) << row.name << "." << constant.first;
        }
        ASObject* instance = engine.createObject(String("flash.events"), String(row.name));
        // EventPhase only holds constants, so creating one gives null and there is no instance
        // left to check.
        if (row.typeId < 0) {
            EXPECT_EQ(nullptr, instance) << row.name;
            continue;
        }
        ASSERT_NE(nullptr, instance) << row.name;
        EXPECT_TRUE(instance->is(row.typeId)) << row.name;
        EXPECT_TRUE(instance->is(AS_OBJECT)) << row.name;
        // The native type is independent of the script super class: TimerEvent and NetStatusEvent
        // list none and still count as events. The dispatcher is the one instance here that does
        // not.
        EXPECT_EQ(row.typeId != AS_EVENT_DISPATCHER, instance->is(AS_EVENT)) << row.name;
    }
    // Without a super class the timer and net-status events answer the members of every
    // event but not Event's methods.
    ASObject* tick = engine.createObject(String("flash.events"), String("TimerEvent"));
    EXPECT_EQ(2.0, get(tick, "eventPhase").toNumber());
    EXPECT_TRUE(get(tick, "target").isNull());
    // The method is looked up through the class, and TimerEvent has neither its own nor an
    // inherited one, so the name is undefined. KeyboardEvent, which extends Event, finds it below.
    EXPECT_TRUE(get(tick, "stopPropagation").isUndefined());
    EXPECT_FALSE(eventClass(player(), "NetStatusEvent")->findBuiltinMethod(String("stopImmediatePropagation"), nullptr));
    EXPECT_TRUE(get(engine.createObject(String("flash.events"), String("KeyboardEvent")), "stopPropagation")
                    .isFunction());
}

// Runs the constructor natives from a table and checks type and bubbling after each.
TEST_F(EventObjects, EveryConstructorTakesTheTypeAndBubblesOnlyWhenTold) {
    struct Row {
        const char* what;
        // Not owned: the smart pointers declared below keep the events alive while the rows run.
        ASEvent* event;
        NativeFunction init;
        std::vector<ASValue> args;
        const char* type;
        bool propagates;
    };
    smart_ptr<ASEvent> plain = new ASEvent(nullptr, "");
    smart_ptr<ASEvent> mouse = new ASMouseEvent(nullptr);
    smart_ptr<ASEvent> key = new ASKeyboardEvent(nullptr);
    smart_ptr<ASEvent> tick = new ASTimerEvent(nullptr);
    smart_ptr<ASEvent> status = new ASNetStatusEvent(nullptr);
    // The order of the rows matters, because several share one event. The third row shows that
    // bubbling set by the second is cleared again, and the last expects the mouse event just as
    // "told not to" left it, with type "click" and no bubbling. For TimerEvent, the number 1
    // counts as true.
    const Row rows[] = {
        {"Event, type only", plain.get_ptr(), &ASEvent::init, {ASValue("go")}, "go", false},
        {"Event, bubbling", plain.get_ptr(), &ASEvent::init, {ASValue("go"), ASValue(true)}, "go", true},
        {"Event again, type only", plain.get_ptr(), &ASEvent::init, {ASValue("go")}, "go", false},
        {"Event, a number as type", plain.get_ptr(), &ASEvent::init, {ASValue(5)}, "", false},
        {"MouseEvent bubbles by default", mouse.get_ptr(), &ASMouseEvent::init, {ASValue("click")}, "click", true},
        {"MouseEvent told not to", mouse.get_ptr(), &ASMouseEvent::init, {ASValue("click"), ASValue(false)}, "click",
         false},
        {"KeyboardEvent bubbles by default", key.get_ptr(), &ASKeyboardEvent::init, {ASValue("keyDown")}, "keyDown",
         true},
        {"TimerEvent stays", tick.get_ptr(), &ASTimerEvent::init, {ASValue("timer")}, "timer", false},
        {"TimerEvent told to bubble", tick.get_ptr(), &ASTimerEvent::init, {ASValue("t"), ASValue(1)}, "t", true},
        {"NetStatusEvent", status.get_ptr(), &ASNetStatusEvent::init, {ASValue("netStatus")}, "netStatus", false},
        // A constructor run on an event of another class changes nothing.
        {"TimerEvent's on a mouse event", mouse.get_ptr(), &ASTimerEvent::init, {ASValue("x"), ASValue(true)}, "click",
         false},
    };
    for (const Row& row : rows) {
        construct(row.init, row.event, row.args);
        EXPECT_STREQ(row.type, row.event->getType().c_str()) << row.what;
        EXPECT_EQ(row.propagates, row.event->getPropagate()) << row.what;
        // No constructor may leave the immediate stop set, whichever arguments it gets.
        EXPECT_FALSE(row.event->isStoppedImmediately()) << row.what;
    }
}

TEST_F(EventObjects, KeyboardFlagsReadAsTheNumbersZeroAndOne) {
    smart_ptr<ASKeyboardEvent> key = new ASKeyboardEvent(nullptr);
    EXPECT_TRUE(key->getPropagate());
    for (const char* flag : {"altKey", "ctrlKey", "shiftKey"}) {
        const ASValue value = get(key, flag);
        // Scripts see a number here, not a boolean, even while the native flag is still false.
        EXPECT_TRUE(value.isNumber()) << flag;
        EXPECT_EQ(0.0, value.toNumber()) << flag;
    }
    // ctrlKey is left off on purpose between the two that are set, so a read that takes the wrong
    // flag shows up. The two codes differ for the same reason.
    key->m_altKey = true;
    key->m_shiftKey = true;
    key->m_charCode = 65;
    key->m_keyCode = 38;
    EXPECT_EQ(1.0, get(key, "altKey").toNumber());
    EXPECT_TRUE(get(key, "altKey").isNumber());
    EXPECT_EQ(0.0, get(key, "ctrlKey").toNumber());
    EXPECT_EQ(1.0, get(key, "shiftKey").toNumber());
    EXPECT_EQ(65.0, get(key, "charCode").toNumber());
    EXPECT_EQ(38.0, get(key, "keyCode").toNumber());
    // Written by a script, the names become members that reads never reach.
    swftest::set(key, "keyCode", ASValue(1));
    // The native field answers before any member of the same name, so the read still gives 38
    // after the script has written 1.
    EXPECT_EQ(38.0, get(key, "keyCode").toNumber());
}

// Pointer input through the player façade: hit tests, focus, the button labels and the
// events an ActionScript 2 movie's handlers and an ActionScript 3 movie's listeners get,
// the deferred "clicked", and the input behaviour bits.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderFX.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/FlashDemoMovie.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/swf/runtime/InputMovies.h"

using namespace swf;
using namespace inputtest;

namespace {

// Hears what the movie does not (moves while pressed, clicks) into the same log as the
// handlers' traces; it may refuse one type of event.
class Recorder : public RenderFX::EventListener {
public:
    // The log is the fixture's own list of traces, held by reference. Listener events and the
    // movie's traces thus fall into one sequence, which lets the tests check their order against
    // each other.
    explicit Recorder(std::vector<std::string>& log) : m_log(log) {}
    // The name is copied out at the start because the action at the end may load another movie and
    // take the target with it. An event without a target gets an empty name.
    void onEvent(RenderFX::Event& event) override {
        events.push_back(event);
        const std::string name = event.target ? event.target->getName().c_str() : "";
        if (event.type == RenderFX::EVENT_MOVE_PRESSED) m_log.push_back("moved " + name);
        if (event.type == RenderFX::EVENT_CLICK) m_log.push_back("click " + name);
        if (event.type == handle) event.handled = true;
        if (event.type == onType && action) action();
    }
    // Refusing is separate from handling. This is the question whether the event may happen at
    // all, while onEvent receives the event and may mark it handled.
    bool canHandleEvent(RenderFX::Event& event) override { return event.type != refuse; }

    std::vector<RenderFX::Event> events;
    // The default of -1 matches no event type, so a fresh Recorder refuses nothing, handles
    // nothing and runs no action.
    int refuse = -1;
    // Events of this type stop here.
    int handle = -1;
    // Run when an event of the type arrives.
    int onType = -1;
    std::function<void()> action;

private:
    std::vector<std::string>& m_log;
};

class Input : public swftest::RuntimeFixture {
protected:
    // Loads the movie and runs its first frame (the handlers are defined there).
    void load(RenderFX& fx, const Bytes& bytes, const std::string& name = "input.swf") {
        testsupport::writeFile(pathOf(name), bytes);
        fx.load(pathOf(name).c_str());
        // A failed assertion leaves this helper and not the test that called it.
        ASSERT_NE(nullptr, fx.getRoot());
        // The step is tiny, enough to run the first frame's actions without a whole frame of time
        // going by.
        fx.update(0.0001f);
        // Drops what loading traced, so that a test's expected lines begin with its own input.
        takeTraces();
    }
    static void frames(RenderFX& fx, int count) {
        // Steps of a thirtieth of a second, counted by the tests as one frame each.
        for (int i = 0; i < count; ++i) fx.update(1.0f / 30);
    }
    static SpriteInstance* clip(RenderFX& fx, const char* name) {
        // The cast is unchecked, so the name must belong to a sprite. A name that is not found
        // stays null.
        return static_cast<SpriteInstance*>(fx.findTarget(name));
    }
};

// btnOk and btnB with every label, btnPlain with none.
Bytes threeButtons() {
    // The test points follow from these positions: (20, 20) hits btnOk, (120, 20) hits btnB and
    // (20, 70) hits btnPlain, while (80, 20) and (80, 80) fall between them and hit nothing.
    return as2ButtonMovie({{"btnOk", labelledButton(), 10, 10},
                           {"btnB", labelledButton(), 100, 10},
                           {"btnPlain", plainButton(), 10, 55}});
}

}  // namespace

// Each case plays a list of pointer steps against a fresh movie and compares the whole log. Lines
// such as "btnOk.onPress@3" come from the movie's handlers, with the clip's frame counted from 1
// after the @. Lines starting with "moved" or "click" come from the Recorder.
TEST_F(Input, SequencesOfPointerStatesGiveTheHandlersInOrder) {
    struct Step {
        // The frame steps u and U leave the coordinates at 0, since they send no pointer input.
        char op;  // p press, m move pressed, r release, u one frame, U five frames
        float x = 0, y = 0;
    };
    struct Case {
        const char* what;
        int behaviour;
        std::vector<Step> steps;
        std::vector<std::string> expected;
        // Runs after loading and before the first step, for cases that need the movie or a
        // controller in a certain state.
        std::function<void(RenderFX&)> setup = nullptr;
        int controller = 0;
    };
    // What a tap on btnOk gives with no time passing. The frames tell the labels apart: focus
    // moves the clip to 2, the press to 3 and the release to 4. "on_clicked" is left out because
    // it waits for the clip to play on and stop at 5, which takes updates.
    const std::vector<std::string> tapOk = {"btnOk.on_focus_in@2", "btnOk.onRollOver@2", "btnOk.onPress@3",
                                            "btnOk.onRelease@4", "click btnOk"};
    // Takes the first list by value, so that tapOk itself stays as it is for the other cases.
    auto with = [](std::vector<std::string> first, const std::vector<std::string>& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    // In the drag case, for example, the moves to (80, 20) and (90, 20) are both off the button:
    // onDragOut comes once, on leaving, while "moved btnOk" comes for every move. Coming back to
    // (20, 20) gives one onDragOver, and the release there still counts as a click.
    const std::vector<Case> cases = {
        {"a tap: focus, roll over, press; release; clicked once stopped",
         0,
         {{'p', 20, 20}, {'r', 20, 20}, {'U'}},
         with(tapOk, {"btnOk.on_clicked@5"})},
        {"without released and clicked labels clicked follows the release",
         0,
         {{'p', 20, 70}, {'r', 20, 70}, {'U'}},
         {"btnPlain.on_focus_in@1", "btnPlain.onRollOver@1", "btnPlain.onPress@1", "btnPlain.onRelease@1",
          "btnPlain.on_clicked@1", "click btnPlain"}},
        {"press on one, release on another: release outside, focus reset, no click",
         0,
         {{'p', 20, 20}, {'r', 120, 20}, {'U'}},
         {"btnOk.on_focus_in@2", "btnOk.onRollOver@2", "btnOk.onPress@3", "btnOk.onReleaseOutside@3",
          "btnOk.on_focus_out@3"}},
        {"dragging off and back: one drag out, one drag over",
         0,
         {{'p', 20, 20}, {'m', 80, 20}, {'m', 90, 20}, {'m', 20, 20}, {'r', 20, 20}},
         {"btnOk.on_focus_in@2", "btnOk.onRollOver@2", "btnOk.onPress@3", "btnOk.onDragOut@3", "moved btnOk",
          "moved btnOk", "btnOk.onDragOver@3", "moved btnOk", "btnOk.onRelease@4", "click btnOk"}},
        {"plain Flash: no labels, no focus events, clicked at once",
         RenderFX::INPUT_FLASH,
         {{'p', 20, 20}, {'m', 21, 20}, {'r', 21, 20}, {'U'}},
         {"btnOk.onRollOver@1", "btnOk.onPress@1", "btnOk.onRelease@1", "btnOk.on_clicked@1", "click btnOk"}},
        {"a press on another object than the focused one",
         0,
         {{'p', 20, 20}, {'r', 20, 20}, {'U'}, {'p', 120, 20}},
         with(tapOk, {"btnOk.on_clicked@5", "btnOk.on_focus_out@5", "btnB.on_focus_in@2", "btnOk.onRollOut@5",
                      "btnB.onRollOver@2", "btnB.onPress@3"})},
        {"a press elsewhere drops a clicked still pending on the old focus",
         0,
         {{'p', 20, 20}, {'r', 20, 20}, {'p', 120, 20}, {'U'}},
         with(tapOk, {"btnOk.on_focus_out@4", "btnB.on_focus_in@2", "btnOk.onRollOut@4", "btnB.onRollOver@2",
                      "btnB.onPress@3"})},
        {"a controller with a clicked pending ignores input under 0x40",
         RenderFX::INPUT_WAIT_FOR_CLICKED,
         {{'p', 20, 20}, {'r', 20, 20}, {'p', 120, 20}, {'r', 120, 20}, {'U'}},
         with(tapOk, {"btnOk.on_clicked@5"})},
        {"a disabled controller is ignored",
         0,
         {{'p', 20, 20}, {'r', 20, 20}, {'U'}},
         {},
         [](RenderFX& fx) { fx.setControllerEnabled(0, false); }},
        {"controller 4 is ignored", 0, {{'p', 20, 20}, {'r', 20, 20}, {'U'}}, {}, nullptr, 4},
        {"a tap on nothing gives nothing", 0, {{'p', 80, 80}, {'r', 80, 80}, {'U'}}, {}},
        {"0x1: a release over nothing counts as inside",
         RenderFX::INPUT_PRESS_ON_FOCUS,
         {{'p', 20, 20}, {'m', 80, 80}, {'r', 80, 80}},
         {"btnOk.on_focus_in@2", "btnOk.onRollOver@2", "btnOk.onPress@3", "btnOk.onDragOut@3", "moved btnOk",
          "btnOk.onRelease@4", "click btnOk"}},
        {"0x1: a press over nothing moves the focus away all the same",
         RenderFX::INPUT_PRESS_ON_FOCUS,
         {{'p', 20, 20}, {'r', 20, 20}, {'U'}, {'p', 80, 80}, {'r', 80, 80}},
         with(tapOk, {"btnOk.on_clicked@5", "btnOk.on_focus_out@5", "btnOk.onRollOut@5"})},
        {"behaviour 0: focus follows the pointer moving unpressed",
         0,
         {{'r', 20, 20}, {'r', 80, 80}},
         {"btnOk.on_focus_in@2", "btnOk.onRollOver@2", "btnOk.on_focus_out@2", "btnOk.onRollOut@2"}},
        {"0x8: focus moves only on a press", RenderFX::INPUT_FOCUS_ON_PRESS, {{'r', 20, 20}, {'r', 80, 80}}, {}},
        {"0x20: focus follows a drag; the release there is no click",
         RenderFX::INPUT_FOCUS_FOLLOWS_DRAG,
         {{'p', 20, 20}, {'m', 120, 20}, {'r', 120, 20}},
         {"btnOk.on_focus_in@2", "btnOk.onRollOver@2", "btnOk.onPress@3", "btnOk.on_focus_out@3",
          "btnB.on_focus_in@2", "btnOk.onRollOut@3", "btnB.onRollOver@2", "btnB.onDragOver@2", "moved btnB",
          "btnB.onRelease@4"}},
        {"hit tests start at the context object",
         0,
         {{'p', 20, 20}, {'r', 20, 20}},
         {},
         [](RenderFX& fx) { fx.setContext(fx.find("btnB")); }},
        {"0x2: hit tests start at the root movie",
         RenderFX::INPUT_HIT_FROM_ROOT,
         {{'p', 20, 20}, {'r', 20, 20}},
         tapOk,
         [](RenderFX& fx) { fx.setContext(fx.find("btnB")); }},
    };
    // Focus, behaviour bits, pending clicks and the clips' frames would carry over from one case
    // to the next, so each case gets a façade and a movie of its own.
    for (const Case& c : cases) {
        RenderFX fx;
        Recorder recorder(m_traces);
        fx.setEventListener(&recorder);
        load(fx, threeButtons());
        fx.setInputBehavior(c.behaviour);
        // Must follow the load, since some set-ups look up btnB in the movie.
        if (c.setup) c.setup(fx);
        Pointer pointer{fx, c.controller};
        for (const Step& step : c.steps) {
            switch (step.op) {
            case 'p': pointer.press(step.x, step.y); break;
            case 'm': pointer.move(step.x, step.y); break;
            case 'r': pointer.release(step.x, step.y); break;
            case 'u': frames(fx, 1); break;
            case 'U': frames(fx, 5); break;
            }
        }
        EXPECT_EQ(c.expected, takeTraces()) << c.what;
    }
}

// Pins down when a deferred "clicked" arrives: not during the release, not while the clip is still
// playing, and once only.
TEST_F(Input, ClickedArrivesInTheFirstUpdateAfterTheClipStops) {
    RenderFX fx;
    load(fx, threeButtons());
    SpriteInstance* button = clip(fx, "btnOk");
    ASSERT_NE(nullptr, button);
    Pointer{fx}.tap(20, 20);
    takeTraces();
    // The release has noted the clip as pending instead of sending "clicked" at once, because the
    // "released" frames have still to play.
    EXPECT_EQ(button, fx.getController(0)->pendingClicked.get_ptr());
    // The "released" frame plays on to the one that stops.
    int updates = 0;
    // The bound of 10 ends the loop should the clip never stop; the check of the play state below
    // then fails.
    while (button->getPlayState() == Character::PLAY && updates < 10) {
        // Checked ahead of each update, so whatever the last update traces is left for the
        // comparison after the loop.
        EXPECT_TRUE(takeTraces().empty()) << "before the clip stopped, update " << updates;
        fx.update(1.0f / 30);
        ++updates;
    }
    EXPECT_EQ(Character::STOP, button->getPlayState());
    // The event came within the very update that stopped the clip.
    EXPECT_EQ(std::vector<std::string>{"btnOk.on_clicked@5"}, takeTraces());
    EXPECT_FALSE(fx.getController(0)->pendingClicked);
    // Further updates must not send it a second time.
    frames(fx, 3);
    EXPECT_TRUE(takeTraces().empty());
}

// Compares the two ways a listener can step in. Refusing, through canHandleEvent, cancels the
// event with all that would follow from it. Handling keeps the event from the movie's handler, but
// the pointer's state still moves on.
TEST_F(Input, AListenerThatRefusesOrHandlesAnEventStopsWhatFollows) {
    struct Case {
        const char* what;
        int refuse;
        int handle;
        std::vector<std::string> expected;
        int frame;  // btnOk's frame afterwards (1-based)
        bool focused;
    };
    // With the release refused the clip stays on frame 3, as the "released" label is never played.
    // With the press handled onPress alone is missing: the release, the click and "clicked" follow
    // as usual and the clip ends on frame 5.
    const Case cases[] = {
        {"a refused release: no label, no clicked, no click", RenderFX::EVENT_RELEASE, -1,
         {"btnOk.on_focus_in@2", "btnOk.onRollOver@2", "btnOk.onPress@3"}, 3, true},
        {"a refused focus in: no focus, so no roll over and no press", RenderFX::EVENT_FOCUS_IN, -1, {}, 1, false},
        {"a handled press does not reach the movie", -1, RenderFX::EVENT_PRESS,
         {"btnOk.on_focus_in@2", "btnOk.onRollOver@2", "btnOk.onRelease@4", "click btnOk", "btnOk.on_clicked@5"}, 5,
         true},
    };
    for (const Case& c : cases) {
        RenderFX fx;
        Recorder recorder(m_traces);
        recorder.refuse = c.refuse;
        recorder.handle = c.handle;
        fx.setEventListener(&recorder);
        load(fx, threeButtons());
        Pointer{fx}.tap(20, 20);
        frames(fx, 5);
        EXPECT_EQ(c.expected, takeTraces()) << c.what;
        // getCurrentFrame counts from 0, while the table and the traces count from 1.
        EXPECT_EQ(c.frame, clip(fx, "btnOk")->getCurrentFrame() + 1) << c.what;
        const RenderFX::Controller* state = fx.getController(0);
        EXPECT_EQ(c.focused, state->focus.get_ptr() == clip(fx, "btnOk")) << c.what;
        // Whatever was refused or handled, nothing stays held once the tap is over. A refused
        // release still ends the press.
        EXPECT_FALSE(state->pressed || state->pressTarget || state->pendingClicked) << c.what;
    }
}

TEST_F(Input, APendingClipRemovedFromTheMovieIsDropped) {
    RenderFX fx;
    load(fx, threeButtons());
    // Under this bit a controller ignores input while a "clicked" is pending. A pending clip that
    // left the movie without being dropped would therefore block the controller.
    fx.setInputBehavior(RenderFX::INPUT_WAIT_FOR_CLICKED);
    Pointer pointer{fx};
    pointer.tap(20, 20);
    // A weak pointer, so that the test does not itself keep the removed clip alive.
    weak_ptr<Character> removed = clip(fx, "btnOk");
    ASSERT_TRUE(fx.getController(0)->pendingClicked);
    fx.getRoot()->getRootMovie()->removeDisplayObject(removed.get_ptr());
    // Discards the tap's own lines; from here on the removed clip must trace nothing by itself.
    takeTraces();
    frames(fx, 1);
    // One update is enough to notice that the clip has gone.
    EXPECT_FALSE(fx.getController(0)->pendingClicked);
    frames(fx, 5);
    EXPECT_TRUE(takeTraces().empty());
    // The controller takes input again; the removed clip had the focus still.
    pointer.press(120, 20);
    // The removed clip still gets its focus out and roll out, because the controller went on
    // holding it. Its frame now reads as undefined.
    EXPECT_EQ((std::vector<std::string>{"btnOk.on_focus_out@undefined", "btnB.on_focus_in@2",
                                        "btnOk.onRollOut@undefined", "btnB.onRollOver@2", "btnB.onPress@3"}),
              takeTraces());
}

TEST_F(Input, ForcingFlashBehaviourSavesTheBehaviourAndBringsItBack) {
    RenderFX fx;
    load(fx, threeButtons());
    // Two bits together, so that restoring just a part of the value would be noticed.
    const int behaviour = RenderFX::INPUT_FOCUS_ON_PRESS | RenderFX::INPUT_WAIT_FOR_CLICKED;
    fx.setInputBehavior(behaviour);
    fx.forceFlashInputBehavior(true);
    EXPECT_EQ(RenderFX::INPUT_FLASH, fx.getInputBehavior());
    // Forcing twice must not save INPUT_FLASH over the behaviour saved the first time, or the real
    // one would be lost.
    fx.forceFlashInputBehavior(true);
    fx.forceFlashInputBehavior(false);
    EXPECT_EQ(behaviour, fx.getInputBehavior());
    // A second release has nothing left to bring back and must leave the behaviour alone.
    fx.forceFlashInputBehavior(false);
    EXPECT_EQ(behaviour, fx.getInputBehavior());

    // The script function acts on the façade of the calling movie, with one argument only.
    CharacterHandle root = fx.getRootHandle();
    const ASValue on(true);
    // Both values are true, so a function that ignored the count and used the first one would
    // switch to INPUT_FLASH and fail the first case.
    const ASValue both[] = {ASValue(true), ASValue(true)};
    struct Call {
        const ASValue* args;
        int count;
        int expected;
    };
    // The order matters: the calls with a wrong count come first, while the behaviour is still
    // unchanged, and the one that takes effect comes last.
    const Call calls[] = {{both, 2, behaviour}, {nullptr, 0, behaviour}, {&on, 1, RenderFX::INPUT_FLASH}};
    for (const Call& call : calls) {
        const ASValue result = root.invokeMethod("forceFlashInputBehavior", call.args, call.count);
        // The result is undefined whether or not the call had an effect, so a script cannot tell
        // from it.
        EXPECT_TRUE(result.isUndefined());
        EXPECT_EQ(call.expected, fx.getInputBehavior()) << call.count << " arguments";
    }
    const ASValue off(false);
    root.invokeMethod("forceFlashInputBehavior", &off, 1);
    EXPECT_EQ(behaviour, fx.getInputBehavior());
}

// The load happens inside onEvent, while the tap is still being delivered. The first movie's
// player and clips go away in the middle of that delivery, which must then stop.
TEST_F(Input, AListenerLoadingAnotherMovieEndsTheDelivery) {
    RenderFX fx;
    Recorder recorder(m_traces);
    fx.setEventListener(&recorder);
    load(fx, threeButtons());
    testsupport::writeFile(pathOf("next.swf"), as2ButtonMovie({{"btnNext", labelledButton(), 100, 50}}));
    recorder.onType = RenderFX::EVENT_RELEASE;
    recorder.action = [&] { fx.load(pathOf("next.swf").c_str()); };
    // Held weakly, to see that the old player is really destroyed and not merely replaced.
    weak_ptr<Player> first = fx.getPlayer();
    Pointer{fx}.tap(20, 20);
    // The release reached the listener, which replaced the movie: nothing after it.
    EXPECT_EQ((std::vector<std::string>{"btnOk.on_focus_in@2", "btnOk.onRollOver@2", "btnOk.onPress@3"}),
              takeTraces());
    EXPECT_EQ(nullptr, first.get_ptr());
    // Disarms the action; otherwise the release of the next tap would load the movie yet again.
    recorder.onType = -1;
    // Runs the new movie's first frame, where its handlers are defined, just as the load helper
    // does.
    fx.update(0.0001f);
    takeTraces();
    // btnNext stands at (100, 50), so this point is inside it. The full sequence shows that the
    // controller carried nothing over from the interrupted tap.
    Pointer{fx}.tap(120, 70);
    frames(fx, 5);
    EXPECT_EQ((std::vector<std::string>{"btnNext.on_focus_in@2", "btnNext.onRollOver@2", "btnNext.onPress@3",
                                        "btnNext.onRelease@4", "click btnNext", "btnNext.on_clicked@5"}),
              takeTraces());
}

TEST_F(Input, HeldObjectsArePinnedAndLetGoAtUnload) {
    RenderFX fx;
    load(fx, threeButtons());
    Pointer pointer{fx};
    // The tap leaves btnOk focused and pending. The press on btnB, with no update between, moves
    // the focus and drops the pending click, which is why btnOk ends up without a pin.
    pointer.tap(20, 20);
    pointer.press(120, 20);
    // Weak pointers again: a strong one would keep the clips alive and prove nothing about the
    // controller's pins.
    weak_ptr<Character> ok = clip(fx, "btnOk");
    weak_ptr<Character> b = clip(fx, "btnB");
    const RenderFX::Controller* state = fx.getController(0);
    EXPECT_EQ(b.get_ptr(), state->focus.get_ptr());
    EXPECT_EQ(b.get_ptr(), state->pressed.get_ptr());
    // Each field of the controller that holds the object pins it once, even when several hold the
    // same one.
    EXPECT_EQ(4, b->getPinCount());  // focus, hovered, pressed, press target
    EXPECT_EQ(0, ok->getPinCount());
    // A script that drops its last reference leaves the held object alive for the
    // controller.
    fx.getRoot()->getRootMovie()->removeDisplayObject(b.get_ptr());
    // Runs a whole collection after the clip has left the movie. The controller's pins are what
    // brings it through.
    fx.getPlayer()->setAsGarbage();
    fx.getPlayer()->finishCollection();
    ASSERT_NE(nullptr, b.get_ptr());
    EXPECT_EQ(b.get_ptr(), state->focus.get_ptr());

    weak_ptr<Player> player = fx.getPlayer();
    // Unloading has to empty the controller's fields too, since a pin left behind would keep a
    // clip of a movie that is gone.
    fx.unload();
    EXPECT_EQ(nullptr, player.get_ptr());
    EXPECT_EQ(nullptr, ok.get_ptr());
    EXPECT_EQ(nullptr, b.get_ptr());
    // The controller belongs to the façade and not to the movie, so its state can still be read
    // after the unload.
    EXPECT_FALSE(state->focus || state->hovered || state->pendingClicked || state->pressed || state->pressTarget);
}

namespace {

// What the ActionScript 3 listeners heard: "type current-target phase", and where a
// listener stops the event.
struct MouseDetails {
    // hear fills this struct by position, so the order of the fields must match the list there.
    float m_localX, m_localY, m_stageX, m_stageY;
    bool m_buttonDown;
    int m_controllerId;
};
struct Heard {
    // Each line ends with the event's target as well: "mouseDown outer 0 inner" is outer hearing
    // an event aimed at inner. The phase is 0 on the way down, 1 at the target and 2 on the way
    // back up.
    std::vector<std::string> lines;
    std::vector<MouseDetails> details;
    std::string stopAt;
};
// A native listener is a plain function with nothing attached to it, so it finds the test's record
// through this pointer. It is null outside a test, and hear then does nothing.
Heard* g_heard = nullptr;

// The root clip is reported as "main" whatever its real name is. An object that is no character
// has no name to give and shows as "?".
std::string nameOf(ASObject* object, Character* main) {
    if (!object) return "null";
    if (object == main) return "main";
    return object->is(AS_CHARACTER) ? static_cast<Character*>(object)->getName().c_str() : "?";
}

class AS3Input : public Input {
protected:
    void SetUp() override {
        Input::SetUp();
        g_heard = &m_heard;
    }
    void TearDown() override {
        g_heard = nullptr;
        // The test's references to the functions are dropped before the base class clears up the
        // player they were made with.
        m_listeners.clear();
        Input::TearDown();
    }

    // A listener of the type on the object that records what it hears.
    void listen(Character* object, const char* type, bool capture) {
        // The function is also kept in m_listeners, so the test has its own reference to it until
        // TearDown.
        smart_ptr<ASFunction> listener = new ASCppFunction(object->getPlayer(), &AS3Input::hear);
        object->addEventListener(String(type), listener.get_ptr(), capture, 0, false);
        m_listeners.push_back(listener);
    }

    // Runs for every listener added through listen. Anything that is not an event, or that arrives
    // with no record set, is ignored.
    static void hear(const FunctionCall& call) {
        ASObject* object = call.arg(0).toObject();
        if (!g_heard || !object || !object->is(AS_EVENT)) return;
        ASEvent* event = static_cast<ASEvent*>(object);
        Player* player = event->getPlayer();
        Character* main = player && player->getRoot() ? player->getRoot()->getRootMovie() : nullptr;
        const std::string current = nameOf(event->getCurrentTarget(), main);
        g_heard->lines.push_back(std::string(event->getType().c_str()) + " " + current + " " +
                                 std::to_string(event->getPhase()) + " " + nameOf(event->getTarget(), main));
        // Details are taken at the target alone, so an event that many ancestors hear still gives
        // one entry.
        if (event->is(AS_MOUSE_EVENT) && event->getPhase() == ASEventPhase::TARGET) {
            const ASMouseEvent* mouse = static_cast<ASMouseEvent*>(event);
            g_heard->details.push_back({mouse->m_localX, mouse->m_localY, mouse->m_stageX, mouse->m_stageY,
                                        mouse->m_buttonDown, mouse->m_controllerId});
        }
        // Stops the event after recording it, so the line of the object that stopped it is still
        // in the log.
        if (current == g_heard->stopAt) event->stopImmediatePropagation();
    }

    Heard m_heard;
    std::vector<smart_ptr<ASFunction>> m_listeners;
};

}  // namespace

// The point (20, 80) lies off the nested clips, which start at x = 100. The event then goes to the
// root clip itself, with phase 1, instead of being lost.
TEST_F(AS3Input, ATapOnEmptySpaceTargetsTheRootClip) {
    RenderFX fx;
    load(fx, as3NestedMovie({{"outer", 100, 10}, {"inner", 0, 0}}));
    Character* main = fx.getRoot()->getRootMovie();
    for (const char* type : {"mouseDown", "mouseUp", "click"}) listen(main, type, false);
    Pointer{fx}.tap(20, 80);
    EXPECT_EQ((std::vector<std::string>{"mouseDown main 1 main", "mouseUp main 1 main", "click main 1 main"}),
              m_heard.lines);
    ASSERT_EQ(3u, m_heard.details.size());
    // The button counts as down in the event of the press and as up in that of the release.
    EXPECT_TRUE(m_heard.details[0].m_buttonDown);
    EXPECT_FALSE(m_heard.details[1].m_buttonDown);
    EXPECT_EQ(20, m_heard.details[0].m_stageX);
    EXPECT_EQ(80, m_heard.details[0].m_localY);

    // Another controller's events carry its number.
    m_heard = Heard();
    // Controller 2 is switched on before it is used, as input from a disabled controller is
    // ignored.
    fx.setControllerEnabled(2, true);
    Pointer{fx, 2}.tap(30, 80);
    ASSERT_EQ(3u, m_heard.details.size());
    // Entry 2 is the click, the last of the three events.
    EXPECT_EQ(2, m_heard.details[2].m_controllerId);
}

TEST_F(AS3Input, CaptureListenersOfTheAncestorsRunOutermostFirst) {
    struct Case {
        const char* stopAt;
        std::vector<std::string> expected;
    };
    // The first case is the full path: down through main and outer, to inner, and back up. In the
    // other two the event is stopped on the way down, so neither the target nor the way up hears
    // anything.
    const Case cases[] = {
        {"", {"mouseDown main 0 inner", "mouseDown outer 0 inner", "mouseDown inner 1 inner", "mouseDown outer 2 inner",
              "mouseDown main 2 inner"}},
        {"main", {"mouseDown main 0 inner"}},
        {"outer", {"mouseDown main 0 inner", "mouseDown outer 0 inner"}},
    };
    for (const Case& c : cases) {
        RenderFX fx;
        load(fx, as3NestedMovie({{"outer", 100, 10}, {"inner", 5, 5}}));
        Character* main = fx.getRoot()->getRootMovie();
        Character* outer = fx.findTarget("outer");
        Character* inner = fx.findTarget("inner");
        ASSERT_TRUE(outer && inner);
        // Registered inner one first, on purpose: main must still run before outer, so the order
        // comes from the nesting and not from the registration.
        listen(outer, "mouseDown", true);
        listen(main, "mouseDown", true);
        for (Character* object : {main, outer, inner}) listen(object, "mouseDown", false);
        // The reset also empties stopAt, so the case's value is set after it.
        m_heard = Heard();
        m_heard.stopAt = c.stopAt;
        Pointer{fx}.press(110, 20);
        EXPECT_EQ(c.expected, m_heard.lines) << c.stopAt;
        // An event stopped on the way down never reached its target and left no details.
        if (m_heard.details.empty()) continue;
        // The point in the target's own pixels and in the stage's.
        EXPECT_EQ(5, m_heard.details[0].m_localX);
        EXPECT_EQ(110, m_heard.details[0].m_stageX);
    }
}

TEST_F(AS3Input, TheCapturePathHasRoomForDeepNesting) {
    std::vector<Nested> chain;
    // The outermost clip is moved to x = 100 and the rest sit at its origin. All 40 lie on top of
    // each other and a press there hits the deepest one, c39.
    for (int i = 0; i < 40; ++i) chain.push_back({"c" + std::to_string(i), i == 0 ? 100 : 0, 0});
    RenderFX fx;
    load(fx, as3NestedMovie(chain));
    std::vector<std::string> expected;
    for (const Nested& clip : chain) {
        Character* object = fx.findTarget(clip.name.c_str());
        ASSERT_NE(nullptr, object) << clip.name;
        listen(object, "mouseDown", true);
        // Built in nesting order, from c0 to c39. The last line is c39 itself: its capture
        // listener is expected to run too, and with phase 0.
        expected.push_back("mouseDown " + clip.name + " 0 c39");
    }
    Pointer{fx}.press(110, 10);
    EXPECT_EQ(expected, m_heard.lines);
}

// The demo's Flash screen: its button plays "pressed" and "released" and stops, and the
// click reaches the movie's listeners.
TEST_F(AS3Input, TheDemoButtonPlaysItsLabelsAndStops) {
    using L = testsupport::FlashDemoLayout;
    RenderFX fx;
    load(fx, testsupport::flashDemoMovie(), "flash.swf");
    frames(fx, 3);
    auto* button = static_cast<SpriteInstance*>(fx.findTarget("btnOk"));
    auto* lamp = static_cast<SpriteInstance*>(fx.findTarget("lamp"));
    ASSERT_TRUE(button && lamp);
    // Frame and play state are compared as a pair, so a failure shows both. Frames count from 0
    // here, unlike the numbers in the traces.
    EXPECT_EQ(std::make_pair(0, Character::STOP), std::make_pair(button->getCurrentFrame(), button->getPlayState()));
    EXPECT_EQ(std::make_pair(0, Character::STOP), std::make_pair(lamp->getCurrentFrame(), lamp->getPlayState()));
    listen(button, "click", false);

    // The middle of the button, worked out from the layout so that the test follows the demo when
    // it is moved.
    const float x = L::kButtonX + L::kButtonWidth / 2, y = L::kButtonY + L::kButtonHeight / 2;
    Pointer pointer{fx};
    pointer.press(x, y);
    frames(fx, 2);
    EXPECT_EQ(std::make_pair(1, Character::STOP), std::make_pair(button->getCurrentFrame(), button->getPlayState()));
    pointer.release(x, y);
    // The click is heard on the release itself, before any further frame is played.
    EXPECT_EQ(std::vector<std::string>{"click btnOk 1 btnOk"}, m_heard.lines);
    EXPECT_EQ(2, button->getCurrentFrame());
    frames(fx, 4);
    // The release went to frame 2, and the clip plays on to 3 and stops there.
    EXPECT_EQ(std::make_pair(3, Character::STOP), std::make_pair(button->getCurrentFrame(), button->getPlayState()));
    EXPECT_FALSE(fx.getController(0)->pendingClicked);
    EXPECT_EQ(0, lamp->getCurrentFrame());
}

// The menu screens of one movie: registering menus, pushing, switching and popping them
// with their labels, callbacks, phases and focus, and where input events go.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/runtime/MenuFX.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/Files.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/swf/runtime/InputMovies.h"

using namespace swf;
using namespace inputtest;

namespace {

// A menu that logs its callbacks and presses as "name:what", and counts its updates.
class RecordingMenu : public MenuFX::State {
public:
    // The log is a reference shared by the menus of a test, so one vector shows the order of
    // callbacks across menus.
    RecordingMenu(const char* name, std::vector<std::string>& log) : MenuFX::State(name), m_log(log) {}
    void onRegistered() override { note("registered"); }
    void onEnter() override { note("enter"); }
    void onExit() override { note("exit"); }
    void onActivate() override { note("activate"); }
    void onDeactivate() override { note("deactivate"); }
    void updateActive(int elapsed) override { active.push_back(elapsed); }
    void updateBackground(int elapsed) override { background.push_back(elapsed); }
    void onEvent(RenderFX::Event& event) override {
        if (event.type == RenderFX::EVENT_PRESS) note(std::string("press ") + event.target->getName().c_str());
    }
    void onFSCommand(const char* command, const char*) override { note(std::string("fscommand ") + command); }

    std::vector<int> active;
    std::vector<int> background;

private:
    void note(const std::string& what) { m_log.push_back(std::string(name.c_str()) + ":" + what); }
    std::vector<std::string>& m_log;
};

// "main" with btnPlay, "options" with btnBack (whose "released" plays a frame longer than
// a menu's "hide"), "credits" with "show" and "hide" only.
Bytes menusMovie() {
    // Positions add up through the parent's index: btnPlay covers x 50 to 90 and y 0 to 40,
    // btnBack x 100 + 50 = 150 to 190 and y 50 to 90. The taps below aim at their centres, (70,
    // 20) and (170, 70).
    return as2ButtonMovie({{"main", menuClip(), 0, 0, -1, false},
                           {"btnPlay", labelledButton(), 50, 0, 0},
                           {"options", menuClip(), 100, 0, -1, false},
                           {"btnBack", slowButton(), 50, 50, 2},
                           {"credits", {{"", true}, {"show", true}, {"hide", true}}, 0, 50, -1, false}});
}

class Menus : public swftest::RuntimeFixture {
protected:
    void SetUp() override {
        swftest::RuntimeFixture::SetUp();
        testsupport::writeFile(pathOf("menus.swf"), menusMovie());
        m_fx.load(pathOf("menus.swf").c_str());
        ASSERT_NE(nullptr, m_fx.getRoot());
        // A step of 0.1 ms, far below the 33 ms of a frame. It comes before the registration, so
        // no menu counts it among its updates.
        m_fx.update(0.0001f);
        takeTraces();
        // The order here is the order of the "registered" entries in the log; "missing" has no
        // clip in the movie.
        MenuFX::State* states[] = {&m_main, &m_options, &m_credits, &m_missing};
        m_fx.registerStates(states, 4);
    }

    static void frames(MenuFX& fx, int count) {
        for (int i = 0; i < count; ++i) fx.update(1.0f / 30);
    }
    Character* object(const char* name) { return m_fx.findTarget(name); }
    // getCurrentFrame counts from 0; adding 1 gives the numbering of menuClip, where "show" is 2
    // and "hide" is 5.
    int frameOf(const char* name) { return object(name)->getCurrentFrame() + 1; }
    Character* focus() { return m_fx.getController(0)->focus.get_ptr(); }

    // Declared before the menus, which keep a reference to it, so it is destroyed after them.
    std::vector<std::string> m_log;
    MenuFX m_fx;
    RecordingMenu m_main{"main", m_log};
    RecordingMenu m_options{"options", m_log};
    RecordingMenu m_credits{"credits", m_log};
    RecordingMenu m_missing{"missing", m_log};
};

}  // namespace

TEST_F(Menus, RegisteredMenusAreHiddenAndAMissingOneIsSkipped) {
    EXPECT_EQ((std::vector<std::string>{"main:registered", "options:registered", "credits:registered"}), m_log);
    for (RecordingMenu* menu : {&m_main, &m_options, &m_credits}) {
        EXPECT_EQ(&m_fx, menu->owner);
        ASSERT_TRUE(menu->clip.isValid()) << menu->name.c_str();
        EXPECT_FALSE(menu->clip.isVisible()) << menu->name.c_str();
    }
    EXPECT_FALSE(m_missing.clip.isValid());
    EXPECT_EQ(&m_options, m_fx.getState("options"));
    EXPECT_EQ(nullptr, m_fx.getCurrentState());
    // Popping nothing does nothing.
    m_log.clear();
    m_fx.popMenu();
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(0, m_fx.getDepth());
}

TEST_F(Menus, PushPushPopAnimatesCoversAndRestoresTheFocus) {
    // With this bit a pop gives the focus back; the next test shows the reset without it.
    m_fx.setInputBehavior(MenuStack::MENU_RESTORE_FOCUS);
    m_log.clear();
    m_fx.pushMenu("main");
    EXPECT_TRUE(m_main.clip.isVisible());
    EXPECT_EQ(2, frameOf("main"));  // "show"
    EXPECT_TRUE(m_fx.getContext() == object("main"));
    EXPECT_EQ(MenuStack::State::PHASE_PUSHED, m_main.phase);
    // Gives main a focus to save, which the checks of savedFocus and of the focus after the pop
    // rely on.
    m_fx.setFocusDefault();
    EXPECT_EQ(object("btnPlay"), focus());

    m_fx.pushMenu("options");
    // The covered menu plays "focus_out" and stays in view.
    EXPECT_EQ(MenuStack::State::PHASE_COVERED, m_main.phase);
    EXPECT_EQ(3, frameOf("main"));
    EXPECT_TRUE(m_main.savedFocus == object("btnPlay"));
    EXPECT_EQ(2, m_fx.getDepth());
    EXPECT_TRUE(m_fx.getContext() == object("options"));
    frames(m_fx, 1);
    // 1/30 s is 33.3 ms and arrives as 33 whole milliseconds, as active for the top menu and as
    // background for the covered one.
    EXPECT_EQ(std::vector<int>{33}, m_options.active);
    EXPECT_EQ(std::vector<int>{33}, m_main.background);

    // A button of options was tapped: its clicked is pending when the menu pops.
    Pointer{m_fx}.tap(170, 70);
    // The pop has to come while this clicked is pending, or the hiding below would have nothing to
    // wait for.
    ASSERT_TRUE(m_fx.getController(0)->pendingClicked.get_ptr() == object("btnBack"));
    m_fx.popMenu();
    EXPECT_EQ(MenuStack::State::PHASE_HIDING, m_options.phase);
    EXPECT_EQ(5, frameOf("options"));  // "hide"
    EXPECT_EQ(MenuStack::State::PHASE_RESUMED, m_main.phase);
    EXPECT_EQ(4, frameOf("main"));  // "focus_in"
    EXPECT_EQ(object("btnPlay"), focus());
    EXPECT_TRUE(m_fx.getContext() == object("main"));
    // Being covered brings "deactivate" alone, while a popped menu gets "deactivate" and then
    // "exit". main comes back with "activate" but no second "enter", as it never left the stack.
    EXPECT_EQ((std::vector<std::string>{"main:enter", "main:activate", "main:deactivate", "options:enter",
                                        "options:activate", "options:press btnBack", "options:deactivate",
                                        "options:exit", "main:activate"}),
              m_log);

    // Hidden once its "hide" stopped, but not while the clicked waits.
    bool waited = false;
    // The cap of 10 frames ends the loop if the menu stays visible, and the checks after it then
    // fail.
    for (int i = 0; i < 10 && m_options.clip.isVisible(); ++i) {
        frames(m_fx, 1);
        // The case that matters: "hide" has stopped, which would otherwise hide the menu, yet the
        // clicked is still pending because "released" plays for three frames.
        if (m_fx.getController(0)->pendingClicked && !m_options.clip.isPlaying()) {
            EXPECT_TRUE(m_options.clip.isVisible());
            waited = true;
        }
    }
    // Without this the test could pass with the check inside the loop never reached.
    EXPECT_TRUE(waited);
    EXPECT_FALSE(m_options.clip.isVisible());
    EXPECT_FALSE(m_fx.getController(0)->pendingClicked);
    EXPECT_TRUE(m_main.clip.isVisible());
}

TEST_F(Menus, WithoutRestoringTheFocusIsResetAndAMenuWithoutFocusOutHides) {
    m_fx.pushMenu("credits");
    m_fx.setFocus(CharacterHandle(object("btnPlay")), 0);
    m_fx.pushMenu("main");
    // No "focus_out": "hide" plays, the menu goes once it stopped.
    EXPECT_EQ(MenuStack::State::PHASE_HIDING, m_credits.phase);
    // credits has three frames, so its "hide" is 3, not 5 as in the other menus.
    EXPECT_EQ(3, frameOf("credits"));
    EXPECT_EQ(nullptr, focus());
    // Three updates leave a single background entry, as the menu is out of view after the first.
    frames(m_fx, 3);
    EXPECT_FALSE(m_credits.clip.isVisible());
    // Updated below the top while in view only.
    EXPECT_EQ(std::vector<int>{33}, m_credits.background);
    m_fx.popMenu();
    EXPECT_EQ(nullptr, focus());
    EXPECT_TRUE(m_credits.clip.isVisible());
    EXPECT_EQ(2, frameOf("credits"));  // "show": it has no "focus_in"
}

TEST_F(Menus, SwitchingReplacesTheTop) {
    m_fx.pushMenu("main");
    m_fx.pushMenu("credits");
    // Cleared after both pushes, so the log holds the switch alone. main has no entry in it, since
    // it stays covered throughout.
    m_log.clear();
    m_fx.switchMenu("options");
    EXPECT_EQ(2, m_fx.getDepth());
    EXPECT_EQ(&m_options, m_fx.getCurrentState());
    EXPECT_FALSE(m_fx.isStateInStack(&m_credits));
    EXPECT_TRUE(m_fx.isStateInStack(&m_main));
    EXPECT_EQ(MenuStack::State::PHASE_HIDING, m_credits.phase);
    EXPECT_EQ((std::vector<std::string>{"credits:deactivate", "credits:exit", "options:enter", "options:activate"}),
              m_log);
    // An unknown name changes nothing.
    m_fx.pushMenu("nothing");
    EXPECT_EQ(2, m_fx.getDepth());

    m_log.clear();
    // Goes from the top down with "exit" alone: no "deactivate", and main is not activated when
    // options leaves.
    m_fx.popAll();
    EXPECT_EQ(0, m_fx.getDepth());
    EXPECT_EQ((std::vector<std::string>{"options:exit", "main:exit"}), m_log);
    EXPECT_TRUE(m_fx.getContext() == m_fx.getRoot()->getRootMovie());
}

TEST_F(Menus, InputAndCommandsGoToTheMenuThatHoldsTheObject) {
    // Hit tests from the root, so the covered menu can be touched.
    m_fx.setInputBehavior(RenderFX::INPUT_HIT_FROM_ROOT);
    m_fx.pushMenu("main");
    m_fx.pushMenu("options");
    m_log.clear();
    Pointer pointer{m_fx};
    pointer.tap(70, 20);   // btnPlay, in the covered main
    pointer.tap(170, 70);  // btnBack, in options
    // A command names no object, so it goes to the menu on top.
    m_fx.notifyFSCommand("go", "");
    EXPECT_EQ((std::vector<std::string>{"main:press btnPlay", "options:press btnBack", "options:fscommand go"}),
              m_log);
    EXPECT_EQ(&m_main, m_fx.getStateHandler(object("btnPlay")));
    EXPECT_EQ(&m_options, m_fx.getStateHandler(object("credits")));  // in no menu: the current one
}

TEST_F(Menus, UnderBit0x4CoveredMenusAreDisabledAndUnderBit0x10NoLabelsPlay) {
    // The bits combine: covering disables main's clip, and both menus stay on frame 1, where
    // "show" would be 2 and "focus_out" 3.
    m_fx.setInputBehavior(MenuStack::MENU_DISABLE_COVERED | MenuStack::MENU_NO_LABELS);
    m_fx.pushMenu("main");
    m_fx.pushMenu("options");
    EXPECT_FALSE(static_cast<SpriteInstance*>(object("main"))->getEnabledFlag());
    EXPECT_TRUE(static_cast<SpriteInstance*>(object("options"))->getEnabledFlag());
    EXPECT_EQ(1, frameOf("main"));
    EXPECT_EQ(1, frameOf("options"));
    // With no label to play, main keeps the phase its push gave it, although options now covers
    // it.
    EXPECT_EQ(MenuStack::State::PHASE_PUSHED, m_main.phase);
    m_fx.popMenu();
    EXPECT_TRUE(static_cast<SpriteInstance*>(object("main"))->getEnabledFlag());
    EXPECT_EQ(1, frameOf("main"));
    // No "hide" plays, so a single update is enough to take options out of view.
    frames(m_fx, 1);
    EXPECT_FALSE(m_options.clip.isVisible());
}

TEST_F(Menus, UnloadForgetsTheMenus) {
    m_fx.pushMenu("main");
    m_fx.unload();
    // The menu objects belong to the fixture and live on; the façade drops their names, its stack
    // and the movie.
    EXPECT_EQ(nullptr, m_fx.getState("main"));
    EXPECT_EQ(0, m_fx.getDepth());
    EXPECT_EQ(nullptr, m_fx.getRoot());
}

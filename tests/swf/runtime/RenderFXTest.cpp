// The player façade: loading and unloading a movie, what it keeps and lets go, the
// cursor's first steps, the search by path and name, and what reaches its listener.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "swf/core/Library.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderFX.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/DocumentClass.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

// The listener holds this by reference, so it must outlive the listener; the test declares it
// first for that reason.
struct Heard {
    std::vector<std::string> commands;
    std::vector<std::string> classes;
};

class RecordingListener : public RenderFX::EventListener {
public:
    explicit RecordingListener(Heard& heard) : m_heard(heard) {}
    void onFSCommand(const char* command, const char* args) override {
        // Command and arguments are joined by one space, so "hello" with "world" is kept as "hello
        // world".
        m_heard.commands.push_back(std::string(command) + " " + args);
    }
    void onClassInitialized(ASClass* cls) override { m_heard.classes.push_back(cls->getName().c_str()); }

private:
    Heard& m_heard;
};

// An ActionScript 2 movie of 200 x 100 pixels whose first frame runs the block.
std::vector<uint8_t> as2Movie(const As2Assembler& actions) {
    SwfWriter movie;
    // The rectangle is in twips, 20 to a pixel: 4000 / 20 = 200 wide and 2000 / 20 = 100 high.
    movie.setFrameRect(0, 4000, 0, 2000);
    movie.addTag(kTagDoAction, doActionBody(actions.bytes()));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

std::vector<uint8_t> emptyAs2Movie() {
    As2Assembler nothing;
    // Even a block without actions needs its end action, so the frame carries a valid script that
    // does nothing.
    nothing.end();
    return as2Movie(nothing);
}

class RenderFXTest : public swftest::RuntimeFixture {
protected:
    // Writes the movie and loads it into the façade.
    void loadInto(RenderFX& fx, const std::vector<uint8_t>& bytes, const std::string& name = "movie.swf") {
        // A name such as "dir/movie.swf" needs its directory before the file can be written; a
        // directory that exists already is left as it is.
        std::filesystem::create_directories(std::filesystem::path(pathOf(name)).parent_path());
        writeFile(pathOf(name), bytes);
        fx.load(pathOf(name).c_str());
    }

    // Both casts are unchecked, so the parent must really be a clip. The returned pointer is
    // borrowed and must not be used once the movie is unloaded.
    static SpriteInstance* clip(Character* parent, const char* name, int depth) {
        return static_cast<SpriteInstance*>(static_cast<SpriteInstance*>(parent)->add_empty_movieclip(String(name), depth));
    }

    static std::vector<std::string> names(const array<CharacterHandle>& handles) {
        std::vector<std::string> out;
        // A handle whose character has gone gives "<dead>", so it shows up as a mismatch in the
        // compared list and is not dereferenced.
        for (int i = 0; i < handles.size(); ++i)
            out.push_back(handles[i].getCharacter() ? handles[i].getCharacter()->getName().c_str() : "<dead>");
        return out;
    }
};

TEST_F(RenderFXTest, TheWorkDirectoryIsThePathUpToItsLastSeparator) {
    struct Case {
        const char* path;
        const char* workdir;
    };
    // Both kinds of slash count and the last one of either kind decides, as in "a/b\movie.swf",
    // which gives "a/b\". The separator itself is kept; a path without one gives an empty
    // directory.
    const Case cases[] = {
        {"ui/screens/movie.swf", "ui/screens/"},
        {"ui\\movie.swf", "ui\\"},
        {"a/b\\movie.swf", "a/b\\"},
        {"/movie.swf", "/"},
        {"movie.swf", ""},
    };
    for (const Case& c : cases) {
        RenderFX fx;
        fx.load(c.path);
        // The player is made even when the movie can't be read, so a null root, not a null player,
        // is the sign of a failed load.
        ASSERT_NE(nullptr, fx.getPlayer()) << c.path;
        EXPECT_STREQ(c.workdir, fx.getPlayer()->getWorkdir().c_str()) << c.path;
        EXPECT_EQ(&fx, fx.getPlayer()->getRenderFX());
        EXPECT_STREQ(c.path, fx.getPath().c_str());
        // None of these files exists: no movie, and frames and input do nothing.
        EXPECT_EQ(nullptr, fx.getRoot());
        EXPECT_FALSE(fx.getContext().isValid());
        fx.update(0.1f);
        fx.render();
        // The cursor is stored in its controller before a root is needed: with no movie loaded,
        // controller 0 still reports x = 5 and the press.
        RenderFX::Cursor cursor(5, 6, true);
        fx.updateCursor(cursor, 0);
        EXPECT_EQ(5, fx.getController(0)->cursor.x);
        EXPECT_TRUE(fx.getController(0)->cursor.pressed);
    }
}

TEST_F(RenderFXTest, ALoadedMovieHasItsRootAndIsTheContext) {
    RenderFX fx;
    loadInto(fx, emptyAs2Movie(), "dir/movie.swf");
    ASSERT_NE(nullptr, fx.getRoot());
    EXPECT_EQ(pathOf("dir/"), fx.getPlayer()->getWorkdir().c_str());
    EXPECT_EQ(200, fx.getMovieWidth());
    EXPECT_EQ(100, fx.getMovieHeight());
    // An ActionScript 2 movie's stage is its root movie.
    EXPECT_TRUE(fx.getContext() == fx.getRoot()->getRootMovie());
    EXPECT_TRUE(fx.getRootHandle() == fx.getRoot()->getRootMovie());
    // The viewport is set to twice the movie's size, so getters that answered with the movie's 200
    // x 100 would fail here.
    fx.setViewport(0, 0, 400, 200);
    EXPECT_EQ(400, fx.getViewportWidth());
    EXPECT_EQ(200, fx.getBoundHeight());
}

TEST_F(RenderFXTest, TheCursorIsStoredThenRecordedAndMappedByTheRoot) {
    RenderFX fx;
    loadInto(fx, emptyAs2Movie());
    Root* root = fx.getRoot();
    ASSERT_NE(nullptr, root);
    fx.setViewport(0, 0, 400, 200);  // the screen is twice the movie

    // The position is in screen pixels. The root keeps it unscaled as its last cursor, while the
    // mouse state is in movie pixels: 101 / 2 = 50.5 gives 50 and 51 / 2 = 25.5 gives 25.
    RenderFX::Cursor cursor(101, 51, true);
    fx.updateCursor(cursor, 2);
    EXPECT_EQ(101, fx.getController(2)->cursor.x);
    EXPECT_EQ(101, root->getLastCursorX());
    EXPECT_EQ(51, root->getLastCursorY());
    EXPECT_EQ(2, root->getActiveController());
    // The -1 can't pass for a result, so the 0 read below was written by getMouseState. It is 0
    // although the cursor was passed as pressed.
    int x = 0, y = 0, buttons = -1;
    root->getMouseState(&x, &y, &buttons);
    EXPECT_EQ(50, x);  // 50.5 truncated
    EXPECT_EQ(25, y);
    EXPECT_EQ(0, buttons);

    struct Case {
        const char* what;
        int controller;
        bool recorded;  // the root's last cursor follows
    };
    // Two ways to be held back are set up here: controller 1 is disabled, and controller 3 has a
    // click pending while the input behaviour waits for clicks. Both still reach the root's last
    // cursor but stop before the mouse state; an index outside 0 to 3 doesn't get even that far.
    fx.setControllerEnabled(1, false);
    fx.getController(3)->pendingClicked = root->getRootMovie();
    fx.setInputBehavior(RenderFX::INPUT_WAIT_FOR_CLICKED);
    const Case cases[] = {
        {"controller 4", 4, false},
        {"controller -1", -1, false},
        {"a disabled controller", 1, true},
        {"a clicked event pending under 0x40", 3, true},
    };
    for (const Case& c : cases) {
        RenderFX::Cursor other(20, 30, false);
        fx.updateCursor(other, c.controller);
        // Had the position been mapped, x would read 20 / 2 = 10; the 50 left by controller 2
        // shows that it wasn't.
        EXPECT_EQ(c.recorded ? 20 : 101, root->getLastCursorX()) << c.what;
        root->getMouseState(&x, &y, &buttons);
        EXPECT_EQ(50, x) << c.what << ": the mouse state stays";
        // Each case must start from 101. Without this the third case would leave 20 behind, and
        // the fourth would pass even if nothing had been recorded.
        root->setLastCursor(101, 51, 2);
    }
    EXPECT_EQ(nullptr, fx.getController(4));

    // With input disabled the cursor isn't even stored. Controller 0 has had no update on this
    // façade, so its x is still the initial 0 and not 7.
    fx.setInputEnabled(false);
    RenderFX::Cursor ignored(7, 7, false);
    fx.updateCursor(ignored, 0);
    EXPECT_EQ(0, fx.getController(0)->cursor.x);
}

TEST_F(RenderFXTest, FindGoesByPathThenBreadthFirstByName) {
    RenderFX fx;
    loadInto(fx, emptyAs2Movie());
    Character* root = fx.getRoot()->getRootMovie();
    // root: a (x (target, deep)), b (target), c (target, other)
    SpriteInstance* a = clip(root, "a", 1);
    SpriteInstance* x = clip(a, "x", 1);
    SpriteInstance* deep = clip(x, "target", 1);
    SpriteInstance* b = clip(root, "b", 2);
    SpriteInstance* near = clip(b, "target", 1);
    SpriteInstance* c = clip(root, "c", 3);
    SpriteInstance* later = clip(c, "target", 1);
    SpriteInstance* other = clip(c, "other", 2);

    struct Case {
        const char* path;
        Character* start;
        Character* expected;
    };
    // A plain "target" finds b's, two levels down, before the one in a.x, three levels down,
    // though a comes first in display order; a depth-first walk would return the wrong one. A
    // start character is only a preference: when nothing below it matches, the search begins again
    // at the root.
    const Case cases[] = {
        {"target", nullptr, near},    // the nearest to the root, then the first in display order
        {"c.target", nullptr, later},  // a target path from the root
        {"c/other", nullptr, other},
        {"a.target", nullptr, deep},  // the second segment anywhere below the first
        {"x.target", nullptr, deep},
        {"target", c, later},         // relative to the start first
        {"other", a, other},          // not below the start: from the root
        {"b", deep, b},
        {"a.x.nothing", nullptr, nullptr},
        {"nothing", nullptr, nullptr},
        {"", nullptr, nullptr},
        {nullptr, root, nullptr},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.expected, fx.findTarget(test.path, test.start)) << (test.path ? test.path : "null");
        // The handle version must agree with the pointer version in every case, also with a null
        // start and for a miss, where its result has to equal null.
        EXPECT_TRUE(fx.find(test.path, CharacterHandle(test.start)) == test.expected);
    }
}

TEST_F(RenderFXTest, FindCharactersFiltersInDepthFirstOrder) {
    RenderFX fx;
    loadInto(fx, emptyAs2Movie());
    Character* root = fx.getRoot()->getRootMovie();
    // The start character is itself a candidate, so it needs a name to appear as "root" in the
    // lists and to pass FIND_NAMED.
    root->setName(String("root"));
    SpriteInstance* menu = clip(root, "menu", 1);
    clip(menu, "btnPlay", 1);
    clip(menu, "btnQuit", 2);
    SpriteInstance* hidden = clip(root, "btnHidden", 2);
    // Being hidden shuts out the whole subtree: btnInsideHidden is never hidden itself, yet
    // FIND_VISIBLE drops it along with its parent. Disabling btnOff does the same under
    // FIND_ENABLED_CLIPS.
    hidden->setVisible(false);
    clip(hidden, "btnInsideHidden", 1);
    SpriteInstance* off = clip(root, "btnOff", 3);
    off->setEnabled(false);
    clip(off, "btnInsideOff", 1);
    // This clip has an empty name, which a null pattern accepts and FIND_NAMED rejects; it tells
    // the last two cases apart.
    clip(root, "", 4);
    // A drawing canvas is a display object that is no clip; its subtree is never walked
    // for clips.
    menu->getCanvas();

    struct Case {
        const char* pattern;
        int flags;
        std::vector<std::string> expected;
    };
    // Without FIND_EXACT_NAME the pattern "btn" accepts longer names such as "btnPlay"; with it
    // the whole name must be equal, so "btn" finds nothing. Flags combine as further conditions,
    // and a null pattern sets none on the name.
    const std::vector<Case> cases = {
        {"btn", RenderFX::FIND_CLIPS,
         {"btnPlay", "btnQuit", "btnHidden", "btnInsideHidden", "btnOff", "btnInsideOff"}},
        {"btn", RenderFX::FIND_CLIPS | RenderFX::FIND_VISIBLE, {"btnPlay", "btnQuit", "btnOff", "btnInsideOff"}},
        {"btn", RenderFX::FIND_ENABLED_CLIPS, {"btnPlay", "btnQuit", "btnHidden", "btnInsideHidden"}},
        {"btnQuit", RenderFX::FIND_EXACT_NAME, {"btnQuit"}},
        {"btn", RenderFX::FIND_EXACT_NAME, {}},
        {nullptr, RenderFX::FIND_CLIPS | RenderFX::FIND_VISIBLE | RenderFX::FIND_ENABLED_CLIPS,
         {"root", "menu", "btnPlay", "btnQuit", ""}},
        {nullptr, RenderFX::FIND_CLIPS | RenderFX::FIND_VISIBLE | RenderFX::FIND_NAMED,
         {"root", "menu", "btnPlay", "btnQuit", "btnOff", "btnInsideOff"}},
    };
    // One array serves all the searches, so each must replace the earlier result; appended handles
    // would break the comparison from the second case on.
    array<CharacterHandle> found;
    for (const Case& c : cases) {
        const int count = fx.findCharacters(found, fx.getRootHandle(), c.pattern, c.flags);
        EXPECT_EQ(c.expected, names(found)) << (c.pattern ? c.pattern : "null") << " " << c.flags;
        EXPECT_EQ(static_cast<int>(c.expected.size()), count);
    }
    // Without flags every display object counts, the canvas too.
    EXPECT_EQ(10, fx.findCharacters(found, fx.getRootHandle(), nullptr, 0));
    // The ten above are the nine clips, root and unnamed one included, plus the canvas. A handle
    // to no character gives an empty search, not one from the root.
    EXPECT_EQ(0, fx.findCharacters(found, CharacterHandle(), nullptr, 0));
}

TEST_F(RenderFXTest, AfterUnloadNothingOfTheOldPlayerLives) {
    RenderFX fx;
    loadInto(fx, emptyAs2Movie());
    // Weak pointers watch the objects without keeping them alive, so they turn null only if unload
    // really lets go of the last reference.
    weak_ptr<Player> player = fx.getPlayer();
    weak_ptr<Root> root = fx.getRoot();
    weak_ptr<Character> movie = fx.getRoot()->getRootMovie();
    SpriteInstance* child = clip(movie.get_ptr(), "child", 1);
    weak_ptr<Character> held = child;
    // All five references of every controller are filled, so that one forgotten by unload would be
    // caught by the second loop.
    for (int k = 0; k < RenderFX::kControllerCount; ++k) {
        RenderFX::Controller* controller = fx.getController(k);
        controller->focus = child;
        controller->hovered = child;
        controller->pendingClicked = movie.get_ptr();
        controller->pressed = child;
        controller->pressTarget = child;
    }
    Player* owned = fx.getPlayer();

    fx.unload();
    EXPECT_EQ(nullptr, fx.getRoot());
    EXPECT_EQ(nullptr, fx.getPlayer());
    EXPECT_FALSE(fx.getContext().isValid());
    EXPECT_STREQ("", fx.getPath().c_str());
    EXPECT_EQ(nullptr, player.get_ptr());
    EXPECT_EQ(nullptr, root.get_ptr());
    EXPECT_EQ(nullptr, movie.get_ptr());
    EXPECT_EQ(nullptr, held.get_ptr());
    // The controllers belong to the façade and outlive the player: they can still be fetched after
    // unload, but must refer to nothing.
    for (int k = 0; k < RenderFX::kControllerCount; ++k) {
        RenderFX::Controller* controller = fx.getController(k);
        EXPECT_FALSE(controller->focus || controller->hovered || controller->pendingClicked || controller->pressed ||
                     controller->pressTarget);
    }
    (void)owned;

    // A player a caller still holds forgets the façade.
    loadInto(fx, emptyAs2Movie());
    // This strong reference keeps the player alive through unload, so its link back to the façade
    // can be read afterwards. A link left in place would dangle once the façade is destroyed.
    smart_ptr<Player> kept = fx.getPlayer();
    fx.unload();
    EXPECT_EQ(nullptr, kept->getRenderFX());
}

TEST_F(RenderFXTest, FSCommandsAndClassInitialisationsReachTheListener) {
    Heard heard;
    // The façade is given a plain pointer to the listener. As fx is declared after it, fx is
    // destroyed first and never outlives its listener.
    RecordingListener listener(heard);
    RenderFX fx;
    fx.setEventListener(&listener);

    As2Assembler actions;
    // The text after "FSCommand:" becomes the command and the target string its arguments, so no
    // page is opened.
    actions.getUrl("FSCommand:hello", "world");
    actions.end();
    loadInto(fx, as2Movie(actions));
    fx.update(0.0001f);
    EXPECT_EQ(std::vector<std::string>{"hello world"}, heard.commands);

    SwfWriter movie;
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDoAbc, doAbcBody(1, "main", swftest::documentClassBlock()));
    // Binding a class to symbol 0 makes it the document class, which is created with the movie;
    // that brings about the initialisation of Main.
    movie.addTag(kTagSymbolClass, symbolClassBody({{0, "Main"}}));
    movie.addShowFrame();
    movie.addEnd();
    // The listener stays registered across a second load on the same façade; it isn't set again.
    loadInto(fx, movie.fws(), "as3.swf");
    fx.update(0.0001f);
    ASSERT_FALSE(heard.classes.empty());
    // Other classes may be reported before it, so only the last one is checked.
    EXPECT_EQ("Main", heard.classes.back());

    // Without a listener the notices are dropped.
    fx.setEventListener(nullptr);
    fx.notifyFSCommand("dropped", "");
    EXPECT_EQ(1u, heard.commands.size());
}

// A listener that loads another movie from inside the frame that told it.
class ReloadingListener : public RenderFX::EventListener {
public:
    ReloadingListener(RenderFX& fx, std::string path) : m_fx(fx), m_path(std::move(path)) {}
    void onFSCommand(const char*, const char*) override {
        ++calls;
        // This replaces the player while its own frame is still on the call stack, so that player
        // must stay alive until the frame has returned.
        m_fx.load(m_path.c_str());
    }
    int calls = 0;

private:
    RenderFX& m_fx;
    std::string m_path;
};

TEST_F(RenderFXTest, ALoadFromInsideAFrameFreesNothingUnderIt) {
    RenderFX fx;
    ReloadingListener listener(fx, pathOf("second.swf"));
    fx.setEventListener(&listener);
    // The file must exist before the update, since the listener loads it in the middle of the
    // frame. It has no script and sends no command, so the reload happens once.
    writeFile(pathOf("second.swf"), emptyAs2Movie());
    As2Assembler actions;
    actions.getUrl("FSCommand:next", "");
    actions.end();
    loadInto(fx, as2Movie(actions));
    weak_ptr<Player> first = fx.getPlayer();
    fx.update(0.0001f);
    EXPECT_EQ(1, listener.calls);
    // The old player was kept for the rest of its frame but no longer: by the time update returns,
    // nothing holds it.
    EXPECT_EQ(nullptr, first.get_ptr());
    ASSERT_NE(nullptr, fx.getRoot());
    EXPECT_STREQ(pathOf("second.swf").c_str(), fx.getPath().c_str());
    fx.update(0.1f);
    fx.render();
}

}  // namespace

namespace {

// A listener that ends the façade from inside the frame that told it.
class EndingListener : public RenderFX::EventListener {
public:
    // The listener takes over the façade: it deletes it on the first command, so the façade must
    // come from new.
    explicit EndingListener(RenderFX* fx) : m_fx(fx) {}
    void onFSCommand(const char*, const char*) override {
        delete m_fx;
        // The null records that the façade is gone, and would make a second command's delete
        // harmless.
        m_fx = nullptr;
    }
    bool ended() const { return !m_fx; }

private:
    RenderFX* m_fx;
};

TEST_F(RenderFXTest, AFacadeEndedInsideItsOwnUpdateIsNotTouchedAfterTheAdvance) {
    auto* fx = new RenderFX;
    EndingListener listener(fx);
    fx->setEventListener(&listener);
    As2Assembler actions;
    actions.getUrl("FSCommand:end", "");
    actions.end();
    loadInto(*fx, as2Movie(actions));
    // Taken before the update, because fx can't be asked for anything afterwards.
    weak_ptr<Player> player = fx->getPlayer();
    // The command arrives during this call and deletes fx, so update has to return without
    // touching its own members. From here on the pointer dangles, and the checks use the listener
    // and the weak pointer.
    fx->update(0.0001f);
    EXPECT_TRUE(listener.ended());
    EXPECT_EQ(nullptr, player.get_ptr());
}

}  // namespace

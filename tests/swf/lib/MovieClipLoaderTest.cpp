// MovieClipLoader in a test-written movie with a child movie in the host's folder: the
// events of a load (at once and at the next advance), a missing file, a loader that
// waits for its first listener, a listener that loads again from its handler (served an
// advance later), the loader leaving the root's list once it has nothing to do, and the
// loads one advance may start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASMovieClipLoader.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ActionCodes.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/support/swf/ScriptLines.h"
#include "tests/swf/lib/NativeCalls.h"

using namespace swf;
using namespace testsupport;
using namespace swftest::script;

namespace {

constexpr float kFrame = 1.0f / 24.0f;


// A movie of one frame: a clip at each of depths 1 to 3 ("mc", "mc2", "mc3"), frame 1
// runs the script and stops.
std::vector<uint8_t> movieBytes(const std::vector<uint8_t>& script) {
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    const char* names[] = {"mc", "mc2", "mc3"};
    for (int i = 0; i < 3; ++i) movie.addTag(kTagPlaceObject2, placeNamedBody(i + 1, 1, names[i]));
    std::vector<uint8_t> actions(script.begin(), script.end() - 1);  // before its end
    actions.push_back(swf::ACTION_STOP);
    actions.push_back(swf::ACTION_END);
    movie.addTag(kTagDoAction, doActionBody(actions));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// The movie the loads place: one frame with a background colour.
std::vector<uint8_t> childBytes() {
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagSetBackgroundColor, backgroundColorBody(1, 2, 3));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class MovieClipLoaders : public swftest::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        player()->setWorkdir((m_host.directory() + "/").c_str());
        m_child = childBytes();
        writeFile(pathOf("child.swf"), m_child);
    }
    // Whether the clip at the depth is one of the child movie.
    bool placed(int depth) {
        Character* found = static_cast<SpriteInstance*>(rootMovie())->getDisplayList().getCharacterAtDepth(depth);
        if (!found || !found->is(AS_SPRITE)) return false;
        MovieDefinitionSub* def = static_cast<SpriteInstance*>(found)->getDefinition();
        return def && def->is(AS_MOVIE_DEF) && def != rootMovie()->getMovieDefinition();
    }
    bool inRootList(ASObject* object) {
        for (int i = 0; i < m_root->getListener().size(); ++i)
            if (m_root->getListener()[i] == object) return true;
        return false;
    }

    std::vector<uint8_t> m_child;
};

}  // namespace

TEST_F(MovieClipLoaders, ALoadIsStartedAtOnceAndPlacedAtTheNextAdvance) {
    const As2Expr loader = var("loader");
    const As2Expr listener = var("l");
    // The first complete loads again, once: its handler becomes a plain tracer.
    auto loadAgain = [](As2Assembler& body) {
        as2SetMember(body, var("l"), "onLoadComplete", tracer("complete", {"t", "a", "b"}));
        as2Trace(body, call(var("loader"), "loadClip", {str("child.swf"), var("mc3")}));
    };
    std::vector<std::string> expected;
    const std::vector<uint8_t> script = scriptOf(
        {
            {all({setVar("l", as2Object({})), setMember(listener, "onLoadStart", tracer("start", {"t"})),
                  setMember(listener, "onLoadError", tracer("error", {"t", "code"})),
                  setMember(listener, "onLoadInit", tracer("init", {"t"})),
                  setMember(listener, "onLoadProgress", tracer("progress", {"t", "a", "b"})),
                  setMember(listener, "onLoadComplete", tracer("complete", {"t", "a", "b"}, loadAgain)),
                  setVar("loader", as2New("MovieClipLoader", {}))}),
             call(loader, "addListener", {listener}), "true"},
            {nothing(), call(loader, "addListener", {listener}), "true"},
            {nothing(), call(loader, "addListener"), "false"},
            {nothing(), call(loader, "loadClip", {str("child.swf"), var("mc")}), "start undefined\ntrue"},
            {nothing(), call(loader, "loadClip", {str("missing.swf"), var("mc2")}),
             "error undefined URLNotFound\nfalse"},
            {nothing(), call(loader, "loadClip", {str("child.swf")}), "false"},
            {nothing(), call(loader, "removeListener", {as2Object({})}), "true"},
            {nothing(), call(loader, "getProgress", {num(42)}), "null"},
            {nothing(), member(call(loader, "getProgress", {var("mc")}), "bytesTotal"), "0"},
            {nothing(), call(loader, "unloadClip"), "false"},
            // A loader without listeners keeps its load.
            {setVar("quiet", as2New("MovieClipLoader", {})), call(var("quiet"), "loadClip", {str("child.swf"), var("mc2")}),
             "true"},
        },
        &expected);
    ASSERT_NE(nullptr, loadRoot(movieBytes(script)));
    m_root->setCollectorInterval(0);
    m_root->advance(kFrame, false);
    EXPECT_EQ(expected, takeTraces());
    EXPECT_FALSE(placed(1));

    // The next advance places the movie: init before the clip was placed, then the byte
    // counts of the file; the complete handler's load waits for the advance after.
    const std::string n = std::to_string(m_child.size());
    m_root->advance(kFrame, false);
    EXPECT_EQ((std::vector<std::string>{"init null", "progress null " + n + " " + n, "complete null " + n + " " + n,
                                        "start undefined", "true"}),
              takeTraces());
    EXPECT_TRUE(placed(1));
    EXPECT_FALSE(placed(3));
    m_root->advance(kFrame, false);
    EXPECT_EQ((std::vector<std::string>{"init null", "progress null " + n + " " + n, "complete null " + n + " " + n}),
              takeTraces());
    EXPECT_TRUE(placed(3));
    EXPECT_FALSE(placed(2));

    // With nothing queued the loader leaves the root's list at its next advance.
    ASObject* first = swftest::get(rootMovie(), "loader").toObject();
    ASSERT_TRUE(first && first->is(AS_MCLOADER));
    EXPECT_TRUE(inRootList(first));
    m_root->advance(kFrame, false);
    EXPECT_FALSE(inRootList(first));
    EXPECT_TRUE(takeTraces().empty());

    // The quiet loader's load waited for a listener.
    ASObject* quiet = swftest::get(rootMovie(), "quiet").toObject();
    ASSERT_TRUE(quiet && quiet->is(AS_MCLOADER));
    EXPECT_EQ(1, static_cast<ASMovieClipLoader*>(quiet)->getQueuedCount());
    EXPECT_FALSE(placed(2));
    ASValue listenerValue = swftest::get(rootMovie(), "l");
    swftest::callMember(player(), ASValue(quiet), "addListener", {listenerValue});
    m_root->advance(kFrame, false);
    EXPECT_TRUE(placed(2));
    EXPECT_EQ(3u, takeTraces().size());
}

TEST_F(MovieClipLoaders, LoadsPastThoseOneAdvanceMayStartAreRefused) {
    // t = 0; for (i = 0; i < 33; i++) if (loader.loadClip("child.swf", none)) t++;
    // (into no clip: the loads are read and never placed)
    const As2Statement loads = [](As2Assembler& code) {
        as2SetVar(code, "t", num(0));
        as2SetVar(code, "i", num(0));
        code.label("next");
        var("i")(code);
        num(33)(code);
        code.op(swf::ACTION_LESS2).op(swf::ACTION_NOT).branchIf("done");
        call(var("loader"), "loadClip", {str("child.swf"), var("none")})(code);
        code.op(swf::ACTION_NOT).branchIf("counted");
        as2SetVar(code, "t", as2Add(var("t"), num(1)));
        code.label("counted");
        as2SetVar(code, "i", as2Add(var("i"), num(1)));
        code.jump("next");
        code.label("done");
    };
    std::vector<std::string> expected;
    const std::vector<uint8_t> script =
        scriptOf({{all({setVar("loader", as2New("MovieClipLoader", {})), loads}), var("t"), "32"},
                  {run(call(var("mc2"), "loadMovie", {str("child.swf")})), str("after"), "after"}},
                 &expected);
    ASSERT_NE(nullptr, loadRoot(movieBytes(script)));
    m_root->advance(kFrame, false);
    EXPECT_EQ(expected, takeTraces());
    EXPECT_FALSE(placed(2));
    EXPECT_EQ(1, countLogged("32 movie loads started in one advance; the load of '" + pathOf("child.swf") +
                             "' is refused"));
    // The next advance may start loads again.
    m_root->advance(kFrame, false);
    rootMovie()->getEnvironment()->loadFile("child.swf", swftest::get(rootMovie(), "mc3"));
    EXPECT_TRUE(placed(3));
}

namespace {

// The only reference to a loader, which its listener drops.
smart_ptr<ASMovieClipLoader>& heldLoader() {
    static smart_ptr<ASMovieClipLoader> s_loader;
    return s_loader;
}

void dropTheLoader(const FunctionCall& call) {
    heldLoader() = nullptr;
    swftest::set(call.thisPtr, "dropped", ASValue(true));
}

}  // namespace

TEST_F(MovieClipLoaders, AListenerThatDropsTheLoaderFreesNothingInUse) {
    ASSERT_NE(nullptr, loadRoot(movieBytes(scriptOf({}, nullptr))));
    // A loader of no player lives by the one reference; its listener drops it while the
    // loader sends the load's events.
    heldLoader() = new ASMovieClipLoader(nullptr);
    smart_ptr<ASObject> listener = new ASObject(player());
    swftest::set(listener.get_ptr(), "onLoadInit", swftest::native(&dropTheLoader, player()));
    ASMovieClipLoader* loader = heldLoader().get_ptr();
    loader->getListeners().add(listener.get_ptr());
    {
        ASEnvironment env(player(), 16);
        env.setTarget(rootMovie());
        env.push(swftest::get(rootMovie(), "mc"));
        env.push(ASValue("child.swf"));
        ASValue result;
        const ASValue self(loader);
        ASMovieClipLoader::loadClip(FunctionCall(&result, loader, &self, &env, 2, env.getTopIndex()));
        EXPECT_TRUE(result.toBool());
    }
    weak_ptr<ASMovieClipLoader> watch(loader);
    loader->advance(kFrame);
    EXPECT_TRUE(swftest::get(listener.get_ptr(), "dropped").toBool());
    EXPECT_EQ(nullptr, watch.get_ptr());
    EXPECT_TRUE(placed(1));
}

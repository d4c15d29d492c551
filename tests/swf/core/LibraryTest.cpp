// The library's start and end, the host interface and the loading of files into targets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Platform.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/vm/EventId.h"
#include "swf/vm/FileType.h"
#include "swf/vm/FullUrl.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Library.h"
#include "swf/core/LibraryServices.h"
#include "swf/core/Log.h"
#include "swf/runtime/Player.h"
#include "swf/core/PlayerContext.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/StandardMember.h"
#include "swf/core/MovieDefinition.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/Files.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/swf/JpegCodec.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/support/swf/RecordingRenderHandler.h"

using namespace swf;

namespace {

// What the library's start and end did, in order.
std::vector<std::string> g_events;

// Looks up one known entry in the standard member table and one in the builtin method table. True
// needs both, so a false result means at least one lookup failed, not that both tables are empty.
bool tablesBuilt() { return getStandardMemberID(StringI("_x")) == M_X && get_builtin(BUILTIN_OBJECT_METHOD, StringI("addProperty"), nullptr); }

class RecordingRenderer : public testsupport::RecordingRenderHandler {
public:
    // The tests don't delete the renderer, so this event shows that finalize releases it.
    ~RecordingRenderer() override { g_events.push_back("renderer destroyed"); }
    // Records the state of the tables at the moment of opening, since the order of start-up steps
    // can't be seen once initialize has returned. The renderer is opened before the tables are
    // filled.
    void open() override { g_events.push_back(std::string("renderer opened, tables ") + (tablesBuilt() ? "built" : "empty")); }
};

// Stand-ins for the providers of the subsystems above the core: the core only keeps and
// hands back their pointers.
int g_glyphStorage;
int g_bitmapGlyphStorage;
// Addresses of two separate ints, so mixing up the providers would show in a comparison. They may
// be compared and passed on, but a call through either would be undefined behaviour.
GlyphProvider* const g_glyphs = reinterpret_cast<GlyphProvider*>(&g_glyphStorage);
BitmapGlyphProvider* const g_bitmapGlyphs = reinterpret_cast<BitmapGlyphProvider*>(&g_bitmapGlyphStorage);

// The lambdas capture nothing and report through g_events, so the hooks leave their trace in the
// order the library runs them. Some also note what already exists at that moment, which turns a
// plain list of calls into a check of the dependencies between steps.
LibraryServices recordingServices() {
    LibraryServices services;
    services.createRenderHandler = [](const InitializationParameters&) -> RenderHandler* {
        // The host pointer must be stored before this factory runs, so that a renderer can reach
        // the host while it is being built.
        g_events.push_back(std::string("renderer created, host ") + (getHostInterface() ? "stored" : "missing"));
        return new RecordingRenderer();
    };
    services.createGlyphProvider = [](int width, int height, float) -> GlyphProvider* {
        g_events.push_back("glyphs " + std::to_string(width) + "x" + std::to_string(height) + ", tables " +
                           (tablesBuilt() ? "built" : "empty"));
        return g_glyphs;
    };
    services.destroyGlyphProvider = [](GlyphProvider*) { g_events.push_back("glyphs destroyed"); };
    services.createBitmapGlyphProvider = [](int width, int height) -> BitmapGlyphProvider* {
        g_events.push_back("bitmap glyphs " + std::to_string(width) + "x" + std::to_string(height));
        return g_bitmapGlyphs;
    };
    services.destroyBitmapGlyphProvider = [](BitmapGlyphProvider*) { g_events.push_back("bitmap glyphs destroyed"); };
    // Runs last in finalize, after the tables have been emptied, and runs even when nothing was
    // initialized.
    services.clearDisasm = [] { g_events.push_back(std::string("disasm cleared, tables ") + (tablesBuilt() ? "built" : "empty")); };
    return services;
}

// A host that provides only what it must.
class MinimalHost : public HostInterface {
public:
    void removeTexture(const char*) override {}
    void removeTexture(TextureHandle) override {}
};

class LibraryLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // The event list is global and outlives a test, so leftovers from the previous one are
        // dropped before the services are installed.
        g_events.clear();
        setLibraryServices(recordingServices());
    }
    void TearDown() override {
        // Must come before the services are reset, because finalize calls the destroy hooks
        // through them. Tests that have already finalized come through here again, so a second
        // call has to be harmless.
        finalize();
        setLibraryServices(LibraryServices());
    }
};

}  // namespace

TEST_F(LibraryLifecycle, StartAndEndRunInTheirOrder) {
    testsupport::SwfTestHost host;
    InitializationParameters params;
    params.m_hostInterface = &host;
    // These sizes must arrive unchanged at the glyph factory. The bitmap glyph sizes are not set,
    // which is why that factory reports 0x0.
    params.m_glyphTextureWidth = 1024;
    params.m_glyphTextureHeight = 1024;
    initialize(params);
    EXPECT_EQ((std::vector<std::string>{"renderer created, host stored", "renderer opened, tables empty",
                                        "glyphs 1024x1024, tables built", "bitmap glyphs 0x0"}),
              g_events);
    ASSERT_NE(nullptr, getDefaultContext());
    EXPECT_EQ(g_glyphs, getDefaultContext()->getGlyphProvider());
    EXPECT_NE(nullptr, getRenderHandler());
    EXPECT_STREQ("UNKNOWN", getSwfVersion());

    // Drops the start-up events so that the next comparison holds just what finalize did.
    g_events.clear();
    EventId(EventId::LOAD).get_function_name();
    // Fills the tag loader registry, so that the failed lookup at the end of the test shows
    // finalize emptied it and not that it was never filled.
    ensureLoadersRegistered();
    finalize();
    // Both glyph providers go before the renderer, the reverse of the order in which they were
    // made, so the renderer still exists while they are being destroyed.
    EXPECT_EQ((std::vector<std::string>{"glyphs destroyed", "bitmap glyphs destroyed", "renderer destroyed",
                                        "disasm cleared, tables empty"}),
              g_events);
    EXPECT_EQ(nullptr, getDefaultContext());
    EXPECT_EQ(nullptr, getRenderHandler());
    EXPECT_EQ(&host, getHostInterface());  // kept after finalize
    EXPECT_FALSE(tablesBuilt());
    TagLoader loader = nullptr;
    EXPECT_FALSE(getTagLoader(0, &loader));
}

TEST_F(LibraryLifecycle, ASecondInitializeKeepsTheFirstHostAndContext) {
    testsupport::SwfTestHost first;
    testsupport::SwfTestHost second;
    InitializationParameters params;
    params.m_hostInterface = &first;
    initialize(params);
    PlayerContext* context = getDefaultContext();
    RenderHandler* renderer = getRenderHandler();
    params.m_hostInterface = &second;
    // The second call has a different host but changes nothing. The equal pointers below show that
    // context and renderer were kept rather than rebuilt.
    initialize(params);
    EXPECT_EQ(&first, getHostInterface());
    EXPECT_EQ(context, getDefaultContext());
    EXPECT_EQ(renderer, getRenderHandler());

    // A later initialize after finalize starts afresh.
    finalize();
    // params still points to second, so the host pointer that survived finalize is now replaced.
    initialize(params);
    EXPECT_EQ(&second, getHostInterface());
    EXPECT_NE(nullptr, getDefaultContext());
}

TEST_F(LibraryLifecycle, FinalizeWithoutInitializeIsSafe) {
    finalize();
    // No provider or renderer was created, so their destroy events are absent; clearing the
    // disassembler state depends on no object.
    EXPECT_EQ((std::vector<std::string>{"disasm cleared, tables empty"}), g_events);
    EXPECT_EQ(nullptr, getDefaultContext());
}

TEST_F(LibraryLifecycle, PlayersJoinAndLeaveTheirContext) {
    testsupport::SwfTestHost host;
    InitializationParameters params;
    params.m_hostInterface = &host;
    initialize(params);
    PlayerContext* context = getDefaultContext();
    {
        // Without an argument the player joins the default context, just as the second one does by
        // naming it.
        smart_ptr<Player> one = new Player();
        smart_ptr<Player> two = new Player(context);
        ASSERT_EQ(2, context->getPlayers().size());
        EXPECT_EQ(one.get_ptr(), context->getPlayers()[0]);
        EXPECT_EQ(context, one->getContext());
        // Drops the last reference, so the player is destroyed and takes itself off the list. The
        // list closes the gap: two moves from index 1 to 0.
        one = nullptr;
        ASSERT_EQ(1, context->getPlayers().size());
        EXPECT_EQ(two.get_ptr(), context->getPlayers()[0]);
        // A player that outlives its context forgets it instead of touching freed memory.
        finalize();
        // two is still alive here and is destroyed at the end of the block, after its context.
        // Without the cleared pointer, its destructor would have a dead context to leave.
        EXPECT_EQ(nullptr, two->getContext());
    }
}

TEST(HostInterfaceDefaults, AHostOfOnlyTheRequiredSlotsOffersNothing) {
    MinimalHost host;
    FontDescriptor font;
    font.m_name = "Arial";
    FontInfos infos;
    EXPECT_FALSE(host.getFont(font, infos));
    TextureInfos textureInfos;
    EXPECT_EQ(nullptr, host.getTexture("a.png", textureInfos));
    Size size;
    EXPECT_EQ(nullptr, host.getTexture("a.png", size));
    EXPECT_EQ(nullptr, host.getTexture(static_cast<void*>(&size)));
    // The default getFile hands back the requested path unchanged, while the font and texture
    // lookups above answer with false or null.
    EXPECT_STREQ("ui/menu.swf", host.getFile("ui/menu.swf", "rb").c_str());

    InitializationParameters params;
    params.m_hostInterface = &host;
    // This test runs outside the fixture, so it has no recording services and must call finalize
    // itself.
    initialize(params);
    logError("nobody hears this\n");  // the default output is silent
    finalize();
}

TEST(SwfTestHostTextures, ServedFromFilesWithReferenceCounts) {
    testsupport::SwfTestHost host;
    host.addTexture("button.ppm", 64, 32);
    TextureInfos infos;
    TextureHandle first = host.getTexture("button.ppm", infos);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(64, infos.m_width);
    EXPECT_EQ(32, infos.m_internalHeight);
    // Asking again for the same name returns the cached handle and adds a reference. Each
    // removeTexture gives one back, and the cache entry goes when the count reaches 0.
    TextureHandle second = host.getTexture("button.ppm", infos);
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, host.callerReferences(first));
    host.removeTexture(first);
    EXPECT_EQ(1, host.cachedTextures());
    host.removeTexture(second);
    EXPECT_EQ(0, host.cachedTextures());
    EXPECT_EQ(nullptr, host.getTexture("missing.ppm", infos));
}

TEST_F(LibraryLifecycle, LoadFileUnloadsAndReplacesTheTarget) {
    testsupport::SwfTestHost host;
    InitializationParameters params;
    params.m_hostInterface = &host;
    initialize(params);
    smart_ptr<Player> player = new Player();
    player->setWorkdir("ui/");
    smart_ptr<swftest::TestClip> parent = new swftest::TestClip(player, nullptr);
    smart_ptr<swftest::TestClip> clip = new swftest::TestClip(player, parent);
    // Makes the clip a member of the environment's target, so that the plain string "clip" can be
    // resolved to it below.
    swftest::set(parent, "clip", ASValue(clip.get_ptr()));
    ASEnvironment env(player, 1000);
    env.setTarget(parent);

    // An empty URL means unload. The clip has a parent, so the parent is asked to remove it.
    EXPECT_EQ(nullptr, env.loadFile("", ASValue("clip")));
    ASSERT_EQ(1u, parent->removed.size());
    EXPECT_EQ(clip.get_ptr(), parent->removed[0]);
    // This clip has no parent that could remove it, so its content is cleared instead.
    EXPECT_EQ(nullptr, env.loadFile("", ASValue(parent.get_ptr())));
    EXPECT_EQ(1, parent->cleared);
    EXPECT_EQ(nullptr, env.loadFile("", ASValue(new ASObject(player))));  // not a display object

    host.clearLines();
    // The path climbs out of the resource package, so it is refused with one logged line and the
    // clip is not replaced.
    EXPECT_EQ(nullptr, env.loadFile("../../../etc/passwd", ASValue("clip")));
    ASSERT_EQ(1u, host.lines().size());
    EXPECT_NE(std::string::npos, host.lines()[0].text.find("outside the resource package"));
    host.clearLines();
    // A clip without a parent has no place in a display list for an image to take over, so the
    // load ends with this message.
    EXPECT_EQ(nullptr, env.loadFile("picture.png", ASValue(parent.get_ptr())));
    EXPECT_EQ(std::vector<std::string>{"character can't replace _root\n"}, host.texts());

    // A movie, a JPEG image and a host texture each take the place of a clip at depth 3.
    testsupport::SwfWriter movie;
    movie.addShowFrame();
    movie.addEnd();
    testsupport::writeFile(host.directory() + "/game.swf", movie.fws());
    testsupport::writeFile(host.directory() + "/photo.jpg",
                           testsupport::encodeJpeg(testsupport::testPattern(6, 4), 90));
    host.addTexture("icon.png", 12, 10);
    // Bare file names are looked up under the working directory, so it moves from ui/ to the
    // folder where the test files were just written.
    player->setWorkdir((host.directory() + "/").c_str());
    smart_ptr<SpriteInstance> stage = new SpriteInstance(player, nullptr, nullptr, -1);
    // A successful load puts a new character in the clip's place, so each case needs a fresh clip.
    // The name and depth 3 are fixed so that the checks can tell what the replacement inherits.
    auto placeClip = [&]() {
        smart_ptr<SpriteInstance> target = new SpriteInstance(player, stage.get_ptr(), stage.get_ptr(), 0);
        target->setName("target");
        stage->getDisplayList().addDisplayObject(target.get_ptr(), 3, true, nullptr, nullptr, nullptr, 0, 0);
        return target;
    };
    // The cast is valid because this fixture's createRenderHandler returns a RecordingRenderer.
    auto* renderer = static_cast<RecordingRenderer*>(getRenderHandler());

    smart_ptr<SpriteInstance> target = placeClip();
    Character* loaded = env.loadFile("game.swf", ASValue(target.get_ptr()));
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->is(AS_SPRITE));
    ASSERT_NE(nullptr, loaded->getMovieDefinition());
    EXPECT_TRUE(loaded->getMovieDefinition()->is(AS_MOVIE_DEF));
    // The replacement takes over the depth, name and parent of the old clip, so scripts can still
    // find it under the same path.
    EXPECT_EQ(loaded, stage->getDisplayList().getCharacterAtDepth(3));
    EXPECT_STREQ("target", loaded->getName().c_str());
    EXPECT_EQ(stage.get_ptr(), loaded->getParent());

    target = placeClip();
    // Removes calls from earlier steps, leaving just those caused by this load.
    renderer->calls.clear();
    Character* image = env.loadFile("photo.jpg", ASValue(target.get_ptr()));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(image, stage->getDisplayList().getCharacterAtDepth(3));
    ASSERT_NE(nullptr, image->getCharacterDef());
    EXPECT_TRUE(image->getCharacterDef()->is(AS_BITMAP_DEF));
    // The JPEG is decoded and handed over as RGB pixels in the 6x4 size of the test pattern.
    EXPECT_EQ(std::vector<std::string>{"createBitmap 2 6x4 RGB"}, renderer->calls);

    target = placeClip();
    renderer->calls.clear();
    Character* texture = env.loadFile("icon.png", ASValue(target.get_ptr()));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, stage->getDisplayList().getCharacterAtDepth(3));
    EXPECT_STREQ("target", texture->getName().c_str());
    // A host texture takes another route from a decoded image: its parameters are set on a bitmap,
    // and no pixel format is recorded.
    EXPECT_EQ((std::vector<std::string>{"bitmapParams", "createBitmap 0 12x10 "}), renderer->calls);
    Rect bound;
    texture->getCharacterDef()->getBound(&bound);
    EXPECT_FLOAT_EQ(12, bound.m_x_max);

    // What cannot be read leaves the target where it is.
    target = placeClip();
    host.clearLines();
    // The three extensions take the movie, JPEG and host texture routes, so each route is shown to
    // fail without touching the target.
    EXPECT_EQ(nullptr, env.loadFile("missing.swf", ASValue(target.get_ptr())));
    EXPECT_EQ(nullptr, env.loadFile("missing.jpg", ASValue(target.get_ptr())));
    EXPECT_EQ(nullptr, env.loadFile("missing.png", ASValue(target.get_ptr())));
    EXPECT_EQ(target.get_ptr(), stage->getDisplayList().getCharacterAtDepth(3));

    stage = nullptr;
    target = nullptr;
    player = nullptr;
}

// The Loader of an ActionScript 3 movie: a movie beside the root movie is the content at
// once and completes on the next advance; a picture becomes a Bitmap on the next advance;
// ".xml" starts nothing; a second load replaces the first; a loader that died gets no
// call; a movie that loads itself stops after a bounded depth, and one that loads itself
// several times over after the loads one advance may start.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASBitmap.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASLoader.h"
#include "swf/lib/ASLoaderInfo.h"
#include "swf/lib/ASURLRequest.h"
#include "swf/runtime/PlayerLimits.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/support/swf/ScriptCalls.h"

using namespace swf;
using namespace testsupport;
using swftest::callMethod;
using swftest::construct;
using swftest::get;

namespace {

typedef AbcAssembler A;

constexpr float kFrame = 1.0f / 30.0f;

// The movie of one frame; with a block, its entry script.
std::vector<uint8_t> as3Movie(const std::vector<uint8_t>& block = {}) {
    SwfWriter movie;
    movie.setFrameRate(30);
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    if (!block.empty()) movie.addTag(kTagDoAbc, doAbcBody(1, "main", block));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// An entry script that runs new Loader().load(new URLRequest(url)), so many times.
std::vector<uint8_t> loadingBlock(const std::string& url, int times = 1) {
    AbcWriter writer;
    const int top = writer.addNamespace(AbcWriter::kPackageNamespace, "");
    const int loaderClass = writer.packageName("flash.display", "Loader");
    const int requestClass = writer.packageName("flash.net", "URLRequest");
    const int load = writer.addQName(top, "load");
    A entry;
    entry.getLocal(0).op(A::kPushScope);
    for (int i = 0; i < times; ++i) {
        entry.op(A::kFindPropStrict, {loaderClass}).op(A::kConstructProp, {loaderClass, 0});
        entry.op(A::kFindPropStrict, {requestClass}).op(A::kPushString, {writer.addString(url)});
        entry.op(A::kConstructProp, {requestClass, 1});
        entry.op(A::kCallPropVoid, {load, 1});
    }
    entry.op(A::kReturnVoid);
    AbcWriter::Script script;
    script.init = writer.addMethod(AbcWriter::Method());
    writer.addBody(entry.body(script.init, 4, 1, 2));
    writer.addScript(script);
    return writer.bytes();
}

std::vector<std::string>& heard() {
    static std::vector<std::string> s_heard;
    return s_heard;
}

void hear(const FunctionCall& call) {
    ASObject* object = call.arg(0).toObject();
    if (object && object->is(AS_EVENT)) heard().push_back(static_cast<ASEvent*>(object)->getType().c_str());
}

class Loaders : public swftest::RuntimeFixture {
protected:
    // The host's folder stands for the resource package the movies live in.
    void SetUp() override {
        RuntimeFixture::SetUp();
        heard().clear();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_savedSearchPaths = files->getSearchPaths();
        files->addSearchPath((m_host.directory() + "/").c_str());
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(m_savedSearchPaths);
        heard().clear();
        RuntimeFixture::TearDown();
    }

    Root* start(const std::vector<uint8_t>& movie = as3Movie()) {
        Root* root = loadRoot(movie, "movie.swf");
        if (!root) return nullptr;
        root->setCollectorInterval(0);
        player()->setWorkdir((m_host.directory() + "/").c_str());
        root->advance(0, false);
        return root;
    }
    // A loader listened to for "complete" on its LoaderInfo.
    smart_ptr<ASLoader> listenedLoader() {
        smart_ptr<ASObject> made = construct(player(), "flash.display", "Loader");
        if (!made || !made->is(AS_LOADER)) return nullptr;
        ASLoader* loader = static_cast<ASLoader*>(made.get_ptr());
        smart_ptr<ASFunction> listener = new ASCppFunction(player(), &hear);
        loader->getContentLoaderInfo()->addEventListener(String("complete"), listener.get_ptr(), false, 0, false);
        return loader;
    }
    void load(ASLoader* loader, const char* url) {
        smart_ptr<ASObject> request = construct(player(), "flash.net", "URLRequest", {ASValue(url)});
        callMethod(loader, "load", {ASValue(request.get_ptr())});
    }

    std::vector<std::string> m_savedSearchPaths;
};

TEST_F(Loaders, AMovieBesideTheRootIsTheContentAtOnce) {
    ASSERT_NE(nullptr, start());
    std::filesystem::create_directories(pathOf("ui"));
    writeFile(pathOf("ui/menu.swf"), as3Movie());
    smart_ptr<ASLoader> loader = listenedLoader();
    ASSERT_NE(nullptr, loader);
    ASLoaderInfo* info = loader->getContentLoaderInfo();
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(info, get(loader, "contentLoaderInfo").toObject());
    EXPECT_EQ(loader.get_ptr(), get(info, "loader").toObject());
    EXPECT_TRUE(get(info, "content").isNull());

    load(loader.get_ptr(), "ui/menu.swf");
    EXPECT_EQ(m_host.directory() + "/ui/menu.swf", loader->getUrl().c_str());
    Character* content = loader->getContent();
    ASSERT_TRUE(content && content->is(AS_SPRITE));
    EXPECT_EQ(loader.get_ptr(), content->getParent());
    EXPECT_EQ(content, content->getRootMovie());
    EXPECT_EQ(1, loader->getDisplayList().size());
    // Only the loader's own members and a display object's read through a loader.
    EXPECT_TRUE(get(loader, "numChildren").isUndefined());
    EXPECT_EQ(content, get(loader, "content").toObject());
    EXPECT_EQ(content, get(info, "content").toObject());
    ASSERT_NE(nullptr, loader->getMovieDefinition());
    EXPECT_TRUE(heard().empty());  // not inside load

    m_root->advance(kFrame, false);
    EXPECT_EQ((std::vector<std::string>{"complete"}), heard());
    m_root->advance(kFrame, false);
    EXPECT_EQ(1u, heard().size());

    // unload: the content goes, the definition stays.
    callMethod(loader, "unload");
    EXPECT_EQ(0, loader->getDisplayList().size());
    EXPECT_TRUE(get(loader, "content").isNull());
    EXPECT_NE(nullptr, loader->getMovieDefinition());

    // A movie that cannot be made ends the load: no content, no event.
    load(loader.get_ptr(), "ui/missing.swf");
    m_root->advance(kFrame, false);
    EXPECT_EQ(nullptr, loader->getContent());
    EXPECT_EQ(1u, heard().size());
}

TEST_F(Loaders, APictureBecomesABitmapOnTheNextAdvance) {
    ASSERT_NE(nullptr, start());
    m_host.addTexture("photo.ppm", 8, 4);
    smart_ptr<ASLoader> loader = listenedLoader();
    RecordingRenderHandler* handler = RecordingRenderHandler::current();
    load(loader.get_ptr(), "photo.ppm");
    EXPECT_EQ(nullptr, loader->getContent());
    EXPECT_EQ(1, m_host.cachedTextures());  // fetched as the request was queued

    handler->calls.clear();
    m_root->advance(kFrame, false);
    EXPECT_EQ((std::vector<std::string>{"complete"}), heard());
    Character* content = loader->getContent();
    ASSERT_TRUE(content && content->is(AS_BITMAP));
    ASBitmapData* data = static_cast<ASBitmap*>(content)->getBitmapData();
    ASSERT_NE(nullptr, data);
    // The bitmap the back end made for the texture gives the size.
    const std::vector<std::string> made = {"bitmapParams", "createBitmap 0 0x0 "};
    EXPECT_EQ(made, handler->calls);
    ASSERT_NE(nullptr, data->getBitmapInfo());
    EXPECT_EQ(data->getBitmapInfo()->getWidth(), data->getWidth());
    EXPECT_EQ(data->getBitmapInfo()->getHeight(), data->getHeight());
    EXPECT_EQ(loader.get_ptr(), content->getParent());
    EXPECT_EQ(0, m_host.cachedTextures());  // the texture went back

    // A picture that is not there still completes, without content.
    load(loader.get_ptr(), "absent.ppm");
    EXPECT_EQ(nullptr, loader->getContent());
    m_root->advance(kFrame, false);
    EXPECT_EQ(2u, heard().size());
    EXPECT_EQ(nullptr, loader->getContent());
    EXPECT_EQ(0, loader->getDisplayList().size());
}

TEST_F(Loaders, XmlStartsNothingAndASecondLoadReplacesTheFirst) {
    ASSERT_NE(nullptr, start());
    writeFile(pathOf("a.swf"), as3Movie());
    writeFile(pathOf("b.swf"), as3Movie());
    smart_ptr<ASLoader> loader = listenedLoader();

    load(loader.get_ptr(), "a.swf");
    Character* first = loader->getContent();
    ASSERT_NE(nullptr, first);
    load(loader.get_ptr(), "b.swf");
    Character* second = loader->getContent();
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(1, loader->getDisplayList().size());
    EXPECT_EQ(nullptr, first->getParent());
    m_root->advance(kFrame, false);
    EXPECT_EQ((std::vector<std::string>{"complete", "complete"}), heard());

    // Two pictures before a frame: one Bitmap, the second.
    m_host.addTexture("one.ppm", 2, 2);
    m_host.addTexture("two.ppm", 2, 2);
    load(loader.get_ptr(), "one.ppm");
    load(loader.get_ptr(), "two.ppm");
    m_root->advance(kFrame, false);
    EXPECT_EQ(1, loader->getDisplayList().size());
    ASSERT_NE(nullptr, loader->getContent());
    EXPECT_TRUE(loader->getContent()->is(AS_BITMAP));

    heard().clear();
    load(loader.get_ptr(), "settings.xml");
    EXPECT_EQ(m_host.directory() + "/settings.xml", loader->getUrl().c_str());
    EXPECT_EQ(nullptr, loader->getContent());
    EXPECT_EQ(0, loader->getDisplayList().size());
    EXPECT_EQ(0, m_root->getLoaderManager().getQueueSize());
    m_root->advance(kFrame, false);
    EXPECT_TRUE(heard().empty());
}

TEST_F(Loaders, ALoaderThatDiedGetsNoCall) {
    ASSERT_NE(nullptr, start());
    m_host.addTexture("photo.ppm", 8, 4);
    {
        smart_ptr<ASLoader> loader = listenedLoader();
        load(loader.get_ptr(), "photo.ppm");
    }
    // Nothing holds the loader: the collection sweeps it.
    m_root->beginCollection();
    player()->clearGarbageWait();
    EXPECT_EQ(1, m_root->getLoaderManager().getQueueSize());
    m_root->advance(kFrame, false);
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(0, m_root->getLoaderManager().getQueueSize());
    EXPECT_EQ(0, m_host.cachedTextures());
}

TEST_F(Loaders, AMovieThatLoadsItselfStops) {
    const std::vector<uint8_t> self = as3Movie(loadingBlock("movie.swf"));
    // Each load runs the loaded movie's entry script inside it: the root's first frame
    // starts the chain.
    ASSERT_NE(nullptr, start(self));
    EXPECT_EQ(1, countLogged("loads are under way already"));
    EXPECT_EQ(ASLoader::kMaxNestedLoads, m_root->getLoaderManager().getQueueSize());
}

TEST_F(Loaders, AMovieThatLoadsItselfFourTimesStopsAtTheLoadsOfOneAdvance) {
    // Four loads of itself in every copy's entry script, eight deep: 87,380 loads.
    ASSERT_NE(nullptr, start(as3Movie(loadingBlock("movie.swf", 4))));
    EXPECT_EQ(PlayerLimits::kMaxLoadsPerAdvance, m_root->getLoaderManager().getQueueSize());
    EXPECT_EQ(1, countLogged("loads are under way already"));
    EXPECT_EQ(1, countLogged("32 movie loads started in one advance; the load of '" + m_host.directory() +
                             "/movie.swf' is refused"));
    m_root->advance(kFrame, false);
    EXPECT_EQ(0, m_root->getLoaderManager().getQueueSize());
}

}  // namespace

// Every shape and morph tag of the conformance movies (see the README of that folder),
// read by the player's tag loaders: each record ends inside its tag, every morph reads,
// and each definition tessellates.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "swf/core/CxForm.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TagLoaders.h"
#include "swf/render/Morph2CharacterDef.h"
#include "tests/support/ConformanceMovies.h"
#include "tests/support/Files.h"
#include "tests/swf/render/ShapeFixture.h"

namespace fs = std::filesystem;
using namespace swf;
using namespace swftest;

namespace {

// Puts counting wrappers around the player's shape and morph tag loaders, loads the conformance
// movies through them and displays the plain shapes that result. The wrappers share g_counts with
// the test, which resets it before the loop and sets the movie's name before loading, so that a
// bad tag can be traced to its file. Overruns are gathered during loading and reported after the
// last movie. TearDown must put the regular loaders back, because the registry outlives the test.
struct TagCounts {
    int shapes = 0;
    int morphs = 0;
    int exact = 0;
    std::vector<std::string> pastTheEnd;
    std::string movie;
};

// Global because a loader's fixed signature leaves no room for passing the test's own state.
TagCounts g_counts;

void countRead(Stream* in, int tagType, bool morph) {
    // Must run straight after the loader, while the stream still stands where the record ended.
    // With a tag end of 120, position 120 counts as exact, 123 is reported as 3 bytes past the
    // end, and 117 is only counted as read.
    const int end = in->getTagEndPosition();
    const int at = in->getPosition();
    ++(morph ? g_counts.morphs : g_counts.shapes);
    if (at == end) ++g_counts.exact;
    if (at > end)
        g_counts.pastTheEnd.push_back(g_counts.movie + ": tag " + std::to_string(tagType) + " read " +
                                      std::to_string(at - end) + " bytes past its end");
}

void shapeLoader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    define_shape_loader(in, tagType, movie);
    countRead(in, tagType, false);
}

void morphLoader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    define_shape_morph_loader(in, tagType, movie);
    countRead(in, tagType, true);
}

class ShapeConformance : public ShapeFixture {
protected:
    void TearDown() override {
        // Without this, later tests in the same process would go on loading through the counting
        // wrappers.
        for (const int code : {2, 22, 32, 83}) register_tag_loader(code, define_shape_loader);
        for (const int code : {46, 84}) register_tag_loader(code, define_shape_morph_loader);
        ShapeFixture::TearDown();
    }
};

}  // namespace

TEST_F(ShapeConformance, EveryShapeAndMorphTagReads) {
    const std::string dir = testsupport::conformanceDir();
    if (dir.empty()) GTEST_SKIP() << "no shared/conformance folder next to the source tree";
    // The regular loaders go in first, so that the wrappers registered next replace them and stay
    // in place.
    ensureLoadersRegistered();
    for (const int code : {2, 22, 32, 83}) register_tag_loader(code, shapeLoader);
    for (const int code : {46, 84}) register_tag_loader(code, morphLoader);
    // The fixture turns anti-aliasing off, so it is turned on here to have the fringes made as
    // well.
    setEdgeAntiAliasingEnabled(true);

    g_counts = TagCounts();
    int tessellated = 0;
    for (const std::string& path : testsupport::readableConformanceMovies(dir)) {
        g_counts.movie = fs::relative(path, dir).string();
        m_host.clearLines();
        // Each movie has a player of its own, as it would in the runtime.
        smart_ptr<Player> moviePlayer = new Player();
        smart_ptr<MovieDefImpl> movie = moviePlayer->createMovie(path.c_str());
        // A movie that can't be created is passed over without a failure; the minimum counts at
        // the end catch too many of these.
        if (!movie) continue;
        // The log was cleared before this movie was loaded, so a match belongs to it and not to an
        // earlier one.
        EXPECT_FALSE(logged("can't be read")) << g_counts.movie;
        for (auto it = movie->getCharacters().begin(); it != movie->getCharacters().end(); ++it) {
            CharacterDef* def = it->second.get_ptr();
            auto* shape = dynamic_cast<ShapeCharacterDef*>(def);
            if (!shape) continue;
            // A morph passes the cast to a shape too, so it has to be picked out before the
            // display call meant for plain shapes.
            if (auto* morph = dynamic_cast<Morph2CharacterDef*>(def)) {
                EXPECT_TRUE(morph->isReadable()) << g_counts.movie;
                continue;
            }
            // Displaying is what makes the mesh sets counted on the next line; that total is
            // printed, not checked.
            shape->display(Matrix(), CxForm(), 1.0f, shape->getFillStyles(), shape->getLineStyles());
            tessellated += shape->getMeshSetCount();
        }
    }
    for (const std::string& problem : g_counts.pastTheEnd) ADD_FAILURE() << problem;
    // These floors make the test fail when the folder is nearly empty or few movies load, where
    // the loop alone would pass.
    EXPECT_GT(g_counts.shapes, 700);
    EXPECT_GE(g_counts.morphs, 10);
    std::printf("%d shape and %d morph tags read (%d to their last byte), %d shapes tessellated\n", g_counts.shapes,
                g_counts.morphs, g_counts.exact, tessellated);
}

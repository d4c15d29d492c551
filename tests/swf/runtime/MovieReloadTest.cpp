// One player reading the same ActionScript 3 movie again and again, each definition
// dropped before the next is read (a host's LoadSWFMD loop): what a dropped definition made
// goes with it, without waiting for a collection, and a movie read again after its drop
// gets classes of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/MovieDefImpl.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ObjectInfo.h"
#include "tests/swf/core/CountingAllocator.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/swf/DocumentClass.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

// A movie whose main timeline is bound to the document class Main, whose block also names
// two private members (as every compiled class does).
std::vector<uint8_t> documentClassMovie() {
    const std::vector<uint8_t> block = swftest::documentClassBlock([](AbcWriter& writer, AbcAssembler&, int) {
        const int own = writer.addNamespace(AbcWriter::kPrivateNs, "Main");
        writer.addQName(own, "secret");
        writer.addQName(own, "helper");
    });
    return swftest::documentClassMovie(block);
}

std::vector<uint8_t> as2Movie() {
    SwfWriter movie;
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// What the player holds, counted.
struct Holdings {
    int heapObjects;
    int globalStrings;
    int blocks;
    long long bytes;

    bool operator==(const Holdings& other) const {
        return heapObjects == other.heapObjects && globalStrings == other.globalStrings && blocks == other.blocks &&
               bytes == other.bytes;
    }
};

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
    return out << h.heapObjects << " objects, " << h.globalStrings << " global strings, " << h.blocks << " blocks, "
               << h.bytes << " bytes";
}

class MovieReload : public swftest::RuntimeFixture {
protected:
    Holdings holdings(const swftest::CountingAllocator& counting) {
        AS3Engine& engine = player()->getAS3Engine();
        return {player()->getHeapSize(), engine.getGlobalStringCount(), engine.getBlocks().size(),
                counting.liveBytes()};
    }
};

}  // namespace

// Without collections in between: the root being the same movie (its Main is the class in
// force, each read's Main a duplicate whose methods are dropped at once) or a movie of
// the other language (each read registers Main, and its drop takes it out again).
TEST_F(MovieReload, ReadingAndDroppingAMovieAgainAndAgainLevelsOff) {
    constexpr int kReads = 200;
    struct Row {
        const char* what;
        bool rootIsTheMovie;
    };
    const Row rows[] = {{"the root is the movie", true}, {"the root is an ActionScript 2 movie", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::writeFile(pathOf("main.swf"), documentClassMovie());
        ASSERT_NE(nullptr, loadRoot(row.rootIsTheMovie ? documentClassMovie() : as2Movie(), "root.swf"));
        m_root->setCollectorInterval(0);
        m_root->advance(0.0f, false);
        takeTraces();

        swftest::CountingAllocator counting;
        const std::string path = pathOf("main.swf");
        std::vector<Holdings> seen;
        for (int read = 1; read <= kReads; ++read) {
            {
                smart_ptr<MovieDefImpl> movie = player()->createMovie(path.c_str());
                ASSERT_NE(nullptr, movie);
                // While the definition lives, Main is its own class or the root's.
                ASClass* main = player()->getAS3Engine().findClass(String(""), String("Main"), false);
                ASSERT_NE(nullptr, main);
                instance_info* record = main->getInstanceInfo();
                ASSERT_NE(nullptr, record);
                if (!row.rootIsTheMovie) EXPECT_EQ(movie->getABC(), record->getBlock());
            }
            if (read == 2 || read == kReads) seen.push_back(holdings(counting));
        }
        EXPECT_EQ(seen.front(), seen.back());
        const bool mainLeft = player()->getAS3Engine().findClass(String(""), String("Main"), false) == nullptr;
        EXPECT_EQ(!row.rootIsTheMovie, mainLeft);
        m_root = nullptr;
        m_player = new Player();
    }
}

// A class whose block ended answers as a class without a record, whoever still holds it.
TEST_F(MovieReload, AClassOutlivingItsBlockHasNoRecord) {
    ASSERT_NE(nullptr, loadRoot(as2Movie(), "root.swf"));
    smart_ptr<ASClass> main;
    {
        smart_ptr<MovieDefImpl> movie = load(documentClassMovie(), "main.swf");
        ASSERT_NE(nullptr, movie);
        main = player()->getAS3Engine().findClass(String(""), String("Main"), false);
        ASSERT_NE(nullptr, main);
        EXPECT_NE(nullptr, main->getInstanceInfo());
    }
    EXPECT_EQ(nullptr, main->getInstanceInfo());
    EXPECT_EQ(nullptr, player()->getAS3Engine().findClass(String(""), String("Main"), true));
    main->initialize();
    EXPECT_EQ(nullptr, main->getConstructor());
}

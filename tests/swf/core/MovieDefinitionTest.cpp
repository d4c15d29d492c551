// The movie definition: the header, the tag loop, frames, labels, DoABC blocks and the
// symbol class of the main timeline, over movies made by the test writer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/Character.h"
#include "swf/core/ExecuteTag.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASFrameLabel.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/AbcDef.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/MovieFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

// Loads generated movies and compares the definition, and the messages logged on the way, with
// what was written. The helpers make a file of an exact size, swap a signature and flatten a label
// list into strings. Header, tag loop and frame limits are tested first, then labels, bytecode
// blocks and symbol classes, and last the roots that a definition creates in the player. Tests
// that expect an exact list of messages clear the log first, since it gathers lines across loads.
class MovieLoading : public swftest::MovieFixture {};

// Filler in a tag the loop skips, so that a movie's file is exactly `size` bytes.
std::vector<uint8_t> movieOfSize(size_t size) {
    // A movie with nothing but an End gives the fixed cost. The filler is what remains after that
    // and the 6 bytes of a long tag header, 2 for code and short length and 4 for the real length;
    // the last argument of addTag forces that long form. A size below bare + 6 would wrap round to
    // a huge filler.
    SwfWriter base;
    base.addEnd();
    const size_t bare = base.fws().size();
    SwfWriter movie;
    movie.addTag(kTagProtect, std::vector<uint8_t>(size - bare - 6, 0), true);
    movie.addEnd();
    return movie.fws();
}

// Works on its own copy and changes just the three letters, so the content is not compressed or
// unpacked to match. The bytes must number at least three.
std::vector<uint8_t> withSignature(std::vector<uint8_t> bytes, const char* signature) {
    for (int i = 0; i < 3; ++i) bytes[size_t(i)] = static_cast<uint8_t>(signature[i]);
    return bytes;
}

// Gives entries such as "3:three" in array order without sorting, so the order of the list can be
// tested. A null list gives an empty result, and entries that are not frame labels are passed
// over.
std::vector<std::string> labelsInOrder(ASArray* labels) {
    std::vector<std::string> out;
    for (int i = 0; labels && i < labels->size(); ++i) {
        ASObject* object = (*labels)[i].toObject();
        if (!object || !object->is(AS_FRAME_LABEL)) continue;
        const ASFrameLabel* label = static_cast<ASFrameLabel*>(object);
        out.push_back(std::to_string(label->getFrame()) + ":" + label->getName().c_str());
    }
    return out;
}

}  // namespace

TEST_F(MovieLoading, HeaderFields) {
    const std::vector<uint8_t> exact = movieOfSize(1000);
    ASSERT_EQ(1000u, exact.size());
    smart_ptr<MovieDefImpl> plain = load(exact);
    ASSERT_TRUE(plain);
    EXPECT_EQ(10, plain->getVersion());
    EXPECT_EQ(1000, plain->getFileBytes());
    EXPECT_EQ(1000, plain->getLoadedBytes());
    EXPECT_FLOAT_EQ(550, plain->getWidthPixels());
    EXPECT_FLOAT_EQ(400, plain->getHeightPixels());

    // The compressed twin counts positions in the inflated body, 8 bytes into the file.
    std::vector<uint8_t> body(exact.begin() + 8, exact.end());
    // The first 8 bytes stay uncompressed in a CWS file, and the zlib stream starts right after
    // them.
    std::vector<uint8_t> packed(exact.begin(), exact.begin() + 8);
    const std::vector<uint8_t> z = SwfWriter::zlibCompress(body);
    packed.insert(packed.end(), z.begin(), z.end());
    smart_ptr<MovieDefImpl> compressed = load(withSignature(packed, "CWS"), "packed.swf");
    ASSERT_TRUE(compressed);
    // The inflated body of the 1000-byte file is 1000 - 8 = 992 bytes, and both positions are
    // counted in it.
    EXPECT_EQ(992, compressed->getFileBytes());
    EXPECT_EQ(992, compressed->getLoadedBytes());

    struct RateCase {
        double rate;
        float expected;
    };
    // The rate is stored in 1/256 steps: 29.97 * 256 is 7672.32, kept as 7672, which reads back as
    // 29.96875.
    for (const RateCase& c : {RateCase{12, 12.0f}, RateCase{24, 24.0f}, RateCase{29.97, 29.96875f}}) {
        SwfWriter movie;
        movie.setFrameRate(c.rate);
        smart_ptr<MovieDefImpl> def = load(movie.fws());
        ASSERT_TRUE(def);
        EXPECT_FLOAT_EQ(c.expected, def->getFrameRate()) << c.rate;
    }

    SwfWriter noFrames;
    // A header that declares no frames still gives one empty frame, so frame 0 is valid.
    noFrames.setFrameCount(0);
    noFrames.addEnd();
    smart_ptr<MovieDefImpl> one = load(noFrames.fws());
    ASSERT_TRUE(one);
    EXPECT_EQ(1, one->getFrameCount());
    EXPECT_EQ(1, one->getFrameListCount());
    EXPECT_EQ(0, one->getPlaylist(0).size());
    EXPECT_EQ(0, one->getPlaylist(1).size());  // outside the frames: empty
}

TEST_F(MovieLoading, NotASwfHeaderGivesNoMovie) {
    SwfWriter movie;
    movie.addEnd();
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    // Another format, a signature that is not accepted, an empty file and a right signature with
    // nothing behind it end in the same message.
    const std::vector<std::vector<uint8_t>> files = {gif, withSignature(movie.fws(), "ZWS"), {}, {'F', 'W', 'S'}};
    for (const std::vector<uint8_t>& bytes : files) {
        m_host.clearLines();
        EXPECT_FALSE(load(bytes)) << bytes.size();
        EXPECT_EQ(std::vector<std::string>{"MovieDefImpl::read() -- file does not start with a SWF header!\n"},
                  m_host.texts());
    }
    m_host.clearLines();
    // A file that cannot be opened is reported by the opener, and the header message does not
    // follow.
    EXPECT_FALSE(player()->createMovie(pathOf("missing.swf").c_str()));
    EXPECT_EQ(std::vector<std::string>{"error: file opener can't open '" + pathOf("missing.swf") + "'\n"},
              m_host.texts());
}

TEST_F(MovieLoading, TagLoopSkipsUnknownTagsAndStopsAtAnEarlyEnd) {
    SwfWriter movie;
    movie.setFrameCount(2);
    // This tag has no loader. Its length lets the loop step over it, so the label behind it is
    // still read.
    movie.addTag(kTagScriptLimits, {0, 1, 2, 3});
    movie.addTag(kTagFrameLabel, frameLabelBody("first"));
    movie.addShowFrame();
    movie.addEnd();
    // What follows lies after the first End and must leave no trace, although the header declares
    // two frames.
    movie.addTag(kTagFrameLabel, frameLabelBody("never"));
    movie.addShowFrame();
    movie.addEnd();
    smart_ptr<MovieDefImpl> def = load(movie.fws());
    ASSERT_TRUE(def);
    EXPECT_TRUE(logged("*** no tag loader for type 65\n"));
    int frame = -1;
    EXPECT_TRUE(def->getLabeledFrame(StringI("first"), &frame));
    EXPECT_EQ(0, frame);
    EXPECT_TRUE(logged("warning: hit stream-end tag, but not at the end of the file yet; stopping for safety\n"));
    EXPECT_FALSE(def->getLabeledFrame(StringI("never"), &frame));
    // The loaded count stays where the loop stopped and is not raised to the file size.
    EXPECT_LT(def->getLoadedBytes(), def->getFileBytes());

    // An End exactly at the end says nothing.
    SwfWriter clean;
    clean.addShowFrame();
    clean.addEnd();
    m_host.clearLines();
    ASSERT_TRUE(load(clean.fws()));
    EXPECT_TRUE(m_host.texts().empty());
}

TEST_F(MovieLoading, TheFileEndBoundsTheHeaderLength) {
    SwfWriter movie;
    movie.addTag(kTagFrameLabel, frameLabelBody("here"));
    movie.addShowFrame();
    // The header claims far more than the file holds. The real size wins, or the loop would wait
    // for bytes that do not exist.
    movie.setDeclaredLength(100000);
    const std::vector<uint8_t> bytes = movie.fws();  // no End: the file just stops
    smart_ptr<MovieDefImpl> def = load(bytes);
    ASSERT_TRUE(def);
    EXPECT_EQ(static_cast<int>(bytes.size()), def->getFileBytes());
    EXPECT_TRUE(logged("says 100000 bytes"));
    int frame = -1;
    EXPECT_TRUE(def->getLabeledFrame(StringI("here"), &frame));

    // Compressed: the loop ends where the inflated data does.
    smart_ptr<MovieDefImpl> packed = load(movie.cws(), "packed.swf");
    ASSERT_TRUE(packed);
    EXPECT_TRUE(packed->getLabeledFrame(StringI("here"), &frame));
}

TEST_F(MovieLoading, MoreFramesThanTheHeaderSaysAreKept) {
    SwfWriter movie;
    // The header's count is a starting size: the two extra ShowFrames extend the frame list, and
    // the warning comes once for the movie, not once per frame.
    movie.setFrameCount(1);
    for (const char* label : {"a", "b", "c"}) {
        movie.addTag(kTagFrameLabel, frameLabelBody(label));
        movie.addShowFrame();
    }
    movie.addEnd();
    smart_ptr<MovieDefImpl> def = load(movie.fws());
    ASSERT_TRUE(def);
    EXPECT_EQ(3, def->getFrameCount());
    EXPECT_EQ(3, def->getFrameListCount());
    EXPECT_EQ(1, countLogged("more frames than the 1 its header declares"));
    int frame = -1;
    EXPECT_TRUE(def->getLabeledFrame(StringI("c"), &frame));
    EXPECT_EQ(2, frame);

    // Execute tags of those frames land in lists that exist.
    def->addExecuteTag(new ExecuteTag());
    EXPECT_EQ(4, def->getFrameListCount());
    EXPECT_EQ(3, def->getFrameCount());
    EXPECT_EQ(0, def->getPlaylist(3).size());  // a frame no ShowFrame ended is not played
}

TEST_F(MovieLoading, FramesPastTheSixteenBitRangeAreNotKept) {
    // A compressed body of ShowFrame tags, a few past the range, then a labelled frame.
    SwfWriter movie;
    movie.setFrameCount(1);
    // Past the limit a ShowFrame adds neither a frame nor a list, so a long run of them cannot
    // grow memory without end.
    for (int i = 0; i < MovieDefinitionSub::kMaxFrames + 5000; ++i) movie.addShowFrame();
    movie.addTag(kTagFrameLabel, frameLabelBody("late"));
    // An action in a frame beyond the limit must not create a list for it, which the list count
    // below confirms.
    movie.addTag(kTagDoAction, Bytes{0});
    movie.addShowFrame();
    movie.addEnd();
    smart_ptr<MovieDefImpl> def = load(movie.cws(), "long.swf");
    ASSERT_TRUE(def);
    EXPECT_EQ(MovieDefinitionSub::kMaxFrames, def->getFrameCount());
    EXPECT_EQ(MovieDefinitionSub::kMaxFrames, def->getFrameListCount());
    // The frame pointer may be null when just the presence of a label is asked for.
    EXPECT_FALSE(def->getLabeledFrame(StringI("late"), nullptr));
    EXPECT_EQ(1, countLogged("has more than 65535 frames; the later ones are not kept"));
}

TEST_F(MovieLoading, LabelsIgnoreCaseAndListInFrameOrder) {
    SwfWriter movie;
    movie.setFrameCount(8);
    const std::pair<int, const char*> labels[] = {{2, "Intro"}, {3, "three"}, {4, "four"}, {5, "INTRO"}, {6, "six"},
                                                  {7, "seven"}};
    int frame = 0;
    for (const auto& label : labels) {
        // Ends frames until the current one has the label's number, so the label tag falls inside
        // that frame.
        while (frame < label.first) {
            movie.addShowFrame();
            ++frame;
        }
        movie.addTag(kTagFrameLabel, frameLabelBody(label.second));
    }
    movie.addEnd();
    smart_ptr<MovieDefImpl> def = load(movie.fws());
    ASSERT_TRUE(def);
    for (const char* name : {"intro", "Intro", "INTRO"}) {
        int found = -1;
        EXPECT_TRUE(def->getLabeledFrame(StringI(name), &found)) << name;
        // The names differ in case alone and share one entry, in which the later frame 5 replaced
        // frame 2.
        EXPECT_EQ(5, found) << name;
    }
    ASArray* current = def->getCurrentLabels();
    // By frame, whatever order the table keeps them in; the first spelling of a name stays.
    EXPECT_EQ((std::vector<std::string>{"3:three", "4:four", "5:Intro", "6:six", "7:seven"}), labelsInOrder(current));
    // A second call gives the same array, not a new one.
    EXPECT_EQ(current, def->getCurrentLabels());

    SwfWriter scenes;
    // Scenes and frame labels share this tag but are kept in separate tables; the scene table is
    // keyed by the frame a scene starts at.
    scenes.addTag(kTagDefineSceneAndFrameLabelData, sceneAndFrameLabelBody({{0, "Scene 1"}, {10, "Scene 2"}}, {}));
    scenes.addEnd();
    smart_ptr<MovieDefImpl> withScenes = load(scenes.fws());
    ASSERT_TRUE(withScenes);
    EXPECT_EQ(2, withScenes->getScenes().size());
    EXPECT_EQ(0, withScenes->getFrameLabels().size());
    String name;
    EXPECT_TRUE(withScenes->getScenes().get(10, &name));
    EXPECT_STREQ("Scene 2", name.c_str());
}

TEST_F(MovieLoading, EveryDoAbcBlockIsKeptTheLastOneCurrent) {
    AbcWriter first;
    // Index 0 of a bytecode constant pool is reserved, so the first string or int added is read
    // back at index 1.
    first.addString("one");
    AbcWriter second;
    second.addInt(2);
    SwfWriter movie;
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDoAbc, doAbcBody(1, "first", first.bytes()));
    movie.addTag(kTagDoAbc, doAbcBody(1, "second", second.bytes()));
    // A block that ends early is refused and not kept.
    movie.addTag(kTagDoAbc, doAbcBody(1, "cut", {0x10, 0x00, 0x2E, 0x00}));
    movie.addShowFrame();
    movie.addEnd();
    smart_ptr<MovieDefImpl> def = load(movie.fws());
    ASSERT_TRUE(def);
    ASSERT_EQ(2, def->getABCCount());
    // Without an index getABC gives the last block kept. The refused block behind it changes
    // neither that nor the current name.
    EXPECT_EQ(def->getABC(1), def->getABC());
    EXPECT_NE(def->getABC(0), def->getABC(1));
    EXPECT_STREQ("second", def->getABCName().c_str());
    EXPECT_EQ(player(), def->getABC(0)->getPlayer());
    // A block's own name is the movie's url; the name written in the tag is what getABCName
    // returns.
    EXPECT_EQ(def->getUrl(), def->getABC(0)->getName());
    EXPECT_STREQ("one", def->getABC(0)->getString(1).c_str());
    EXPECT_EQ(2, def->getABC(1)->getInt(1));
    EXPECT_EQ(1, countLogged("refused"));
}

TEST_F(MovieLoading, SymbolClassZeroBindsTheMainTimeline) {
    // A class of the package "game" that the symbol class takes the place of.
    ASPackage* game = player()->getAS3Engine().findPackage("game", true);
    // The class exists before the movie loads, so the symbol class has something to bind in the
    // package.
    game->registerClass(new ASClass(player(), "Main", &ASObject::newOp, ASValue()));

    SwfWriter movie;
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDefineBitsLossless, losslessBody(2, 5, 1, 1, {0, 1, 2, 3}));
    // Id 0 stands for the main timeline, while id 2 is the bitmap defined just above.
    movie.addTag(kTagSymbolClass, symbolClassBody({{0, "game.Main"}, {2, "game.Picture"}}));
    movie.addShowFrame();
    movie.addEnd();
    smart_ptr<MovieDefImpl> def = load(movie.fws());
    ASSERT_TRUE(def);
    // A class name gives its character's id, and its definition when that is a timeline.
    int id = -1;
    // The id is filled in even though the result is null, because a bitmap has no timeline
    // definition.
    EXPECT_EQ(nullptr, def->getMovieDefinition("game.Picture", id));
    EXPECT_EQ(2, id);
    id = -1;
    // Unlike frame labels, class names are matched by case. A miss leaves the id untouched, hence
    // the reset to -1 before the call.
    EXPECT_EQ(nullptr, def->getMovieDefinition("game.picture", id));
    EXPECT_EQ(-1, id);
    ASClass* bound = game->findClass("Main", false);
    ASSERT_NE(nullptr, bound);
    EXPECT_EQ(game, bound->getPackage());

    smart_ptr<Root> root = def->createRoot();
    ASSERT_TRUE(root);
    Character* main = root->getRootMovie();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(-1, main->getId());
    // Creating the root gives the main timeline the class bound to id 0.
    EXPECT_EQ(bound, main->getClass());
    EXPECT_EQ(550, root->getMovieWidth());
    ASValue version;
    EXPECT_TRUE(main->getMemberByName(StringI("$version"), &version));
    EXPECT_STREQ(getSwfVersion(), version.toString().c_str());

    // With a bytecode block of its own, the movie does not take a class no block of it declared.
    m_host.clearLines();
    SwfWriter other;
    other.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    // The block is empty, so it does not declare game.Main. The binding is refused with a message
    // and the first movie's class stays in place.
    other.addTag(kTagDoAbc, doAbcBody(1, "block", AbcWriter().bytes()));
    other.addTag(kTagSymbolClass, symbolClassBody({{0, "game.Main"}}));
    other.addEnd();
    ASSERT_TRUE(load(other.fws(), "other.swf"));
    EXPECT_TRUE(logged("symbol class already registered by another abc file: game.Main\n"));
    EXPECT_EQ(bound, game->findClass("Main", false));
}

TEST_F(MovieLoading, TheLoaderTableHoldsTheMovieLoadingCodes) {
    // Registration must come before the lookups, which read the table it fills.
    ensureLoadersRegistered();
    TagLoader loader = nullptr;
    for (int code : {0, 2, 6, 8, 10, 11, 13, 18, 19, 20, 21, 22, 24, 32, 33, 35, 36, 37, 43, 45, 46, 48, 56, 57, 58,
                     62, 63, 64, 66, 69, 73, 74, 75, 76, 77, 82, 83, 84, 86, 88, 200})
        EXPECT_TRUE(getTagLoader(code, &loader)) << code;
    // Codes without a loader are the ones the tag loop reports and skips, as with 65 in the test
    // of unknown tags.
    for (int code : {1, 3, 16, 23, 25, 29, 31, 40, 41, 65, 71, 72, 78, 87, 89, 90, 91})
        EXPECT_FALSE(getTagLoader(code, &loader)) << code;
}

TEST_F(MovieLoading, AMovieLoadedIntoTheRootBecomesThePlayersRoot) {
    SwfWriter first;
    first.addShowFrame();
    first.addEnd();
    SwfWriter second;
    // The rectangle is in twips, 20 to a pixel, so 2000 is the width of 100 checked at the end.
    second.setFrameRect(0, 2000, 0, 1000);
    second.addShowFrame();
    second.addEnd();
    smart_ptr<MovieDefImpl> firstMovie = load(first.fws());
    smart_ptr<MovieDefImpl> secondMovie = load(second.fws(), "second.swf");
    smart_ptr<Root> root = firstMovie->createRoot();
    ASSERT_EQ(root.get_ptr(), player()->getRoot());

    // Replacing the root movie does not reuse the old root: a new one is made for the loaded movie
    // and becomes the player's.
    Character* loaded = root->getRootMovie()->replaceMe(secondMovie.get_ptr());
    ASSERT_NE(nullptr, loaded);
    Root* current = player()->getRoot();
    ASSERT_NE(nullptr, current);
    EXPECT_NE(root.get_ptr(), current);
    // The old root, kept alive here by the smart pointer, leads on to the new one, so code still
    // holding it can follow.
    EXPECT_EQ(current, root->getSuccessor());
    EXPECT_EQ(loaded, current->getRootMovie());
    EXPECT_EQ(secondMovie.get_ptr(), loaded->getMovieDefinition());
    EXPECT_EQ(100, current->getMovieWidth());
}

// Sprite definitions: frames and labels of a DefineSprite, what a sprite refuses to hold
// (and frees), the sprite made at run time, and a sprite's timeline run forward and back.

#include <gtest/gtest.h>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/ExecuteTag.h"
#include "swf/core/SoundSample.h"
#include "swf/core/SpriteDefinition.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/render/Font.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/TimelineFixture.h"

using namespace swf;
using namespace testsupport;
using swftest::TimelineCall;

namespace {

// Builds small SWF movies in memory, loads them through the fixture and checks what the sprite
// definition inside them holds. The helpers make tag bodies, movieWithSprite wraps them into a
// movie whose sprite has id 1, and spriteOf fetches that sprite back from the movie's dictionary.
// Later tests run the sprite's frames on a display list, forward and back, or create a sprite
// without any movie. This counter is shared by the instances of CountedDef and must be back at
// zero once a refused definition has been released.
int g_liveDefinitions = 0;

// Counts its instances, so that a refused definition is seen to be freed.
class CountedDef : public CharacterDef {
public:
    explicit CountedDef(Player* player) : CharacterDef(player) { ++g_liveDefinitions; }
    ~CountedDef() override { --g_liveDefinitions; }
};

// The body of a frame label tag is just the zero-terminated text. The label names the frame that
// the next ShowFrame closes.
Bytes frameLabel(const std::string& label) {
    SwfBitWriter out;
    out.writeString(label);
    return out.bytes();
}

// Matrix records hold twips, 20 to a pixel, so at(5) stores 100, while the display state strings
// further down show 5 again.
MatrixRecord at(int xPixels) {
    MatrixRecord matrix;
    matrix.translateX = xPixels * 20;
    return matrix;
}

// The id and the move flag together choose the kind of placement: an id without move adds a
// character, move without an id changes what is at the depth, and both together replace it.
// Without xPixels the record has no matrix, so a replace keeps the position already at that depth.
PlaceRecord placing(int depth, std::optional<int> id, bool move, std::optional<int> xPixels = {}) {
    PlaceRecord place;
    place.depth = depth;
    place.characterId = id;
    place.move = move;
    if (xPixels) place.matrix = at(*xPixels);
    return place;
}

class SpriteDefinitionTest : public swftest::TimelineFixture {
protected:
    // A movie whose only character is sprite 1 with these tags.
    smart_ptr<MovieDefImpl> movieWithSprite(int frameCount, const Bytes& tags, int version = 10) {
        SwfWriter writer;
        // The sprite has no version of its own in its tag; it reports the one written here for as
        // long as the movie lives.
        writer.setVersion(version);
        writer.addTag(kTagDefineSprite, defineSpriteBody(1, frameCount, tags));
        writer.addShowFrame();
        writer.addEnd();
        return load(writer.fws());
    }

    // Returns null both for a missing id and for a definition of another kind; the type check has
    // to come before the static_cast. The pointer is borrowed from the movie's dictionary, so a
    // caller that outlives the movie must take its own smart_ptr.
    static SpriteDefinition* spriteOf(MovieDefImpl* movie, int id = 1) {
        CharacterDef* def = movie->getCharacterDef(id);
        return def && def->is(AS_SPRITE_DEF) ? static_cast<SpriteDefinition*>(def) : nullptr;
    }
};

TEST_F(SpriteDefinitionTest, FramesLabelsAndVersionComeFromTheTag) {
    const Bytes tags = spriteTags({{kTagFrameLabel, frameLabel("intro")},
                                   {kTagPlaceObject2, placeObject2Body(placing(1, 2, false))},
                                   {kTagShowFrame, {}},
                                   {kTagShowFrame, {}},
                                   {kTagFrameLabel, frameLabel("outro")},
                                   {kTagShowFrame, {}},
                                   {kTagEnd, {}}});
    smart_ptr<MovieDefImpl> movie = movieWithSprite(3, tags, 6);
    SpriteDefinition* sprite = spriteOf(movie.get_ptr());
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->is(AS_MOVIE_DEF_SUB));
    EXPECT_TRUE(sprite->is(AS_CHARACTER_DEF));
    // A sprite shares the AS_MOVIE_DEF_SUB type with movies but must not pass for a whole movie,
    // so code that asks for AS_MOVIE_DEF does not match it.
    EXPECT_FALSE(sprite->is(AS_MOVIE_DEF));
    EXPECT_EQ(sprite->getParent(), movie.get_ptr());
    EXPECT_EQ(sprite->getFrameCount(), 3);
    // Labels are kept apart from the playlist: frame 0 holds a label and a placement, yet its size
    // is 1.
    EXPECT_EQ(sprite->getPlaylist(0).size(), 1);
    EXPECT_EQ(sprite->getPlaylist(1).size(), 0);
    EXPECT_EQ(sprite->getVersion(), 6);
    EXPECT_FLOAT_EQ(sprite->getFrameRate(), movie->getFrameRate());
    int frame = -1;
    // Lookup ignores case, and frames count from zero: two ShowFrame tags come before "outro", so
    // it names frame 2.
    EXPECT_TRUE(sprite->getLabeledFrame(StringI("OUTRO"), &frame));
    EXPECT_EQ(frame, 2);
    // The sprite's labels are its own.
    EXPECT_FALSE(movie->getLabeledFrame(StringI("intro"), &frame));
    ASSERT_NE(sprite->getCurrentLabels(), nullptr);
    EXPECT_EQ(sprite->getCurrentLabels()->size(), 2);
    // The main timeline went on after the sprite.
    EXPECT_EQ(movie->getFrameCount(), 1);
    // Character 2 is never defined, but loading stays silent, because the id is looked up when the
    // placement runs and not when it is read.
    EXPECT_TRUE(m_host.lines().empty());
}

// The declared count is a minimum and not a limit. A sprite that declares 0 frames and shows none
// still gets one, and a sprite that declares 1 but shows two keeps both and logs the mismatch
// once.
TEST_F(SpriteDefinitionTest, FrameCountZeroIsOneAndExtraFramesAreKept) {
    smart_ptr<MovieDefImpl> empty = movieWithSprite(0, spriteTags({{kTagEnd, {}}}));
    ASSERT_NE(spriteOf(empty.get_ptr()), nullptr);
    EXPECT_EQ(spriteOf(empty.get_ptr())->getFrameCount(), 1);

    const Bytes tags = spriteTags({{kTagShowFrame, {}},
                                   {kTagPlaceObject2, placeObject2Body(placing(1, 2, false))},
                                   {kTagShowFrame, {}},
                                   {kTagEnd, {}}});
    smart_ptr<MovieDefImpl> longer = movieWithSprite(1, tags);
    SpriteDefinition* sprite = spriteOf(longer.get_ptr());
    EXPECT_EQ(sprite->getFrameCount(), 2);
    // The placement stands between the two ShowFrame tags, so it must land in frame 1, the one
    // beyond the declared count.
    EXPECT_EQ(sprite->getPlaylist(1).size(), 1);
    EXPECT_EQ(countLogged("a sprite has more frames than the 1 it declares"), 1);
}

// Reading goes on after the limit is reached, but what it finds is dropped: the label and the
// placement after the surplus frames must not show up anywhere.
TEST_F(SpriteDefinitionTest, FramesPastTheSixteenBitRangeAreNotKept) {
    // This constructor repeats one ShowFrame entry, 5000 more than can be kept. The tags appended
    // below therefore lie well past the last frame kept.
    std::vector<std::pair<int, Bytes>> tags(size_t(MovieDefinitionSub::kMaxFrames) + 5000, {kTagShowFrame, {}});
    tags.push_back({kTagFrameLabel, frameLabel("late")});
    tags.push_back({kTagPlaceObject2, placeObject2Body(placing(1, 2, false))});
    tags.push_back({kTagShowFrame, {}});
    tags.push_back({kTagEnd, {}});
    smart_ptr<MovieDefImpl> movie = movieWithSprite(1, spriteTags(tags));
    SpriteDefinition* sprite = spriteOf(movie.get_ptr());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getFrameCount(), MovieDefinitionSub::kMaxFrames);
    EXPECT_FALSE(sprite->getLabeledFrame(StringI("late"), nullptr));
    // Looks at the last frame kept and at the index just after it. A late placement piled onto the
    // final frame would show at the first, and one stored out of range at the second.
    for (int frame : {MovieDefinitionSub::kMaxFrames - 1, MovieDefinitionSub::kMaxFrames})
        EXPECT_EQ(sprite->getPlaylist(frame).size(), 0) << frame;
    // The line appears once, not once for each of the surplus frames.
    EXPECT_EQ(countLogged("a sprite has more than 65535 frames; the later ones are not kept"), 1);
}

// In both timelines the later of two equal labels wins, so each lookup gives frame 1. The
// difference is the log: the sprite reports the override and the main timeline does not.
TEST_F(SpriteDefinitionTest, DuplicateLabelsOverrideWithALogOnlyInASprite) {
    const Bytes tags = spriteTags({{kTagFrameLabel, frameLabel("loop")},
                                   {kTagShowFrame, {}},
                                   {kTagFrameLabel, frameLabel("Loop")},
                                   {kTagShowFrame, {}},
                                   {kTagEnd, {}}});
    SwfWriter writer;
    writer.setFrameCount(2);
    writer.addTag(kTagDefineSprite, defineSpriteBody(1, 2, tags));
    writer.addTag(kTagFrameLabel, frameLabel("main"));
    writer.addShowFrame();
    writer.addTag(kTagFrameLabel, frameLabel("main"));
    writer.addShowFrame();
    writer.addEnd();
    smart_ptr<MovieDefImpl> movie = load(writer.fws());

    int frame = -1;
    ASSERT_TRUE(spriteOf(movie.get_ptr())->getLabeledFrame(StringI("loop"), &frame));
    EXPECT_EQ(frame, 1);
    ASSERT_TRUE(movie->getLabeledFrame(StringI("main"), &frame));
    EXPECT_EQ(frame, 1);
    const std::vector<std::string> lines = m_host.texts();
    ASSERT_EQ(lines.size(), 1u);
    // Names differing only in case count as duplicates. The text gives the new spelling and its
    // frame first, then the frame that held the name before.
    EXPECT_EQ(lines[0], "addFrameName(1, 'Loop') -- frame name already assigned to frame 0; overriding\n");
}

// Each case hands one kind of resource to a sprite that must not store it, then checks for a
// single error line and for no surviving CountedDef.
TEST_F(SpriteDefinitionTest, RefusedDictionaryEntriesAreLoggedAndFreed) {
    smart_ptr<SpriteDefinition> sprite = new SpriteDefinition(player(), nullptr);
    struct Case {
        const char* message;
        // A lambda without captures converts to this plain function pointer, which is why the
        // sprite and the player are passed as arguments.
        void (*refuse)(SpriteDefinition*, Player*);
    };
    const Case cases[] = {
        {"addCharacter tag appears in sprite tags!\n",
         [](SpriteDefinition* s, Player* p) { s->addCharacter(5, new CountedDef(p)); }},
        {"addFont tag appears in sprite tags!\n", [](SpriteDefinition* s, Player* p) { s->addFont(5, new Font(p)); }},
        {"add_bc appears in sprite tags!\n",
         [](SpriteDefinition* s, Player* p) {
             s->addBitmapCharacter(5, new BitmapCharacter(p, render::createBitmapInfoEmpty(1, 1), nullptr));
         }},
        {"add sam appears in sprite tags!\n",
         [](SpriteDefinition* s, Player* p) { s->addSoundSample(5, new SoundSample(p, -1)); }},
        {"SpriteDefinition::addInitAction called!  Ignored.\n",
         [](SpriteDefinition* s, Player*) { s->addInitAction(5, new ExecuteTag()); }},
        {"can't export from sprite\n",
         [](SpriteDefinition* s, Player* p) {
             // Here the caller holds the reference, and it ends with the lambda. The count returns
             // to zero only if the sprite has not kept a reference of its own.
             smart_ptr<CharacterDef> def = new CountedDef(p);
             s->exportResource(String("name"), def.get_ptr());
         }},
    };
    for (const Case& c : cases) {
        // Clearing first lets the next checks demand exactly one line for this case alone.
        m_host.clearLines();
        c.refuse(sprite.get_ptr(), player());
        ASSERT_EQ(m_host.lines().size(), 1u) << c.message;
        EXPECT_TRUE(m_host.lines()[0].error);
        EXPECT_EQ(m_host.lines()[0].text, c.message);
        EXPECT_EQ(g_liveDefinitions, 0) << c.message;
    }
    // None of it reached the timeline or a dictionary.
    EXPECT_EQ(sprite->getPlaylist(0).size(), 1);
    // Id 5 is the one used by the add calls above, so a stored entry would be found here.
    EXPECT_EQ(sprite->getCharacterDef(5), nullptr);
}

// The button, the video stream and the inner sprite each end in the refused addCharacter, hence
// three log lines. They add nothing to the playlist, which holds just the placement, and do not
// spill into the movie's dictionary either.
TEST_F(SpriteDefinitionTest, DictionaryTagsInsideASpriteLeaveItsTimelineAlone) {
    const Bytes tags = spriteTags({{kTagDefineButton2, defineButton2Body(4, false, {ButtonRecordFields()}, {})},
                                   {kTagDefineVideoStream, defineVideoStreamBody(5, 1, 8, 8, 0, false, 2)},
                                   {kTagDefineSprite, defineSpriteBody(6, 1, spriteTags({{kTagEnd, {}}}))},
                                   {kTagPlaceObject2, placeObject2Body(placing(1, 2, false))},
                                   {kTagShowFrame, {}},
                                   {kTagEnd, {}}});
    smart_ptr<MovieDefImpl> movie = movieWithSprite(1, tags);
    SpriteDefinition* sprite = spriteOf(movie.get_ptr());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(countLogged("addCharacter tag appears in sprite tags!\n"), 3);
    EXPECT_EQ(sprite->getPlaylist(0).size(), 1);
    for (int id : {4, 5, 6}) EXPECT_EQ(movie->getCharacterDef(id), nullptr);
}

// Wraps 40 sprites inside each other and puts the result into sprite 1. The tag at depth 17 is
// skipped whole, so the levels inside it are never opened and the message appears once. The
// outermost sprite must still be usable.
TEST_F(SpriteDefinitionTest, DeeplyNestedSpritesAreCutOff) {
    Bytes tags = spriteTags({{kTagEnd, {}}});
    for (int level = 0; level < 40; ++level) tags = spriteTags({{kTagDefineSprite, defineSpriteBody(2, 1, tags)}});
    smart_ptr<MovieDefImpl> movie = movieWithSprite(1, tags);
    ASSERT_NE(spriteOf(movie.get_ptr()), nullptr);
    EXPECT_EQ(countLogged("is nested 17 tags deep; skipped"), 1);
}

TEST_F(SpriteDefinitionTest, ASpriteWhoseDataEndsEarlyIsReadUpToThatEnd) {
    // The sprite tag and the file both claim 4,000 bytes more than there are: past the
    // data the stream stands still, and the sprite's reading must end there.
    const Bytes tags = spriteTags({{kTagPlaceObject2, placeObject2Body(placing(1, 2, false))}, {kTagShowFrame, {}}});
    Bytes body = defineSpriteBody(1, 2, tags);
    const size_t claimed = body.size() + 4000;
    Bytes header = SwfWriter::tagBytes(kTagDefineSprite, {}, true);
    // The forced long header is two bytes of code followed by a 32-bit length, low byte first.
    // Bytes 2 to 5 are overwritten with the false length, and header and body then go in raw so
    // that the writer does not frame them with the true one.
    for (int i = 0; i < 4; ++i) header[2 + i] = static_cast<uint8_t>(claimed >> (8 * i));
    // Compressed data reaches the reader through inflation and plain data directly, so running out
    // is checked on both paths.
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        SwfWriter writer;
        writer.setVersion(10);
        writer.addRaw(header);
        writer.addRaw(body);
        writer.setDeclaredLength(static_cast<uint32_t>(8 + 5 + claimed + 100));
        smart_ptr<MovieDefImpl> movie = load(compressed ? writer.cws() : writer.fws());
        ASSERT_NE(movie, nullptr);
        SpriteDefinition* sprite = spriteOf(movie.get_ptr());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getPlaylist(0).size(), 1);
    }
}

// A script can keep a clip, and so its sprite's definition, after the movie is gone.
TEST_F(SpriteDefinitionTest, ASpriteKeptPastItsMovieHasNoParent) {
    smart_ptr<MovieDefImpl> movie =
        movieWithSprite(1, spriteTags({{kTagPlaceObject2, placeObject2Body(placing(1, 2, false))},
                                       {kTagShowFrame, {}},
                                       {kTagEnd, {}}}), 6);
    // Takes a counted reference before the movie is released; the raw pointer from spriteOf would
    // not keep the definition alive.
    smart_ptr<SpriteDefinition> kept = spriteOf(movie.get_ptr());
    ASSERT_NE(kept.get_ptr(), nullptr);
    // Gives up the test's reference to the movie. The sprite must not keep its parent alive, and
    // its link to it has to read as null afterwards.
    movie = nullptr;
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getCharacterDef(2), nullptr);
    EXPECT_EQ(kept->getBitmapCharacter(2), nullptr);
    // Was 6 while the movie lived: the version is asked of the parent, and 0 is the answer without
    // one.
    EXPECT_EQ(kept->getVersion(), 0);
    // An instance of it runs its frame without a definition to place.
    smart_ptr<Character> clip = kept->createCharacterInstance(nullptr, 1);
    ASSERT_NE(clip.get_ptr(), nullptr);
    // The placement is still in the playlist, but its character can no longer be found, so running
    // it logs the id and places nothing.
    clip->executeFrameTags(0, false);
    EXPECT_EQ(countLogged("unknown cid = 2"), 1);
}

TEST_F(SpriteDefinitionTest, RunTimeSpriteHasOneFrameOfOneIdleTag) {
    smart_ptr<SpriteDefinition> sprite = new SpriteDefinition(player(), nullptr);
    EXPECT_EQ(sprite->getFrameCount(), 1);
    // A sprite made at run time has no tags to wait for, so it counts as loaded from the start.
    EXPECT_EQ(sprite->getLoadingFrame(), 1);
    ASSERT_EQ(sprite->getPlaylist(0).size(), 1);
    ExecuteTag* idle = sprite->getPlaylist(0)[0];
    EXPECT_FALSE(idle->isPlaceTag());
    EXPECT_FALSE(idle->isActionTag());
    // The value -1 says that the tag neither adds nor replaces anything at a depth.
    EXPECT_EQ(idle->getDepthIdOfReplaceOrAddTag(), -1);
    // Asking past the last frame gives an empty playlist, so callers may probe one frame too far.
    EXPECT_EQ(sprite->getPlaylist(1).size(), 0);
    // Dictionary lookups go to the parent; with none, each kind of resource comes back as null.
    EXPECT_EQ(sprite->getCharacterDef(1), nullptr);
    EXPECT_EQ(sprite->getFont(1), nullptr);
    EXPECT_EQ(sprite->getBitmapCharacter(1), nullptr);
    EXPECT_EQ(sprite->getSoundSample(1), nullptr);
    EXPECT_EQ(sprite->getExportedResource(String("x")).get_ptr(), nullptr);
    EXPECT_EQ(sprite->getVersion(), 0);
    EXPECT_FLOAT_EQ(sprite->getFrameRate(), 0.0f);
    EXPECT_FLOAT_EQ(sprite->getWidthPixels(), 1.0f);
    EXPECT_EQ(sprite->createInstance(), nullptr);

    // Its instances are movie clips of it.
    smart_ptr<Character> clip = sprite->createCharacterInstance(nullptr, 3);
    ASSERT_NE(clip.get_ptr(), nullptr);
    EXPECT_TRUE(clip->is(AS_SPRITE));
    EXPECT_EQ(clip->getCharacterDef(), sprite.get_ptr());
    EXPECT_EQ(clip->getId(), 3);
}

// Frame 0 adds A at 1 and B at 2; frame 1 moves 1, replaces 2 by C and adds A at 3;
// frame 2 removes 3 and moves 1 again.
TEST_F(SpriteDefinitionTest, ForwardThenBackRestoresTheFirstFrame) {
    const Bytes tags = spriteTags({
        {kTagPlaceObject2, placeObject2Body(placing(1, 10, false, 5))},
        {kTagPlaceObject2, placeObject2Body(placing(2, 11, false, 6))},
        {kTagShowFrame, {}},
        {kTagPlaceObject2, placeObject2Body(placing(1, {}, true, 50))},
        {kTagPlaceObject2, placeObject2Body(placing(2, 12, true))},
        {kTagPlaceObject2, placeObject2Body(placing(3, 10, false, 7))},
        {kTagShowFrame, {}},
        {kTagRemoveObject2, removeObject2Body(3)},
        {kTagPlaceObject2, placeObject2Body(placing(1, {}, true, 500))},
        {kTagShowFrame, {}},
        {kTagEnd, {}},
    });
    smart_ptr<MovieDefImpl> movie = movieWithSprite(3, tags);
    // The boxes are added after loading, which works because the placements look up their ids when
    // they run.
    for (int id : {10, 11, 12}) defineBox(movie.get_ptr(), id);
    smart_ptr<swftest::TimelineDriver> driver = drive(spriteOf(movie.get_ptr()));

    driver->enterFrame(0);
    const std::vector<std::string> first = driver->displayState();
    // Each string starts with depth, character id and x in pixels: "1 10  5" is character 10 at
    // depth 1, moved by 5 pixels.
    EXPECT_EQ(first, (std::vector<std::string>{"1 10  5 0 1 0", "2 11  6 0 1 0"}));

    driver->gotoFrame(2);
    // Depth 2 now shows character 12 but keeps x = 6, because the replace had no matrix. Depth 3
    // was filled in frame 1 and emptied in frame 2, so it is missing.
    EXPECT_EQ(driver->displayState(), (std::vector<std::string>{"1 10  500 0 1 0", "2 12  6 0 1 0"}));
    // Frame 1 ran in state mode on the way.
    EXPECT_EQ(driver->callsOf(TimelineCall::ADD).size(), 3u);

    driver->gotoFrame(0);
    // Going back has to undo the move at depth 1 (500 to 5) and the replace at depth 2 (12 to 11),
    // taking the old values from the tags of frame 0.
    EXPECT_EQ(driver->displayState(), first);
    EXPECT_TRUE(m_host.lines().empty());
}

// A replace at an empty depth still puts its character there. Going back then searches the earlier
// frames for what stood at that depth, finds nothing and logs an error.
TEST_F(SpriteDefinitionTest, ReversingAReplaceOfANeverFilledDepthLogs) {
    const Bytes tags = spriteTags({{kTagShowFrame, {}},
                                   {kTagPlaceObject2, placeObject2Body(placing(4, 10, true))},
                                   {kTagShowFrame, {}},
                                   {kTagEnd, {}}});
    smart_ptr<MovieDefImpl> movie = movieWithSprite(2, tags);
    defineBox(movie.get_ptr(), 10);
    smart_ptr<swftest::TimelineDriver> driver = drive(spriteOf(movie.get_ptr()));
    driver->enterFrame(0);
    driver->gotoFrame(1);
    ASSERT_NE(driver->at(4), nullptr);
    driver->gotoFrame(0);
    ASSERT_EQ(m_host.lines().size(), 1u);
    // The two numbers match the frame being undone, 1, and the depth, 4.
    EXPECT_EQ(m_host.lines()[0].text, "reverse REPLACE can't find previous replace or add tag(1, 4)\n");
    EXPECT_TRUE(m_host.lines()[0].error);
}

}  // namespace

// Place, remove and background tags: what the flags of a place tag make of it, the
// records it hands to the timeline, its ratio and depth keys, and what a step back asks.

#include <gtest/gtest.h>

#include "swf/core/CxForm.h"
#include "swf/core/Matrix.h"
#include "swf/core/PlaceObject2.h"
#include "swf/core/RemoveObject2.h"
#include "swf/core/SetBackgroundColor.h"
#include "swf/core/SwfEvent.h"
#include "swf/vm/EventId.h"
#include "swf/render/Effect.h"
#include "tests/support/As2Programs.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/TimelineFixture.h"

using namespace swf;
using namespace testsupport;
using swftest::TimelineCall;

namespace {

// Offsets are given in twips, twentieths of a pixel, while a loaded tag holds pixels: the 200 and
// 400 used below come back as 10 and 20 in m02 and m12.
MatrixRecord translation(int xTwips, int yTwips) {
    MatrixRecord matrix;
    matrix.translateX = xTwips;
    matrix.translateY = yTwips;
    return matrix;
}

// Entry 3 is the alpha multiplier, in units of 1/256, so 128 is read back as 0.5 by a PlaceObject3
// tag. A PlaceObject tag has no room for alpha terms, and there the value is lost and reads as 1.
CxFormRecord halfAlpha() {
    CxFormRecord cxform;
    cxform.hasMult = true;
    cxform.mult[3] = 128;
    return cxform;
}

class PlaceTagTest : public swftest::TimelineFixture {
protected:
    // The cast is unchecked: index must name a place tag in that frame's playlist. Tests that
    // depend on the number of tags assert the playlist size first.
    static PlaceObject2* placeTag(MovieDefImpl* movie, int frame, int index) {
        return static_cast<PlaceObject2*>(movie->getPlaylist(frame)[index]);
    }
};

// Checks the two flags twice: once as the type the loaded tag reports, and once as the call the
// timeline receives when the frame runs. A tag with neither flag still counts as a PLACE and adds
// character 0.
TEST_F(PlaceTagTest, FlagsDecideAddMoveOrReplace) {
    struct Case {
        bool hasCharacter;
        bool move;
        PlaceObject2::PlaceType type;
        TimelineCall::Op op;
        // The -1 in the MOVE row is a filler, since the id is not compared for moves.
        int id;
    };
    const Case cases[] = {
        {true, true, PlaceObject2::REPLACE, TimelineCall::REPLACE, 7},
        {false, true, PlaceObject2::MOVE, TimelineCall::MOVE, -1},
        {true, false, PlaceObject2::PLACE, TimelineCall::ADD, 7},
        {false, false, PlaceObject2::PLACE, TimelineCall::ADD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hasCharacter) + " " + std::to_string(c.move));
        PlaceRecord place;
        place.depth = 3;
        // Without a character the field stays as PlaceRecord leaves it, which is what makes the
        // body carry no character flag.
        if (c.hasCharacter) place.characterId = 7;
        place.move = c.move;
        smart_ptr<MovieDefImpl> movie = movieOf({{kTagPlaceObject2, placeObject2Body(place)}});
        ASSERT_EQ(movie->getPlaylist(0).size(), 1);
        PlaceObject2* tag = placeTag(movie.get_ptr(), 0, 0);
        EXPECT_EQ(tag->getPlaceType(), c.type);

        // Loading has already fixed the type; entering the frame executes the tag and lets the
        // driver record the resulting call.
        smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
        driver->enterFrame(0);
        ASSERT_EQ(driver->calls.size(), 1u);
        EXPECT_EQ(driver->calls[0].op, c.op);
        EXPECT_EQ(driver->calls[0].depth, 3);
        // A move keeps whatever character is at the depth, so its call has no id worth comparing.
        if (c.op != TimelineCall::MOVE) EXPECT_EQ(driver->calls[0].id, c.id);
        // Codes 26 and 70 replace what occupies the depth.
        if (c.op == TimelineCall::ADD) EXPECT_TRUE(driver->calls[0].replaceIfOccupied);
    }
}

// An add hands missing records on as null, unlike a replace, which fills a missing matrix or
// colour transform with an earlier record or the identity.
TEST_F(PlaceTagTest, MatrixOnlyAddPassesNoColourTransform) {
    PlaceRecord place;
    place.depth = 2;
    place.matrix = translation(200, 400);
    smart_ptr<MovieDefImpl> movie = movieOf({{kTagPlaceObject2, placeObject2Body(place)}});
    PlaceObject2* tag = placeTag(movie.get_ptr(), 0, 0);
    // Null here means that the tag did not carry the record, so code using these getters has to
    // test the pointer before reading through it.
    EXPECT_EQ(tag->getCxForm(), nullptr);
    EXPECT_EQ(tag->getName(), nullptr);
    EXPECT_EQ(tag->getEffect(), nullptr);
    EXPECT_EQ(tag->getEvents(), nullptr);

    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    ASSERT_EQ(driver->calls.size(), 1u);
    const TimelineCall& add = driver->calls[0];
    EXPECT_EQ(add.op, TimelineCall::ADD);
    EXPECT_EQ(add.cxform, nullptr);
    EXPECT_EQ(add.effect, nullptr);
    // Has to stop the test on failure, because the element checks below read through the pointer.
    ASSERT_NE(add.matrix, nullptr);
    // The timeline is handed the tag's own record.
    EXPECT_EQ(add.matrix, tag->getMatrix());
    // 200 twips / 20 = 10 pixels across, and 400 / 20 = 20 pixels down.
    EXPECT_FLOAT_EQ(add.matrix->m02, 10.0f);
    EXPECT_FLOAT_EQ(add.matrix->m12, 20.0f);
}

TEST_F(PlaceTagTest, PlaceObjectWithoutColourDataRecordsTheIdentityForItsDepth) {
    // Kept in a named variable because the body writer takes the colour transform by address.
    const CxFormRecord half = halfAlpha();
    PlaceRecord move;
    move.depth = 4;
    move.move = true;
    // The first two tags share depth 4, so the move has a predecessor there. The third sits at
    // depth 5 and leaves that pair undisturbed.
    smart_ptr<MovieDefImpl> movie = movieOf({
        {kTagPlaceObject, placeObjectBody(9, 4, translation(20, 20))},
        {kTagPlaceObject2, placeObject2Body(move)},
        {kTagPlaceObject, placeObjectBody(9, 5, translation(0, 0), &half)},
    });
    ASSERT_EQ(movie->getPlaylist(0).size(), 3);
    PlaceObject2* first = placeTag(movie.get_ptr(), 0, 0);
    ASSERT_NE(first->getCxForm(), nullptr);
    ASSERT_NE(first->getMatrix(), nullptr);
    // The identity multiplies by 1 and adds 0 in all four channels, alpha included, although the
    // tag carried no colour bytes at all.
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(first->getCxForm()->m_[c][CxForm::MULT], 1.0f);
        EXPECT_FLOAT_EQ(first->getCxForm()->m_[c][CxForm::ADD], 0.0f);
    }
    // The move at the same depth finds both records of the PlaceObject as its previous ones.
    PlaceObject2* second = placeTag(movie.get_ptr(), 0, 1);
    // Both comparisons are by address: the move refers to the earlier tag's records and holds no
    // copies, so those records must outlive any use of the move.
    EXPECT_EQ(second->getPreviousCxForm(), first->getCxForm());
    EXPECT_EQ(second->getPreviousMatrix(), first->getMatrix());
    // An RGB colour transform without alpha terms.
    PlaceObject2* third = placeTag(movie.get_ptr(), 0, 2);
    // The 0.5 set by halfAlpha does not survive the PlaceObject format, so alpha falls back to a
    // multiplier of 1.
    EXPECT_FLOAT_EQ(third->getCxForm()->m_[CxForm::ALPHA][CxForm::MULT], 1.0f);

    // PlaceObject adds without replacing.
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    // Runs all three tags of the frame in playlist order, so call 0 belongs to the first
    // PlaceObject.
    driver->enterFrame(0);
    EXPECT_FALSE(driver->calls[0].replaceIfOccupied);
    EXPECT_EQ(driver->calls[0].cxform, first->getCxForm());
}

// The 16-bit ratio is divided by 65535, not 65536, so that the largest value gives exactly 1. The
// middle value 32768 therefore passes slightly more than one half, about 0.500008.
TEST_F(PlaceTagTest, RatioIsPassedAsAFraction) {
    const struct {
        int raw;
        float passed;
    } cases[] = {{65535, 1.0f}, {32768, 32768.0f / 65535.0f}, {0, 0.0f}};
    for (const auto& c : cases) {
        PlaceRecord place;
        place.characterId = 1;
        place.ratio = c.raw;
        smart_ptr<MovieDefImpl> movie = movieOf({{kTagPlaceObject2, placeObject2Body(place)}});
        smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
        driver->enterFrame(0);
        ASSERT_EQ(driver->calls.size(), 1u);
        EXPECT_FLOAT_EQ(driver->calls[0].ratio, c.passed) << c.raw;
        // The tag keeps the integer as it was read; the fraction exists just in the call to the
        // timeline.
        EXPECT_EQ(placeTag(movie.get_ptr(), 0, 0)->getRawRatio(), c.raw);
    }
}

// A key packs the depth into the upper 16 bits and a character id into the lower 16. It is what a
// step back uses to look for the tag that filled a depth.
TEST_F(PlaceTagTest, DepthKeysOfAddReplaceAndMoveTags) {
    PlaceRecord add2;
    add2.depth = 3;
    add2.characterId = 7;
    PlaceRecord replace;
    replace.depth = 3;
    replace.characterId = 8;
    replace.move = true;
    PlaceRecord move;
    move.depth = 3;
    move.move = true;
    smart_ptr<MovieDefImpl> movie = movieOf({
        {kTagPlaceObject2, placeObject2Body(add2)},
        {kTagPlaceObject, placeObjectBody(7, 3, MatrixRecord())},
        {kTagPlaceObject2, placeObject2Body(replace)},
        {kTagPlaceObject2, placeObject2Body(move)},
        {kTagPlaceObject3, placeObject3Body(add2)},
    });
    ASSERT_EQ(movie->getPlaylist(0).size(), 5);
    // PlaceObject names its character, giving (3 << 16) | 7 = 196615. Adds and replaces from
    // PlaceObject2 and PlaceObject3 use 0xFFFF in place of the id, giving 262143 whatever the
    // character. A move puts nothing new at the depth, so it has no key and returns -1.
    const int expected[] = {(3 << 16) | 0xFFFF, (3 << 16) | 7, (3 << 16) | 0xFFFF, -1, (3 << 16) | 0xFFFF};
    for (int i = 0; i < 5; ++i) {
        ExecuteTag* tag = movie->getPlaylist(0)[i];
        EXPECT_TRUE(tag->isPlaceTag());
        // The depth is reported for the move as well, even though its key is -1.
        EXPECT_EQ(tag->getDepth(), 3);
        EXPECT_EQ(tag->getDepthIdOfReplaceOrAddTag(), expected[i]) << i;
    }
}

// A class name, a cache-as-bitmap byte, a visibility byte and an opaque background are
// read past: what follows them (the blend mode before, the clip actions after) reads
// from where it is.
TEST_F(PlaceTagTest, PlaceObject3FieldsThePlayerDoesNotUseAreReadPast) {
    PlaceRecord place;
    place.depth = 3;
    place.characterId = 2;
    place.name = "clip";
    place.blendMode = 5;
    place.className = "game.Badge";
    place.cacheAsBitmap = 1;
    place.visible = 1;
    place.opaqueBackground = 0xFF8040C0u;
    // The first value is the event flags, whose lowest bit must come out as the LOAD event below.
    place.clipEvents = {{0x1, -1, traceBlock("loaded")}};
    smart_ptr<MovieDefImpl> movie = movieOf({{kTagPlaceObject3, placeObject3Body(place)}});
    PlaceObject2* tag = placeTag(movie.get_ptr(), 0, 0);
    ASSERT_NE(tag, nullptr);
    ASSERT_NE(tag->getName(), nullptr);
    EXPECT_STREQ(tag->getName()->c_str(), "clip");
    ASSERT_NE(tag->getEffect(), nullptr);
    EXPECT_EQ(tag->getEffect()->m_blendMode, 5);
    // The clip actions are the last field of the tag. One byte too many or too few read for an
    // earlier field would shift them and change the count or the event id.
    ASSERT_NE(tag->getEvents(), nullptr);
    ASSERT_EQ(tag->getEvents()->size(), 1);
    EXPECT_EQ((*tag->getEvents())[0]->m_event.m_id, EventId::LOAD);
    // No frame has been entered, so the attached trace has not run, and loading itself must not
    // have sent the host a line either.
    EXPECT_TRUE(m_host.lines().empty());
}

TEST_F(PlaceTagTest, NamedPlaceObject3CarriesItsEffect) {
    PlaceRecord place;
    place.depth = 6;
    place.characterId = 2;
    place.name = "clip";
    place.clipDepth = 9;
    place.cxform = halfAlpha();
    // The blur sizes are 16.16 fixed-point numbers, so 4 << 16 stands for 4.0 and 2 << 16 for 2.0.
    // The test goes on to check the filter's kind and count, not these sizes.
    place.filterList = filterList({blurFilter(4 << 16, 2 << 16, 1)});
    place.blendMode = 3;
    smart_ptr<MovieDefImpl> movie = movieOf({{kTagPlaceObject3, placeObject3Body(place)}});
    PlaceObject2* tag = placeTag(movie.get_ptr(), 0, 0);
    // The three assertions on pointers and size guard the reads that follow them, so a failed
    // parse ends the test without a crash.
    ASSERT_NE(tag->getName(), nullptr);
    EXPECT_STREQ(tag->getName()->c_str(), "clip");
    // Interned: the player's string cache holds the name.
    EXPECT_EQ(tag->getName(), player()->getStringCache().get(String("clip")));
    ASSERT_NE(tag->getEffect(), nullptr);
    EXPECT_EQ(tag->getEffect()->m_blendMode, 3);
    ASSERT_EQ(tag->getEffect()->m_filters.size(), 1);
    EXPECT_EQ(tag->getEffect()->m_filters[0].m_kind, Filter::BLUR);

    // The movie places character 2 without defining it. The checks on the child at depth 6 need a
    // real character, so one is added before the frame runs.
    defineBox(movie.get_ptr(), 2);
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    const TimelineCall& add = driver->calls.at(0);
    EXPECT_EQ(add.name, "clip");
    EXPECT_EQ(add.clipDepth, 9);
    // Same address, so the effect reaches the timeline without being copied.
    EXPECT_EQ(add.effect, tag->getEffect());
    // The alpha multiplier 128 / 256 arrives as 0.5, since the colour transform of this tag
    // version includes alpha.
    EXPECT_FLOAT_EQ(add.cxform->m_[CxForm::ALPHA][CxForm::MULT], 0.5f);
    Character* child = driver->at(6);
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->getName().c_str(), "clip");
    EXPECT_EQ(child->getClipDepth(), 9);
}

// Resolves each missing record separately: the latest one at the same depth wins, and the shared
// identity object serves when there is none.
TEST_F(PlaceTagTest, ReplaceWithoutRecordsFallsBackToThePreviousOnesThenTheIdentity) {
    PlaceRecord add;
    add.depth = 1;
    add.characterId = 1;
    add.matrix = translation(100, 0);
    PlaceRecord replace;
    replace.depth = 1;
    replace.characterId = 2;
    replace.move = true;
    // Identical except for depth 2, where nothing was placed before, so no earlier record can be
    // found.
    PlaceRecord replaceElsewhere = replace;
    replaceElsewhere.depth = 2;
    smart_ptr<MovieDefImpl> movie = movieOf({{kTagPlaceObject2, placeObject2Body(add)},
                                             {kTagPlaceObject2, placeObject2Body(replace)},
                                             {kTagPlaceObject2, placeObject2Body(replaceElsewhere)}});
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    // Leaves out the initial add, so index 0 is the replace at depth 1 and index 1 the one at
    // depth 2.
    const std::vector<TimelineCall> replaces = driver->callsOf(TimelineCall::REPLACE);
    ASSERT_EQ(replaces.size(), 2u);
    // The add at depth 1 carried a matrix but no colour transform. The replace therefore reuses
    // the matrix by address and takes the identity for the colours.
    EXPECT_EQ(replaces[0].matrix, placeTag(movie.get_ptr(), 0, 0)->getMatrix());
    EXPECT_EQ(replaces[0].cxform, &CxForm::identity);
    EXPECT_EQ(replaces[1].matrix, &Matrix::identity);
    EXPECT_EQ(replaces[1].effect, nullptr);
}

TEST_F(PlaceTagTest, RemoveTagsAndTheirStepBack) {
    PlaceRecord add;
    add.depth = 5;
    add.characterId = 3;
    // Two frames are needed, one that adds and one that removes, so the file is written tag by tag
    // and its frame count set to match.
    SwfWriter writer;
    writer.addTag(kTagPlaceObject2, placeObject2Body(add));
    writer.addShowFrame();
    writer.addTag(kTagRemoveObject, removeObjectBody(3, 5));
    writer.addTag(kTagRemoveObject2, removeObject2Body(8));
    writer.addShowFrame();
    writer.addEnd();
    writer.setFrameCount(2);
    smart_ptr<MovieDefImpl> movie = load(writer.fws());
    ASSERT_EQ(movie->getPlaylist(1).size(), 2);
    // Both tag codes load as the same class. They differ in the id: RemoveObject stores one, while
    // RemoveObject2 holds a depth alone and reports -1.
    auto* removeObject = static_cast<remove_object_2*>(movie->getPlaylist(1)[0]);
    auto* removeObject2 = static_cast<remove_object_2*>(movie->getPlaylist(1)[1]);
    EXPECT_TRUE(removeObject->isRemoveTag());
    EXPECT_EQ(removeObject->getRemovedId(), 3);
    EXPECT_EQ(removeObject->getRemovedDepth(), 5);
    EXPECT_EQ(removeObject2->getRemovedId(), -1);
    EXPECT_EQ(removeObject2->getRemovedDepth(), 8);

    defineBox(movie.get_ptr(), 3);
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    // Executes the removes of frame 1, after which depth 5 must be empty.
    driver->gotoFrame(1);
    EXPECT_EQ(driver->at(5), nullptr);
    // Clears what the forward run left behind, so that the messages checked below can come from
    // nothing but the step back.
    driver->calls.clear();
    m_host.clearLines();

    // Back to frame 0: the remove at depth 8 has nothing before it; the RemoveObject names
    // character 3, whose key no PlaceObject2 has.
    driver->gotoFrame(0);
    // The numbers in the message are the frame of the remove tag and its depth. At depth 5 the add
    // is filed under (5 << 16) | 0xFFFF = 393215, while the RemoveObject asks for (5 << 16) | 3 =
    // 327683, so the two do not meet.
    EXPECT_TRUE(logged("reverse REMOVE can't find previous replace or add tag(1, 8)\n"));
    EXPECT_TRUE(logged("reverse REMOVE can't find previous replace or add tag(1, 5)\n"));
}

// The tag stores red, green and blue. Alpha is read from the timeline each time the tag runs, so
// one loaded tag gives different colours as the driver's alpha changes.
TEST_F(PlaceTagTest, BackgroundColourTakesTheCurrentAlpha) {
    smart_ptr<MovieDefImpl> movie = movieOf({{kTagSetBackgroundColor, backgroundColorBody(10, 20, 30)}});
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    for (float alpha : {1.0f, 0.5f, 0.0f}) {
        driver->backgroundAlpha = alpha;
        driver->calls.clear();
        driver->enterFrame(0);
        ASSERT_EQ(driver->calls.size(), 1u);
        const Color& color = driver->calls[0].color;
        EXPECT_EQ(color.m_r, 10);
        EXPECT_EQ(color.m_g, 20);
        EXPECT_EQ(color.m_b, 30);
        // Rounds to the nearest step: 0.5 * 255 + 0.5 = 128, while 1.0 gives 255.5, which is cut
        // to 255.
        EXPECT_EQ(color.m_a, static_cast<int>(alpha * 255.0f + 0.5f));
    }
    // Stepping back runs it again.
    driver->calls.clear();
    // Called directly instead of through gotoFrame. Stepping back sets this tag's own colour again
    // and looks for no earlier one.
    movie->getPlaylist(0)[0]->executeStateReverse(driver.get_ptr(), 0);
    EXPECT_EQ(driver->callsOf(TimelineCall::BACKGROUND).size(), 1u);
}

}  // namespace

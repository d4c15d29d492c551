// The filter classes of flash.filters with their records, the filters member of movie
// clips that copies them into the clip's effect, and the Video class of flash.media.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/core/VideoStreamInstance.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/lib/ASBitmapFilter.h"
#include "swf/lib/ASPoint.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/swf/MovieFixture.h"
#include "tests/support/swf/ScriptCalls.h"

using namespace swf;
using swftest::callMethod;
using swftest::construct;
using swftest::get;
using swftest::set;

namespace {

class Filters : public swftest::MovieFixture {
protected:
    void SetUp() override {
        MovieFixture::SetUp();
        player()->setAS3(true);
    }

    // Null comes back both when construction fails and when the object made is not a filter, so
    // check the result before using it. The returned smart_ptr takes its own reference before the
    // local one is released.
    smart_ptr<ASBitmapFilter> filter(const char* name, const std::vector<ASValue>& args = {}) {
        smart_ptr<ASObject> made = construct(player(), "flash.filters", name, args);
        return made && made->is(AS_BITMAP_FILTER) ? static_cast<ASBitmapFilter*>(made.get_ptr()) : nullptr;
    }
    // Builds a script Array with the values in the given order. Callers that pass the result
    // straight on with get_ptr() rely on the temporary living until the end of that full
    // expression.
    smart_ptr<ASArray> list(const std::vector<ASValue>& values) {
        smart_ptr<ASArray> made = createArray(player());
        for (const ASValue& value : values) made->push(value);
        return made;
    }
    // The cast is unchecked: the caller must already know that the object is an Array and not
    // null.
    static std::vector<double> numbers(ASObject* values) {
        std::vector<double> out;
        ASArray* array = static_cast<ASArray*>(values);
        for (int i = 0; i < array->size(); ++i) out.push_back((*array)[i].toNumber());
        return out;
    }
};

TEST_F(Filters, BitmapFilterItselfMakesNoObjects) {
    // The base class can be looked up as a superclass, but constructing it gives null, while its
    // three subclasses name it as their direct parent.
    EXPECT_EQ(nullptr, construct(player(), "flash.filters", "BitmapFilter"));
    for (const char* name : {"BlurFilter", "ColorMatrixFilter", "DisplacementMapFilter"}) {
        ASClass* cls = player()->getAS3Engine().findClass(String("flash.filters"), String(name), true);
        ASSERT_NE(nullptr, cls) << name;
        ASSERT_NE(nullptr, cls->getSuperClass()) << name;
        EXPECT_STREQ("BitmapFilter", cls->getSuperClass()->getName().c_str());
    }
}

TEST_F(Filters, BlurParameters) {
    struct Row {
        std::vector<ASValue> args;
        float x;
        float y;
        int passes;
    };
    // Each missing argument falls back on its own: one argument of 8 sets blurX and leaves blurY
    // at 4 and the passes at 1. Blur sizes keep their fraction, but the passes lose it, so 3.7
    // becomes 3.
    const Row rows[] = {
        {{}, 4, 4, 1},
        {{ASValue(8)}, 8, 4, 1},
        {{ASValue(1.5), ASValue(2), ASValue(3.7)}, 1.5f, 2, 3},
    };
    for (const Row& row : rows) {
        smart_ptr<ASBitmapFilter> blur = filter("BlurFilter", row.args);
        ASSERT_NE(nullptr, blur);
        const Filter& record = blur->getFilter();
        EXPECT_EQ(Filter::BLUR, record.m_kind);
        EXPECT_EQ((std::vector<float>{row.x, row.y}), (std::vector<float>{record.m_blurX, record.m_blurY}));
        EXPECT_EQ(row.passes, record.m_blurPasses);
        // The script property and the record must agree. The sizes used here, such as 1.5 and
        // 0.25, are exact in a float, so they can be compared without a tolerance.
        EXPECT_EQ(row.x, get(blur, "blurX").toNumber());
    }
    smart_ptr<ASBitmapFilter> blur = filter("BlurFilter");
    set(blur, "blurY", ASValue(0.25));
    // A write to the property reaches the filter's record at once; no later step is needed to
    // carry it over.
    EXPECT_EQ(0.25f, blur->getFilter().m_blurY);
}

TEST_F(Filters, AColourMatrixReadsBackAsItsTwentyNumbers) {
    // Four rows of five: four multipliers and then an offset. The offsets stand at indices 4, 9,
    // 14 and 19, here 128, 0, 0 and -256.
    const std::vector<double> identity = {1, 0, 0, 0, 128, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, -256};
    std::vector<ASValue> values;
    for (double n : identity) values.push_back(ASValue(n));
    smart_ptr<ASBitmapFilter> matrix = filter("ColorMatrixFilter", {ASValue(list(values).get_ptr())});
    ASSERT_NE(nullptr, matrix);
    const Filter& record = matrix->getFilter();
    EXPECT_EQ(Filter::COLOR_MATRIX, record.m_kind);
    // Offsets are divided by 256, not 255, on their way into the record: 128 / 256 = 0.5, and -256
    // / 256 = -1. Both are exact, so the numbers read back below equal the input.
    EXPECT_EQ(0.5f, record.m_colorMatrix.offsets[0]);
    EXPECT_EQ(-1.0f, record.m_colorMatrix.offsets[3]);
    // Input channel i into output channel o at i x 4 + o: red into red, green into green.
    EXPECT_EQ(1, record.m_colorMatrix.multipliers[0]);
    EXPECT_EQ(1, record.m_colorMatrix.multipliers[5]);

    ASObject* first = get(matrix, "matrix").toObject();
    ASSERT_TRUE(first && first->is(AS_ARRAY));
    EXPECT_EQ(identity, numbers(first));
    // A 21st number is put into the Array that the getter handed out. It must not reach the
    // matrix, and the next read has to remove it again.
    static_cast<ASArray*>(first)->push(ASValue(99));
    EXPECT_EQ(first, get(matrix, "matrix").toObject());  // the same Array, refilled
    // This depends on the read just above, which refills the Array: before that it still held the
    // extra 99. A script that keeps the Array sees its contents replaced on a later read.
    EXPECT_EQ(identity, numbers(first));

    // A shorter Array counts the missing numbers as 0; another value is ignored.
    set(matrix, "matrix", ASValue(list({ASValue(2), ASValue(3)}).get_ptr()));
    std::vector<double> short_ = {2, 3};
    short_.resize(20, 0);
    // Setting {2, 3} gives 2, 3 and eighteen zeros, so nothing of the earlier identity matrix
    // remains.
    EXPECT_EQ(short_, numbers(get(matrix, "matrix").toObject()));
    set(matrix, "matrix", ASValue(7));
    EXPECT_EQ(short_, numbers(get(matrix, "matrix").toObject()));

    // Only exactly one Array argument sets the matrix.
    for (const std::vector<ASValue>& args : {std::vector<ASValue>{}, {ASValue(list(values).get_ptr()), ASValue(1)},
                                              {ASValue(5)}}) {
        // No argument, an Array followed by a second argument, and a number alone all end the same
        // way. The result is twenty zeros, not the identity, so such a filter does not pass
        // colours through.
        smart_ptr<ASBitmapFilter> zero = filter("ColorMatrixFilter", args);
        EXPECT_EQ(std::vector<double>(20, 0), numbers(get(zero, "matrix").toObject()));
    }
}

TEST_F(Filters, ADisplacementMapKeepsChannelIndices) {
    smart_ptr<ASObject> map = construct(player(), "flash.display", "BitmapData", {ASValue(16), ASValue(16)});
    smart_ptr<ASObject> point = new ASPoint(player(), 3, 4);
    smart_ptr<ASBitmapFilter> displace =
        filter("DisplacementMapFilter", {ASValue(map.get_ptr()), ASValue(point.get_ptr()), ASValue(1), ASValue(8),
                                         ASValue(10), ASValue(20)});
    ASSERT_NE(nullptr, displace);
    const Filter& record = displace->getFilter();
    EXPECT_EQ(Filter::DISPLACEMENT_MAP, record.m_kind);
    // Scripts name a channel by a single bit, the record by the bit's index: 1 is bit 0 and gives
    // 0, 8 is bit 3 and gives 3.
    EXPECT_EQ(0, record.m_displacement.componentX);
    EXPECT_EQ(3, record.m_displacement.componentY);
    // The record refers to the bitmap inside the BitmapData, not to the script object. The script
    // object itself is what the mapBitmap property returns further down.
    EXPECT_EQ(static_cast<ASBitmapData*>(map.get_ptr())->getBitmapInfo(), record.m_mapBitmap.get_ptr());
    struct Member {
        const char* name;
        double value;
    };
    // The components read back as bits, 1 and 8, although the record holds 0 and 3. The map scales
    // were not among the six constructor arguments and start at 1.
    const Member members[] = {{"componentX", 1}, {"componentY", 8}, {"scaleX", 10}, {"scaleY", 20},
                              {"mapScaleX", 1},  {"mapScaleY", 1}};
    for (const Member& member : members) EXPECT_EQ(member.value, get(displace, member.name).toNumber()) << member.name;
    EXPECT_EQ(map.get_ptr(), get(displace, "mapBitmap").toObject());

    // The filter's own Point carries the record's map point.
    ASObject* own = get(displace, "mapPoint").toObject();
    ASSERT_TRUE(own && own->is(AS_POINT));
    // The constructor copied the coordinates (3, 4) out of the caller's Point, so later changes to
    // that Point do not reach the filter through this member.
    EXPECT_NE(point.get_ptr(), own);
    EXPECT_EQ(3, get(own, "x").toNumber());
    set(displace, "mapPoint", ASValue(new ASPoint(player(), 7, 9)));
    // Assigning a Point also copies: the filter keeps its own object and takes over 7 and 9, so a
    // script holding the earlier result sees the new values.
    EXPECT_EQ(own, get(displace, "mapPoint").toObject());
    EXPECT_EQ(9, get(own, "y").toNumber());
    set(displace, "mapPoint", ASValue(5));  // no Point: ignored
    EXPECT_EQ(7, record.m_displacement.mapPointX);

    // 3 is no channel: index 0, read back as red.
    set(displace, "componentX", ASValue(3));
    // 3 has two bits set and so names no single channel. It falls back to index 0, which reads
    // back as bit 1, rather than leaving the old value.
    EXPECT_EQ(1, get(displace, "componentX").toNumber());
    set(displace, "mapBitmap", ASValue("none"));
    // Unlike mapPoint and matrix, which ignore a value of the wrong type, mapBitmap is emptied by
    // it: both the script member and the record's bitmap go.
    EXPECT_TRUE(get(displace, "mapBitmap").isNull());
    EXPECT_EQ(nullptr, displace->getFilter().m_mapBitmap.get_ptr());

    // Defaults: no map, point (0, 0), red for both, no displacement.
    smart_ptr<ASBitmapFilter> plain = filter("DisplacementMapFilter");
    EXPECT_EQ(0, get(plain, "scaleX").toNumber());
    EXPECT_EQ(1, get(plain, "componentY").toNumber());
    EXPECT_EQ(1, get(plain, "mapScaleY").toNumber());
    EXPECT_EQ(0, plain->getFilter().m_displacement.mapPointY);
}

TEST_F(Filters, AClipsFiltersReplaceItsFilterListAndKeepItsBlendMode) {
    smart_ptr<SpriteInstance> clip = new SpriteInstance(player(), nullptr, nullptr, -1);
    Effect placed;
    // The clip starts with a blend mode and one default filter, so the test can tell replacing the
    // list from adding to it or from resetting the whole effect.
    placed.m_blendMode = 3;
    placed.m_filters.push_back(Filter());
    clip->setEffect(placed);

    smart_ptr<ASBitmapFilter> blur = filter("BlurFilter", {ASValue(6)});
    smart_ptr<ASBitmapFilter> matrix = filter("ColorMatrixFilter");
    smart_ptr<ASArray> filters = list({ASValue(blur.get_ptr()), ASValue("no filter"), ASValue(matrix.get_ptr())});
    // The flag is cleared first, so that finding it set afterwards proves the assignment raised
    // it.
    clip->setGeometryChanged(false);
    set(clip, "filters", ASValue(filters.get_ptr()));
    const Effect& effect = clip->getEffect();
    EXPECT_EQ(3, effect.m_blendMode);
    // Two, not three or four: the string in the middle is skipped, the filter placed earlier is
    // gone, and the matrix moves up to index 1 with the order kept.
    ASSERT_EQ(2, effect.m_filters.size());
    EXPECT_EQ(Filter::BLUR, effect.m_filters[0].m_kind);
    EXPECT_EQ(6, effect.m_filters[0].m_blurX);
    EXPECT_EQ(Filter::COLOR_MATRIX, effect.m_filters[1].m_kind);
    EXPECT_TRUE(clip->isGeometryChanged());
    // The getter returns the very Array that was assigned, not one rebuilt from the two filters in
    // the effect.
    EXPECT_EQ(filters.get_ptr(), get(clip, "filters").toObject());

    // A copy: changing the filter later changes nothing in the clip.
    set(blur, "blurX", ASValue(1));
    // To change what a clip shows, a script therefore has to assign filters again after editing a
    // filter.
    EXPECT_EQ(6, clip->getEffect().m_filters[0].m_blurX);
    // Not an Array: nothing changes.
    set(clip, "filters", ASValue(blur.get_ptr()));
    EXPECT_EQ(2, clip->getEffect().m_filters.size());

    // The clip's mark keeps the Array.
    player()->setAsGarbage();
    // Only the clip is marked here. The Array can take the player's current epoch only if the clip
    // passes the mark on to it.
    clip->thisAlive();
    EXPECT_EQ(player()->getEpoch(), filters->getEpoch());
}

TEST_F(Filters, AMapBitmapOutlivesItsBitmapDataInCopiedEffects) {
    smart_ptr<ASObject> map = construct(player(), "flash.display", "BitmapData", {ASValue(16), ASValue(16)});
    ASBitmapData* data = static_cast<ASBitmapData*>(map.get_ptr());
    // A weak pointer watches the bitmap without keeping it, so it turns null when the last owner
    // lets go.
    weak_ptr<BitmapInfo> bitmap = data->getBitmapInfo();
    smart_ptr<ASBitmapFilter> displace = filter("DisplacementMapFilter", {ASValue(map.get_ptr())});
    smart_ptr<SpriteInstance> clip = new SpriteInstance(player(), nullptr, nullptr, -1);
    set(clip, "filters", ASValue(list({ASValue(displace.get_ptr())}).get_ptr()));

    // The BitmapData lets its bitmap go, the filter its BitmapData: the effect still has it.
    data->init(8, 8, true, 0);
    set(displace, "mapBitmap", ASValue());
    // Emptying mapBitmap just before this matters: the clip was given an Array with this filter in
    // it, so dropping the test's own reference need not end the filter.
    displace = nullptr;
    ASSERT_NE(nullptr, bitmap.get_ptr());
    EXPECT_EQ(bitmap.get_ptr(), clip->getEffect().m_filters[0].m_mapBitmap.get_ptr());
    // The copied effect becomes a second owner. Clearing the clip's effect must leave the bitmap
    // alive, and clearing the copy as well must free it, which shows that copying and assigning
    // effects keep the count balanced.
    Effect copy = clip->getEffect();
    clip->setEffect(Effect());
    EXPECT_NE(nullptr, bitmap.get_ptr());
    copy = Effect();
    EXPECT_EQ(nullptr, bitmap.get_ptr());
}

TEST_F(Filters, VideosHaveASizeAndAStream) {
    struct Row {
        std::vector<ASValue> args;
        int width;
        int height;
    };
    // Width and height default separately to 320 and 240, so one argument of 100 gives 100 by 240.
    // Fractions are cut: 64.9 becomes 64.
    const Row rows[] = {{{}, 320, 240}, {{ASValue(100)}, 100, 240}, {{ASValue(64.9), ASValue(48)}, 64, 48}};
    for (const Row& row : rows) {
        smart_ptr<ASObject> made = construct(player(), "flash.media", "Video", row.args);
        ASSERT_TRUE(made && made->is(AS_VIDEO_INST));
        VideoStreamInstance* video = static_cast<VideoStreamInstance*>(made.get_ptr());
        EXPECT_EQ(row.width, video->getVideoWidth());
        EXPECT_EQ(row.height, video->getVideoHeight());
        // A video made by a script belongs to no parent until it is added to one, and its id is
        // -1.
        EXPECT_EQ(nullptr, video->getParent());
        EXPECT_EQ(-1, video->getId());
    }
    smart_ptr<ASObject> made = construct(player(), "flash.media", "Video");
    VideoStreamInstance* video = static_cast<VideoStreamInstance*>(made.get_ptr());
    // A plain event dispatcher is enough here, because attachNetStream accepts any dispatcher and
    // does not ask for a NetStream.
    smart_ptr<ASObject> stream = new ASEventDispatcher(player());
    callMethod(video, "attachNetStream", {ASValue(stream.get_ptr())});
    EXPECT_EQ(stream.get_ptr(), video->getAttachedVideo());
    callMethod(video, "attachNetStream", {ASValue(new ASObject(player()))});  // no dispatcher
    // An object of the wrong type detaches the stream that was set before; it is not ignored.
    EXPECT_EQ(nullptr, video->getAttachedVideo());
}

}  // namespace

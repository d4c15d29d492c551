// BitmapData and Bitmap: the render target a BitmapData asks for, the queue of draws that
// the root renders at the start of its display pass, and the Bitmap's rectangle, bounds,
// picking and drawing, all through the recording render back end.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASBitmap.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/support/swf/ScriptCalls.h"

using namespace swf;
using namespace testsupport;
using swftest::callMethod;
using swftest::construct;
using swftest::get;
using swftest::set;

namespace {

// The flag 0x08 in the file attributes marks the movie as ActionScript 3. The single frame is
// empty, so whatever the render back end records comes from the tests themselves.
std::vector<uint8_t> as3Movie() {
    SwfWriter movie;
    movie.setFrameRate(30);
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// Each test starts with the root loaded and advanced once and with an empty call log. After that
// the tests clear the log right before the step they measure, because both construction and
// display write to the same list.
class Bitmaps : public swftest::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // A fatal failure here ends SetUp and keeps the test body from running, so the tests may
        // use m_root without checking it.
        ASSERT_NE(nullptr, loadRoot(as3Movie()));
        m_root->setCollectorInterval(0);
        m_root->advance(0, false);
        // Loading may have recorded calls already. They are dropped so that a test can compare the
        // whole log with what it caused.
        handler()->calls.clear();
    }

    static RecordingRenderHandler* handler() { return RecordingRenderHandler::current(); }
    SpriteInstance* root() { return static_cast<SpriteInstance*>(rootMovie()); }

    // Gives null when the class is missing or the object is of another type, because the
    // static_cast is only valid after is() has confirmed the id. The returned pointer takes its
    // own reference before the local one lets go.
    smart_ptr<ASBitmapData> bitmapData(std::vector<ASValue> args) {
        smart_ptr<ASObject> made = construct(player(), "flash.display", "BitmapData", args);
        return made && made->is(AS_BITMAP_DATA) ? static_cast<ASBitmapData*>(made.get_ptr()) : nullptr;
    }
    smart_ptr<ASBitmap> bitmap(ASBitmapData* data) {
        smart_ptr<ASObject> made = construct(player(), "flash.display", "Bitmap", {ASValue(data)});
        return made && made->is(AS_BITMAP) ? static_cast<ASBitmap*>(made.get_ptr()) : nullptr;
    }

    // The calls between the first "target" and the next "target null"; empty without one.
    static std::vector<std::string> targetPass(const std::vector<std::string>& calls) {
        // Both markers are kept in the result. For "a", "target", "b", "target null", "c" it is
        // "target", "b", "target null". A "target null" ahead of the first "target" is skipped,
        // and a pass that is never closed runs to the end of the log.
        std::vector<std::string> pass;
        bool inside = false;
        for (const std::string& call : calls) {
            if (call == "target") inside = true;
            if (!inside) continue;
            pass.push_back(call);
            if (call == "target null") break;
        }
        return pass;
    }
    // Counts by prefix, so a short prefix takes in longer calls: "target" would also count "target
    // null", and "cxform 1" would count "cxform 10". A call shorter than the prefix never matches.
    static int count(const std::vector<std::string>& calls, const std::string& prefix) {
        int n = 0;
        for (const std::string& call : calls) n += call.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
};

TEST_F(Bitmaps, ABitmapDataAsksForARenderTargetOfItsSize) {
    smart_ptr<ASBitmapData> data = bitmapData({ASValue(64), ASValue(32), ASValue(false), ASValue(0xff0000)});
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(64, get(data, "width").toNumber());
    EXPECT_EQ(32, get(data, "height").toNumber());
    // The whole log is compared, so this also shows that making the object causes exactly one call
    // and draws nothing.
    EXPECT_EQ((std::vector<std::string>{"createBitmap 6 64x32 BitmapData"}), handler()->calls);
    ASSERT_NE(nullptr, data->getBitmapInfo());
    EXPECT_EQ(BitmapInfo::KIND_TARGET, data->getBitmapInfo()->getKind());
    EXPECT_EQ(0, callMethod(data, "getPixel", {ASValue(3), ASValue(4)}).toNumber());
}

// Two limits act independently. 8191 x 2048 is 16,775,168 pixels and passes, 4096 x 4096 fails on
// its area, and 8192 x 1 fails on its side although it has few pixels. Zero, negative and NaN
// sizes are refused as well.
TEST_F(Bitmaps, SizesBeyondTheTargetLimitsMakeNoTarget) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double width;
        double height;
        bool made;
    };
    const Row rows[] = {
        {8191, 2048, true},  {1, 1, true},   {4096, 4096, false},  // 16,777,216 pixels: one too many
        {0, 10, false},      {10, -3, false}, {8192, 1, false},     {nan, 5, false},
    };
    for (const Row& row : rows) {
        // The log lines and the calls are emptied for each row, because the counts below are meant
        // per size and would otherwise add up.
        m_host.clearLines();
        handler()->calls.clear();
        smart_ptr<ASBitmapData> data = bitmapData({ASValue(row.width), ASValue(row.height)});
        // A refused size still gives the script an object. It has no bitmap info and reports 0 x
        // 0.
        ASSERT_NE(nullptr, data);
        const bool made = row.made;
        EXPECT_EQ(made, data->getBitmapInfo() != nullptr) << row.width << " x " << row.height;
        // The conversion to int happens only for sizes that are made. Converting the NaN row would
        // be undefined behaviour.
        EXPECT_EQ(made ? int(row.width) : 0, data->getWidth()) << row.width << " x " << row.height;
        EXPECT_EQ(made ? int(row.height) : 0, data->getHeight()) << row.width << " x " << row.height;
        EXPECT_EQ(made ? 1 : 0, count(handler()->calls, "createBitmap"));
        EXPECT_EQ(made ? 0 : 1, countLogged("is no size for a bitmap"));
    }

    // Without a target nothing is drawn, not even onto the screen.
    smart_ptr<ASBitmapData> empty = bitmapData({ASValue(0), ASValue(0)});
    callMethod(empty, "draw", {ASValue(root())});
    handler()->calls.clear();
    m_root->display();
    EXPECT_TRUE(targetPass(handler()->calls).empty());
}

TEST_F(Bitmaps, DrawsQueueAndRenderEveryPassFromTheStart) {
    // The two sizes differ on purpose: 64x32 identifies the target in the calls, and 100x50
    // belongs to the bitmap that is drawn into it.
    smart_ptr<ASBitmapData> target = bitmapData({ASValue(64), ASValue(32)});
    smart_ptr<ASBitmapData> pixels = bitmapData({ASValue(100), ASValue(50)});
    smart_ptr<ASBitmap> picture = bitmap(pixels.get_ptr());
    root()->addChild(picture.get_ptr());
    set(picture, "x", ASValue(10));
    set(picture, "alpha", ASValue(0.5));

    // Drawing the same object again is not merged with the earlier draws. Each call adds an
    // operation, which is why three are counted below.
    for (int i = 0; i < 3; ++i) callMethod(target, "draw", {ASValue(picture.get_ptr())});
    // Not a display object: nothing is queued.
    callMethod(target, "draw", {ASValue(pixels.get_ptr())});
    EXPECT_EQ(3, target->getOperationCount());
    // The root counts BitmapData objects, not draws, so three operations on one target make one
    // pending entry.
    EXPECT_EQ(1, m_root->getPendingBitmapDataCount());

    handler()->calls.clear();
    m_root->display();
    const std::vector<std::string> first = targetPass(handler()->calls);
    const std::vector<std::string> once = {"target", "context", "beginDisplay 255,255,255,255 (0,0,64,32) (0,64,0,32)"};
    // Must hold before the iterators below step three places in from either end of the list.
    ASSERT_GE(first.size(), once.size());
    EXPECT_EQ(once, std::vector<std::string>(first.begin(), first.begin() + 3));
    EXPECT_EQ((std::vector<std::string>{"endDisplay", "context null", "target null"}),
              std::vector<std::string>(first.end() - 3, first.end()));
    EXPECT_EQ(3, count(first, "triangles 4/6"));
    // Drawn in its own coordinates, without its colour transform.
    EXPECT_EQ(3, count(first, "matrix 0,0"));
    // The picture's alpha is 0.5, so using its own colour transform would have recorded "cxform
    // 0.5" here.
    EXPECT_EQ(3, count(first, "cxform 1"));
    // Searched in the whole log rather than in the first pass: the three draws share one pass and
    // no second one follows it.
    EXPECT_EQ(1, count(handler()->calls, "target null"));
    EXPECT_EQ(0, m_root->getPendingBitmapDataCount());
    // Then the frame itself shows the bitmap where it stands.
    EXPECT_EQ(root(), picture->getParent());
    // Rendering in the picture's own coordinates must leave its parent, position and alpha as the
    // script set them.
    EXPECT_EQ(10, get(picture, "x").toNumber());
    EXPECT_EQ(0.5, get(picture, "alpha").toNumber());
    // Skipping first.size() calls is right only because the target pass stands at the very start
    // of the log. If anything were recorded ahead of it, this split would be off.
    const std::vector<std::string> frame(handler()->calls.begin() + first.size(), handler()->calls.end());
    EXPECT_EQ(1, count(frame, "matrix 10,0"));
    EXPECT_EQ(1, count(frame, "cxform 0.5"));

    // A frame without draws renders nothing; one more draw renders all four.
    handler()->calls.clear();
    m_root->display();
    EXPECT_TRUE(targetPass(handler()->calls).empty());
    // The three earlier operations stay in the queue after rendering. One more draw makes the
    // target pending again, and the pass then replays 3 + 1 = 4 quads.
    callMethod(target, "draw", {ASValue(picture.get_ptr())});
    handler()->calls.clear();
    m_root->display();
    EXPECT_EQ(4, count(targetPass(handler()->calls), "triangles 4/6"));

    // A draw target that died is passed over.
    root()->removeChild(picture.get_ptr());
    // This draw makes the target pending again, otherwise display would run no pass and the count
    // of 0 would prove nothing. The root itself has nothing left to draw once the picture is
    // removed.
    callMethod(target, "draw", {ASValue(root())});
    // Gives up the test's own reference, so that the collection can free the picture. The four
    // queued operations must not keep it alive.
    picture = nullptr;
    m_root->beginCollection();
    player()->clearGarbageWait();
    handler()->calls.clear();
    m_root->display();
    EXPECT_EQ(0, count(targetPass(handler()->calls), "triangles 4/6"));
}

TEST_F(Bitmaps, TheQueueIsBoundedAndLoggedOnce) {
    smart_ptr<ASBitmapData> target = bitmapData({ASValue(8), ASValue(8)});
    // Two more than the queue takes: both are refused, yet the log line appears once.
    for (int i = 0; i < ASBitmapData::kMaxOperations + 2; ++i) callMethod(target, "draw", {ASValue(root())});
    EXPECT_EQ(ASBitmapData::kMaxOperations, target->getOperationCount());
    EXPECT_EQ(1, countLogged("further draws are refused"));
}

TEST_F(Bitmaps, APendingBitmapDataOutlivesACollection) {
    // A weak pointer lets the test see whether the object still exists without keeping it alive
    // itself.
    weak_ptr<ASBitmapData> watched;
    {
        smart_ptr<ASBitmapData> target = bitmapData({ASValue(8), ASValue(8)});
        callMethod(target, "draw", {ASValue(root())});
        watched = target.get_ptr();
    }
    // Only the root's table holds it: its mark keeps it in the heap.
    m_root->beginCollection();
    player()->clearGarbageWait();
    ASSERT_NE(nullptr, watched.get_ptr());
    // The object carries the player's current epoch, which shows that the collection marked it and
    // did not merely miss it.
    EXPECT_EQ(player()->getEpoch(), watched->getEpoch());
    handler()->calls.clear();
    // Rendering removes the target from the root's table, so it has to come before the second
    // collection for the object to go.
    m_root->display();
    EXPECT_FALSE(targetPass(handler()->calls).empty());
    // Rendered and let go: the next collection sweeps it.
    m_root->beginCollection();
    player()->clearGarbageWait();
    EXPECT_EQ(nullptr, watched.get_ptr());
}

TEST_F(Bitmaps, ABitmapIsItsBitmapDataSizedQuad) {
    smart_ptr<ASBitmapData> pixels = bitmapData({ASValue(100), ASValue(50)});
    smart_ptr<ASBitmap> picture = bitmap(pixels.get_ptr());
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(pixels.get_ptr(), get(picture, "bitmapData").toObject());
    const Rect& rect = picture->getRectangle();
    EXPECT_EQ((std::vector<float>{0, 100, 0, 50}),
              (std::vector<float>{rect.m_x_min, rect.m_x_max, rect.m_y_min, rect.m_y_max}));

    root()->addChild(picture.get_ptr());
    set(picture, "x", ASValue(20));
    set(picture, "y", ASValue(5));
    Rect bound;
    // The bounds are in the parent's coordinates: the rectangle 0 to 100 by 0 to 50, moved by (20,
    // 5), gives 20 to 120 by 5 to 55.
    picture->getBound(&bound);
    EXPECT_EQ((std::vector<float>{20, 120, 5, 55}),
              (std::vector<float>{bound.m_x_min, bound.m_x_max, bound.m_y_min, bound.m_y_max}));
    EXPECT_EQ(100, get(picture, "width").toNumber());

    struct Probe {
        float x;
        float y;
        bool hit;
    };
    // The edges belong to the bitmap, so (20, 5) and (120, 55) both hit, while half a unit outside
    // the left or bottom edge misses.
    const Probe probes[] = {{20, 5, true}, {120, 55, true}, {70, 30, true}, {19.5f, 30, false}, {70, 55.5f, false}};
    for (const Probe& probe : probes) {
        EXPECT_EQ(probe.hit ? picture.get_ptr() : nullptr, picture->getTopmostMouseEntity(probe.x, probe.y))
            << probe.x << "," << probe.y;
        EXPECT_EQ(probe.hit, picture->hitTest(probe.x, probe.y, true)) << probe.x << "," << probe.y;
    }

    handler()->calls.clear();
    // Called on the bitmap itself rather than on the root, so the log holds the calls of this one
    // object and can be compared as a whole.
    picture->display();
    EXPECT_EQ((std::vector<std::string>{"matrix 20,5", "cxform 1", "bitmap 0 100x50 1",
                                        "triangles 4/6 (0,0)-(100,50) 0,1,2,1,2,3"}),
              handler()->calls);
    // The points are x, y pairs for the corners (0,0), (100,0), (0,50) and (100,50). The indices
    // 0,1,2 and 1,2,3 make two triangles that share the diagonal between points 1 and 2.
    EXPECT_EQ((std::vector<float>{0, 0, 100, 0, 0, 50, 100, 50}), handler()->lastPoints);

    // Another value is no BitmapData: the bitmap has none, a zero rectangle and draws
    // nothing.
    set(picture, "bitmapData", ASValue("pixels"));
    EXPECT_TRUE(get(picture, "bitmapData").isNull());
    EXPECT_EQ(0, picture->getRectangle().m_x_max);
    handler()->calls.clear();
    picture->display();
    EXPECT_TRUE(handler()->calls.empty());
    // The variable still holds 20 to 120 from the earlier call, so a width of 0 shows that
    // getBound has written to it.
    picture->getBound(&bound);
    EXPECT_EQ(0, bound.width());
}

TEST_F(Bitmaps, ChannelsAndTheirIndices) {
    // Only the single bits 1, 2, 4 and 8 have an index of their own. Combinations such as 3, and
    // values outside the range, fall back to 0, which is also the index of channel 1, so 0 alone
    // does not tell a valid channel from an invalid one.
    const std::vector<std::pair<int, int>> toIndex = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {3, 0}, {0, 0}, {16, 0}};
    for (const auto& row : toIndex) EXPECT_EQ(row.second, ASBitmapDataChannel::channelToIndex(row.first)) << row.first;
    // In this direction 0 is unambiguous: it is no channel bit, and the indices 7 and -1, outside
    // 0 to 3, give it.
    const std::vector<std::pair<int, int>> toChannel = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {7, 0}, {-1, 0}};
    for (const auto& row : toChannel) EXPECT_EQ(row.second, ASBitmapDataChannel::indexToChannel(row.first)) << row.first;

    ASClass* channel = player()->getAS3Engine().findClass(String("flash.display"), String("BitmapDataChannel"), true);
    ASSERT_NE(nullptr, channel);
    // The constants are read from the class itself, without making an instance.
    EXPECT_EQ(8, get(channel, "ALPHA").toNumber());
    EXPECT_EQ(1, get(channel, "RED").toNumber());
}

}  // namespace

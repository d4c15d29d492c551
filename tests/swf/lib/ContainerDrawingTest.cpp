// How containers draw: the effect pass of the filters that need one, the blend mode of the
// outermost blended container, the 3D transform with the camera-distance order, the
// render cache's recording and replay, and the display callback of an empty container.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASBitmap.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/render/RenderCache.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/swf/MovieFixture.h"
#include "tests/support/swf/ScriptCalls.h"

using namespace swf;
using swftest::callMethod;
using swftest::construct;
using swftest::get;
using swftest::set;
using testsupport::RecordingRenderHandler;

namespace {

// The filter helpers set just the fields their kind needs; the rest of the Filter stays as
// constructed.
Filter blur(float x, float y) {
    Filter filter;
    filter.m_kind = Filter::BLUR;
    filter.m_blurX = x;
    filter.m_blurY = y;
    return filter;
}

Filter displacement(float scaleX, float scaleY) {
    Filter filter;
    filter.m_kind = Filter::DISPLACEMENT_MAP;
    filter.m_displacement.scaleX = scaleX;
    filter.m_displacement.scaleY = scaleY;
    return filter;
}

Filter ofKind(int kind) {
    Filter filter;
    filter.m_kind = kind;
    return filter;
}

// A display callback is a plain function pointer here, so its count lives in a global; a test that
// reads it must zero it first.
int g_callbacks = 0;

void countCallback(Character::RenderState&, void*) { ++g_callbacks; }

class ContainerDrawing : public swftest::MovieFixture {
protected:
    // The base fixture comes first because player() is needed right after. The 100 x 50 pixels are
    // built once and shared by the pictures of a test.
    void SetUp() override {
        MovieFixture::SetUp();
        player()->setAS3(true);
        m_pixels = construct(player(), "flash.display", "BitmapData", {ASValue(100), ASValue(50)});
    }
    // The pixels are let go before the base fixture takes the player down.
    void TearDown() override {
        m_pixels = nullptr;
        MovieFixture::TearDown();
    }

    static RecordingRenderHandler* handler() { return RecordingRenderHandler::current(); }
    // The cast of the parent is unchecked, so a non-null parent must really be a container.
    // Without one the clip stands alone and the returned pointer is what holds it.
    smart_ptr<SpriteInstance> clip(Character* parent = nullptr) {
        smart_ptr<SpriteInstance> made = new SpriteInstance(player(), nullptr, nullptr, -1);
        if (parent) static_cast<ASDisplayObjectContainer*>(parent)->addChild(made.get_ptr());
        return made;
    }
    // A 100 x 50 picture in the container at (x, y).
    ASBitmap* picture(ASDisplayObjectContainer* container, float x = 0, float y = 0) {
        // The returned raw pointer owns nothing: once made goes out of scope, the tests count on
        // the container to keep the bitmap alive.
        smart_ptr<ASObject> made = construct(player(), "flash.display", "Bitmap", {ASValue(m_pixels.get_ptr())});
        ASBitmap* bitmap = static_cast<ASBitmap*>(made.get_ptr());
        container->addChild(bitmap);
        // The third and sixth values are the offsets, so a picture at (10, 20) covers x 10 to 110
        // and y 20 to 70.
        bitmap->setMatrix(Matrix(1, 0, x, 0, 1, y));
        return bitmap;
    }
    // The log is emptied first, so the result holds the calls of this one frame.
    std::vector<std::string> draw(Character* container) {
        handler()->calls.clear();
        container->display();
        return handler()->calls;
    }
    static int count(const std::vector<std::string>& calls, const std::string& prefix) {
        int n = 0;
        // A call shorter than the prefix compares unequal and is not counted.
        for (const std::string& call : calls) n += call.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    // The calls without the picture's own (matrix, colour, bitmap fill, triangles).
    static std::vector<std::string> frame(const std::vector<std::string>& calls) {
        std::vector<std::string> kept;
        for (const std::string& call : calls) {
            // rfind from position 0 can match only at the start, which makes it a prefix test. The
            // space in "bitmap " keeps longer words that begin with bitmap from being dropped.
            if (call.rfind("matrix", 0) == 0 || call.rfind("cxform", 0) == 0 || call.rfind("bitmap ", 0) == 0) continue;
            // A triangles call becomes the word "picture", so one such entry stands for one drawn
            // picture, whatever its vertices.
            kept.push_back(call.rfind("triangles", 0) == 0 ? "picture" : call);
        }
        return kept;
    }

    smart_ptr<ASObject> m_pixels;
};

TEST_F(ContainerDrawing, OnlyFiltersThatChangeSomethingGetAnEffectPass) {
    struct Row {
        Filter filter;
        bool pass;
    };
    // A blur of 1 by 1 gets no pass, but 1.5 on either axis is enough. A displacement needs one
    // scale that is not zero, and a negative one counts. Drop shadow and glow are expected to draw
    // without a pass.
    const Row rows[] = {
        {blur(1, 1), false},          {blur(1.5f, 1), true},        {blur(1, 1.5f), true},
        {ofKind(Filter::COLOR_MATRIX), true}, {displacement(0, 0), false}, {displacement(0, -2), true},
        {ofKind(Filter::DROP_SHADOW), false}, {ofKind(Filter::GLOW), false},
    };
    for (const Row& row : rows) {
        smart_ptr<SpriteInstance> container = clip();
        picture(container.get_ptr(), 10, 20);
        // A new effect for each row keeps the filters of earlier rows out of this one.
        Effect effect;
        effect.m_filters.push_back(row.filter);
        container->setEffect(effect);
        // The endEffect entry holds the filter kind and then the bounds as x min, x max, y min, y
        // max: 10 + 100 gives 110 and 20 + 50 gives 70.
        const std::vector<std::string> expected =
            row.pass ? std::vector<std::string>{"beginEffect", "picture",
                                                "endEffect " + std::to_string(row.filter.m_kind) + " (10,110,20,70)"}
                     : std::vector<std::string>{"picture"};
        EXPECT_EQ(expected, frame(draw(container.get_ptr()))) << row.filter.m_kind;
    }
}

TEST_F(ContainerDrawing, AnAssignedBlurReachesTheEffectPass) {
    smart_ptr<SpriteInstance> container = clip();
    picture(container.get_ptr());
    smart_ptr<ASObject> filters = createArray(player());
    // The filter is built without arguments, so getting a pass also shows that its default blur is
    // more than 1 by 1.
    static_cast<ASArray*>(filters.get_ptr())->push(ASValue(construct(player(), "flash.filters", "BlurFilter").get_ptr()));
    set(container, "filters", ASValue(filters.get_ptr()));
    EXPECT_EQ((std::vector<std::string>{"beginEffect", "picture", "endEffect 1 (0,100,0,50)"}),
              frame(draw(container.get_ptr())));

    // Nothing visible inside: the empty rectangle, not corners of the empty box.
    container->getDisplayList().getCharacter(0)->setVisible(false);
    // 3.40282e+38 is the largest float at six digits. Each minimum lies above its maximum, which
    // is how the empty rectangle is told from a real one. The pass still opens and closes around
    // nothing.
    EXPECT_EQ((std::vector<std::string>{"beginEffect", "endEffect 1 (3.40282e+38,-3.40282e+38,3.40282e+38,-3.40282e+38)"}),
              frame(draw(container.get_ptr())));
}

TEST_F(ContainerDrawing, TheOutermostBlendModeIsSetAndAnEffectPassSetsNone) {
    smart_ptr<SpriteInstance> outer = clip();
    smart_ptr<SpriteInstance> inner = clip(outer.get_ptr());
    picture(inner.get_ptr());
    Effect multiply;
    multiply.m_blendMode = BlendMode::MULTIPLY;
    outer->setEffect(multiply);
    Effect screen;
    screen.m_blendMode = BlendMode::SCREEN;
    inner->setEffect(screen);
    // The inner screen mode leaves no trace: one mode is set before the picture and 0 is put back
    // after it.
    EXPECT_EQ((std::vector<std::string>{"blend 3", "picture", "blend 0"}), frame(draw(outer.get_ptr())));
    // The player's stack of modes must be empty again, or the next container drawn would not count
    // as the outermost one.
    EXPECT_EQ(0, player()->getBlendModes().size());

    // With a colour matrix the effect pass draws, and no blend mode is set apart.
    multiply.m_filters.push_back(ofKind(Filter::COLOR_MATRIX));
    // The effect is handed over again after the push, so the check does not depend on whether the
    // container kept a copy.
    outer->setEffect(multiply);
    // Inside the pass the inner container is the outermost blended one.
    EXPECT_EQ((std::vector<std::string>{"beginEffect", "blend 4", "picture", "blend 0", "endEffect 6 (0,100,0,50)"}),
              frame(draw(outer.get_ptr())));
}

TEST_F(ContainerDrawing, AThreeDContainerPushesItsTransformAndSortsItsClipsByDistance) {
    smart_ptr<SpriteInstance> container = clip();
    set(container, "_cameraDistanceSort", ASValue(true));
    // The sort flag alone makes the container 3D; no z or rotation has been set on it.
    ASSERT_TRUE(ASDisplayObjectContainer::is3D(container.get_ptr()));
    // Two clips share the distance 10 to show that the sort is stable.
    const float depths[] = {10, 30, 10, 20};
    std::vector<Character*> children;
    for (float z : depths) {
        smart_ptr<SpriteInstance> child = clip(container.get_ptr());
        picture(child.get_ptr());
        child->getOrCreateCustom()->m_z = z;
        children.push_back(child.get_ptr());
    }
    // A child that is no movie clip keeps its depth.
    ASBitmap* flat = picture(container.get_ptr());

    const std::vector<std::string> calls = frame(draw(container.get_ptr()));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("pushTransform", calls.front());
    EXPECT_EQ("popTransform", calls.back());
    // Four clips with one picture each, and the flat bitmap.
    EXPECT_EQ(5, count(calls, "picture"));
    EXPECT_EQ(0, handler()->getTransformStack().size());

    // Farthest first; the two at one distance keep their order.
    const std::vector<Character*> order = {children[1], children[3], children[0], children[2]};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i], callMethod(container, "getChildAt", {ASValue(i)}).toObject()) << i;
        // This looks at the clips in creation order, not sorted order: drawing has stored each
        // clip's own z as its distance.
        EXPECT_EQ(depths[i], children[i]->getCustom()->m_depth) << i;
    }
    // The test never asked for this record, so drawing the sorted container must have created it.
    ASSERT_NE(nullptr, flat->getCustom());
    EXPECT_EQ(0, flat->getCustom()->m_depth);
    EXPECT_EQ(flat, container->getDisplayList().getCharacter(4));
}

TEST_F(ContainerDrawing, ACachingContainerReplaysOnlyARecordingThatHoldsWhatItDrew) {
    // Children that draw nothing: the empty recording is replayed until a child moves.
    smart_ptr<SpriteInstance> container = clip();
    smart_ptr<SpriteInstance> inner = clip(container.get_ptr());
    container->setRenderCachingEnabled(true);
    // The first frame draws the children and records them; with nothing to draw the log stays
    // empty, but a clean cache is left behind.
    EXPECT_EQ((std::vector<std::string>{}), draw(container.get_ptr()));
    ASSERT_NE(nullptr, container->getRenderCache());
    EXPECT_FALSE(container->getRenderCache()->isDirty());
    // Recording has ended, so the handler must no longer point at the cache.
    EXPECT_EQ(nullptr, handler()->getRenderCache());
    EXPECT_EQ((std::vector<std::string>{"drawCache"}), draw(container.get_ptr()));
    // Moving a child has to dirty the cache of the container above it, or the old position would
    // be replayed.
    inner->setMatrix(Matrix(1, 0, 5, 0, 1, 0));
    EXPECT_TRUE(container->getRenderCache()->isDirty());
    EXPECT_EQ((std::vector<std::string>{}), draw(container.get_ptr()));
    EXPECT_EQ((std::vector<std::string>{"drawCache"}), draw(container.get_ptr()));

    // A picture below, in a cache inside the recording one (which records nothing of its
    // own): the recording holds none of it, so every frame draws the children.
    inner->setRenderCachingEnabled(true);
    picture(inner.get_ptr());
    // Three frames are drawn because a wrong replay would show only from the second one on, as
    // drawCache instead of the picture.
    for (int frameIndex = 0; frameIndex < 3; ++frameIndex) {
        EXPECT_EQ((std::vector<std::string>{"picture"}), frame(draw(container.get_ptr()))) << frameIndex;
        // The cache is clean and still not replayed, so the dirty flag alone does not decide
        // between replay and drawing.
        EXPECT_FALSE(container->getRenderCache()->isDirty());
        EXPECT_EQ(nullptr, inner->getRenderCache());
        EXPECT_EQ(nullptr, handler()->getRenderCache());
    }
}

TEST_F(ContainerDrawing, AnEmptyContainerStillCallsItsCallback) {
    g_callbacks = 0;
    smart_ptr<SpriteInstance> container = clip();
    container->setDisplayCallback(&countCallback, nullptr);
    EXPECT_EQ((std::vector<std::string>{"beginCallback", "endCallback"}), draw(container.get_ptr()));
    EXPECT_EQ(1, g_callbacks);
}

}  // namespace

// The display-object base: the property table in both script languages, target paths,
// the lazy world matrix, the mouse position, overlap tests, method calls from native code
// and display callbacks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/BoundingBox.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/Transform.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/render/RenderCache.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/support/swf/RecordingRenderHandler.h"

using namespace swf;
using swftest::get;
using swftest::set;
using swftest::text;

namespace {

// Doubles as the "no write" marker in the property table, so writing a real NaN cannot be a table
// row and is tested on its own after the loop.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// Each test gets a fresh player and Root. The recording render handler is installed before the
// base fixture starts and removed after it has shut down, so it is present for the player's whole
// life. Objects built with a null parent stand alone; they are not under m_root unless a test
// calls setRootMovie.
class DisplayObject : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        testsupport::RecordingRenderHandler::install();
        swftest::PlayerFixture::SetUp();
        // Needs the base SetUp to have run, since it takes the player from it.
        m_root = new Root(player());
    }
    void TearDown() override {
        // Dropped before the base TearDown, so the Root does not outlive the player it was built
        // on.
        m_root = nullptr;
        swftest::PlayerFixture::TearDown();
        testsupport::RecordingRenderHandler::uninstall();
    }

    // A shape-like display object over a bitmap definition with the given bound, on top
    // of its parent's children.
    smart_ptr<GenericCharacter> shape(SpriteInstance* parent, const Rect& bound) {
        // The bitmap is 8 by 8 pixels, but the bound is passed separately and is what the tests
        // measure: a bound 10.7 wide reads as 10, not 8.
        smart_ptr<BitmapCharacter> def = new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 8, 8, ""),
                                                             &bound);
        smart_ptr<GenericCharacter> instance = new GenericCharacter(player(), def.get_ptr(), parent, 1);
        // Passing the parent to the constructor sets the link upward; entering the parent's child
        // list is this separate step.
        if (parent) parent->addChild(instance.get_ptr());
        return instance;
    }

    smart_ptr<SpriteInstance> sprite(SpriteInstance* parent, const char* name, Player* owner = nullptr) {
        smart_ptr<SpriteInstance> clip = new SpriteInstance(owner ? owner : player(), nullptr, parent, -1);
        clip->setName(String(name));
        if (parent) parent->addChild(clip.get_ptr());
        return clip;
    }

    smart_ptr<Root> m_root;
};

double number(ASObject* object, const char* name) { return get(object, name).toNumber(); }

// Counts the world-matrix updates each object makes.
class CountingClip : public ASDisplayObjectContainer {
public:
    // Placed straight into the parent's list: the chain below nests deeper than addChild
    // lets a movie nest clips.
    CountingClip(Player* player, Character* parent) : ASDisplayObjectContainer(player, parent, -1, AS_SPRITE) {
        // An unchecked cast: the parent must be a display object container or null.
        auto* container = static_cast<ASDisplayObjectContainer*>(parent);
        if (!container) return;
        DisplayList& list = container->getDisplayList();
        list.addDisplayObject(this, list.getHighestDepth(), true, nullptr, nullptr, nullptr, 1.0f, 0);
    }
    void updateWorldMatrix() override {
        // Counts calls on this object alone. The base version carries the update down to the
        // children, whose own overrides then count themselves.
        ++updates;
        ASDisplayObjectContainer::updateWorldMatrix();
    }
    int updates = 0;
};

}  // namespace

TEST_F(DisplayObject, PropertiesInBothLanguages) {
    struct Case {
        bool as3;
        const char* name;
        double write;  // NaN: read only
        double expected;
    };
    // The older language works in percent and the newer in fractions, so an untouched clip reads
    // 100 for _alpha but 1 for alpha. An infinite _y reads back as 0, while _highquality and
    // _soundbuftime keep their values whatever is written.
    const Case cases[] = {
        {false, "_x", kNaN, 0},         {false, "_y", kNaN, 0},          {false, "_xscale", kNaN, 100},
        {false, "_alpha", kNaN, 100},   {true, "x", kNaN, 0},            {true, "scaleX", kNaN, 1},
        {true, "alpha", kNaN, 1},       {false, "_x", 12.5, 12.5},       {false, "_y", kInfinity, 0},
        {false, "_alpha", 50, 50},      {true, "alpha", 0.25, 0.25},     {false, "_xscale", 300, 300},
        {true, "scaleY", 2, 2},         {false, "_rotation", 90, 90},    {false, "_rotation", -45, -45},
        {false, "_highquality", 0, 1},  {false, "_soundbuftime", 9, 0},  {false, "_visible", 0, 0},
    };
    for (const Case& c : cases) {
        // The language is set before the clip is created, and every row gets a new clip, so no
        // write leaks into the next row.
        player()->setAS3(c.as3);
        smart_ptr<SpriteInstance> clip = sprite(nullptr, "clip");
        // NaN compares unequal to itself, so the marker has to be found with isnan.
        if (!std::isnan(c.write)) set(clip, c.name, ASValue(c.write));
        EXPECT_NEAR(c.expected, number(clip, c.name), 1e-4) << c.name << (c.as3 ? " in AS3" : " in AS2");
    }
    // Set explicitly so the checks below do not depend on which language the last row used.
    player()->setAS3(false);
    smart_ptr<SpriteInstance> clip = sprite(nullptr, "clip");
    set(clip, "_x", ASValue(kNaN));
    // Rules out a NaN reaching the matrix; the position must still read as a plain 0.
    EXPECT_EQ(0.0, number(clip, "_x"));
    EXPECT_EQ("/_root", text(get(clip, "_droptarget")));
    EXPECT_EQ("swf", text(get(clip, "_url")));
    EXPECT_TRUE(get(clip, "_highquality").toBool());
    EXPECT_FALSE(get(clip, "_focusrect").toBool());
}

TEST_F(DisplayObject, WidthReadsWholeAndScalesTheMatrix) {
    // The fraction tells truncation from rounding: 10.7 reads as 10, where rounding would give 11.
    smart_ptr<GenericCharacter> box = shape(nullptr, Rect(0, 10.7f, 0, 4));
    EXPECT_EQ(10.0, number(box, "_width"));
    EXPECT_EQ(4.0, number(box, "_height"));

    // Must be a copy, because getMatrix hands back the live matrix that is compared with it below.
    const Matrix before = box->getMatrix();
    set(box, "_width", ASValue(0));
    set(box, "_width", ASValue(-5));
    EXPECT_EQ(0, std::memcmp(&before, &box->getMatrix(), sizeof(Matrix)));  // ignored, still handled
    // The rejected widths must not even give the object a matrix of its own.
    EXPECT_FALSE(box->ownsMatrix());

    // A whole-number bound keeps the doubling exact: _width reads 10, 20 is written, and _xscale
    // becomes 200. _yscale is set to 50 first to show that a width change leaves the other axis
    // alone, so the height is 4 * 0.5 = 2.
    smart_ptr<GenericCharacter> plain = shape(nullptr, Rect(0, 10, 0, 4));
    set(plain, "_yscale", ASValue(50));
    set(plain, "_width", ASValue(2 * number(plain, "_width")));
    EXPECT_NEAR(200, number(plain, "_xscale"), 1e-3);
    EXPECT_NEAR(50, number(plain, "_yscale"), 1e-3);
    EXPECT_NEAR(0, number(plain, "_rotation"), 1e-4);
    EXPECT_EQ(20.0, number(plain, "_width"));
    EXPECT_EQ(2.0, number(plain, "_height"));
}

// The scales are read from the rows of the matrix while setScaleRotation writes its
// columns: on a rotated clip with unequal scales the two do not agree.
TEST_F(DisplayObject, ScalesOfARotatedClipAreReadFromTheRows) {
    smart_ptr<SpriteInstance> clip = sprite(nullptr, "clip");
    Matrix matrix;
    // A quarter turn with scales 2 and 1 leaves about (0, -1) in the first row and (2, 0) in the
    // second. The row lengths are 1 and 2, hence 100 for _xscale and 200 for _yscale.
    matrix.setScaleRotation(2, 1, 3.1415927f / 2);
    clip->setMatrix(matrix);
    EXPECT_NEAR(100, number(clip, "_xscale"), 1e-3);
    EXPECT_NEAR(200, number(clip, "_yscale"), 1e-3);
}

TEST_F(DisplayObject, NamesAndTargetPaths) {
    smart_ptr<SpriteInstance> root = sprite(nullptr, "");
    smart_ptr<SpriteInstance> a = sprite(root.get_ptr(), "a");
    smart_ptr<SpriteInstance> b = sprite(a.get_ptr(), "b");
    smart_ptr<SpriteInstance> unnamed = sprite(root.get_ptr(), "");
    // The topmost object adds no name of its own, only the leading slash; below it an empty name
    // is spelled "noname".
    EXPECT_EQ("/", text(get(root, "_target")));
    EXPECT_EQ("/a/b", text(get(b, "_target")));
    EXPECT_EQ("/noname", text(get(unnamed, "_target")));
    EXPECT_EQ(a.get_ptr(), get(b, "_parent").toObject());
    EXPECT_EQ(a.get_ptr(), get(b, "..").toObject());
    EXPECT_EQ(b.get_ptr(), get(b, "_this").toObject());

    // A script string is copied; an interned one is shared.
    String script("first");
    set(b, "_name", ASValue(script));
    script = "changed";
    EXPECT_EQ("first", text(get(b, "_name")));
    EXPECT_STREQ("/a/first", b->getTarget().c_str());
    const String* interned = player()->getStringCache().get(String("kept"));
    b->setName(*interned);
    // Compares addresses, not text: the clip must refer to the cached string itself.
    EXPECT_EQ(interned, &b->getName());

    // An orphan has no parent and the root path.
    smart_ptr<SpriteInstance> lost = new SpriteInstance(nullptr, nullptr, nullptr, -1);
    smart_ptr<SpriteInstance> orphan = new SpriteInstance(player(), nullptr, lost.get_ptr(), -1);
    // The orphan was given its parent but never added to it, and its link does not keep the parent
    // alive. The replacement is allocated while the old parent still exists, so it cannot land at
    // the same address and be mistaken for it.
    lost = new SpriteInstance(nullptr, nullptr, nullptr, -1);  // the parent dies
    orphan->setName(String("orphan"));
    EXPECT_TRUE(get(orphan, "_parent").isNull());
    EXPECT_EQ("/", text(get(orphan, "_target")));
}

TEST_F(DisplayObject, TheLazyWorldMatrixIsTheProductAndOnlyStaleNodesRecompute) {
    smart_ptr<CountingClip> top = new CountingClip(player(), nullptr);
    smart_ptr<CountingClip> middle = new CountingClip(player(), top.get_ptr());
    smart_ptr<CountingClip> leaf = new CountingClip(player(), middle.get_ptr());
    // Arguments run row by row, m00 m01 m02 then m10 m11 m12, so this scales by 2 and moves by
    // (10, 20).
    Matrix a(2, 0, 10, 0, 2, 20);
    Matrix b;
    // The rotation, together with the unequal scales in c, makes the product depend on order, so a
    // wrong multiplication order fails.
    b.setScaleRotation(1, 1, 0.5f);
    b.m02 = 3;
    Matrix c(1, 0, 5, 0, 3, -1);
    top->setMatrix(a);
    middle->setMatrix(b);
    leaf->setMatrix(c);

    // Parent first, leaf last: a * b * c.
    Matrix expected = a;
    expected.concatenate(b);
    expected.concatenate(c);
    const Matrix& world = leaf->getWorldMatrix();
    for (float Matrix::*element : {&Matrix::m00, &Matrix::m01, &Matrix::m02, &Matrix::m10, &Matrix::m11, &Matrix::m12})
        EXPECT_NEAR(expected.*element, world.*element, 1e-4);
    // The highest stale node recomputed its subtree once.
    EXPECT_EQ(1, top->updates);
    EXPECT_EQ(1, middle->updates);
    EXPECT_EQ(1, leaf->updates);

    leaf->getWorldMatrix();
    EXPECT_EQ(1, leaf->updates);  // nothing stale, nothing recomputed

    // Only the leaf becomes stale, so the counts of the two above it must stay at 1.
    leaf->setMatrix(Matrix(1, 0, 7, 0, 1, 0));
    const Matrix& moved = leaf->getWorldMatrix();
    EXPECT_EQ(1, top->updates);
    EXPECT_EQ(1, middle->updates);
    EXPECT_EQ(2, leaf->updates);
    const Matrix& above = middle->getStoredWorldMatrix();
    // The leaf is now a pure shift by 7 along x, so its world x is the parent's x plus 7 times
    // m00. Here that is 16 + 7 * 1.755, about 28.29.
    EXPECT_NEAR(above.m02 + 7 * above.m00, moved.m02, 1e-3);

    // A deep chain is walked without a fixed limit.
    std::vector<smart_ptr<CountingClip>> chain;
    CountingClip* parent = nullptr;
    // Each level, the top included, shifts by 1, so the last one lies at 300. The vector holds
    // every clip, which keeps the raw parent pointer valid.
    for (int i = 0; i < 300; ++i) {
        chain.push_back(new CountingClip(player(), parent));
        chain.back()->setMatrix(Matrix(1, 0, 1, 0, 1, 0));
        parent = chain.back().get_ptr();
    }
    EXPECT_NEAR(300, chain.back()->getWorldMatrix().m02, 1e-3);
    EXPECT_EQ(299 * 7, chain.back()->getTarget().length());  // "/noname" per level below the top
}

TEST_F(DisplayObject, MousePositionIsLocalOnlyForSprites) {
    smart_ptr<SpriteInstance> movie = sprite(nullptr, "");
    m_root->setRootMovie(movie.get_ptr());
    m_root->notifyMouseState(110, 70, 1);
    smart_ptr<SpriteInstance> clip = sprite(movie.get_ptr(), "clip");
    // Undoing this matrix takes the mouse from (110, 70) to ((110 - 10) / 2, (70 - 20) / 2) = (50,
    // 25).
    clip->setMatrix(Matrix(2, 0, 10, 0, 2, 20));
    smart_ptr<GenericCharacter> box = shape(clip.get_ptr(), Rect(0, 1, 0, 1));
    EXPECT_EQ(50.0, number(clip, "_xmouse"));
    EXPECT_EQ(25.0, number(clip, "_ymouse"));
    EXPECT_EQ(110.0, number(box, "_xmouse"));  // not a sprite: unconverted

    // In 3D mode with no rotation the picture plane gives the same point.
    clip->getOrCreateCustom()->m_3d = true;
    m_root->setMovieSize(400, 300);
    m_root->setCameraFOV(90);
    // Half of 90 degrees has a tangent of 1, so the distance equals the movie width, 400; the
    // height does not enter.
    EXPECT_NEAR(400, m_root->getCameraDistance(), 1e-3);  // width / tan(fov / 2)
    Point p(110, 70);
    clip->transformByInverse(p);
    EXPECT_NEAR(50, p.m_x, 1e-3);
    EXPECT_NEAR(25, p.m_y, 1e-3);
    // A flattened chain has no inverse: the point stays as it was.
    clip->setMatrix(Matrix(0, 0, 10, 0, 0, 20));
    Point q(110, 70);
    clip->transformByInverse(q);
    EXPECT_EQ(110, q.m_x);
    EXPECT_EQ(70, q.m_y);
}

TEST_F(DisplayObject, OverlapTestsInStageSpace) {
    smart_ptr<SpriteInstance> parent = sprite(nullptr, "");
    parent->setMatrix(Matrix(2, 0, 0, 0, 2, 0));
    smart_ptr<GenericCharacter> left = shape(parent.get_ptr(), Rect(0, 10, 0, 10));
    smart_ptr<GenericCharacter> touching = shape(nullptr, Rect(20, 30, 0, 5));  // stage 20..30 meets 0..20
    // Half a unit clear of the right edge at 20. The y ranges overlap in both cases, so x alone
    // decides, and a shared edge counts as a hit.
    smart_ptr<GenericCharacter> apart = shape(nullptr, Rect(20.5f, 30, 0, 5));
    EXPECT_TRUE(left->hitTestObject(touching.get_ptr()));
    EXPECT_TRUE(touching->hitTestObject(left.get_ptr()));
    EXPECT_FALSE(left->hitTestObject(apart.get_ptr()));

    BoundingBox box;
    // The given transform replaces the parent chain: the result is 100..110, ten wide, without the
    // parent's scale of 2.
    left->getBoundingBox(Transform(Matrix(1, 0, 100, 0, 1, 0)), &box);
    EXPECT_EQ(100, box.m_minX);
    EXPECT_EQ(110, box.m_maxX);
    CxForm clear;
    // A zero alpha multiplier makes the object fully transparent, and such an object adds nothing
    // to the box.
    clear.m_[CxForm::ALPHA][CxForm::MULT] = 0;
    left->setCxForm(clear);
    BoundingBox untouched;
    left->getBoundingBox(Transform(), &untouched);
    // A new box starts inverted, minimum above maximum, which marks it as empty; it must still be
    // so.
    EXPECT_GT(untouched.m_minX, untouched.m_maxX);
}

TEST_F(DisplayObject, InvokeMethodRunsInTheHostSpritesEnvironment) {
    smart_ptr<SpriteInstance> clip = sprite(nullptr, "clip");
    smart_ptr<GenericCharacter> box = shape(clip.get_ptr(), Rect(0, 1, 0, 1));
    // The log is shared static state, so calls left by an earlier test would spoil the count
    // checked at the end.
    swftest::CallLog::reset();
    set(clip, "go", ASValue(new ASCppFunction(player(), &swftest::recordingNative)));
    const ASValue args[] = {ASValue("one"), ASValue(2)};
    // The method is set on the clip, not on the box: the lookup goes through the parent sprite,
    // yet "this" is the box the call was made on.
    EXPECT_EQ("done", text(box->invokeMethod("go", args, 2)));
    EXPECT_EQ(box.get_ptr(), swftest::CallLog::instance().thisObject);
    EXPECT_EQ((std::vector<std::string>{"one", "2"}), swftest::CallLog::instance().args);

    // With no parent there is no sprite to look the method up in. The result is a real boolean
    // false, and the call count stays at 1.
    smart_ptr<GenericCharacter> alone = shape(nullptr, Rect(0, 1, 0, 1));
    const ASValue result = alone->invokeMethod("go", args, 2);
    EXPECT_TRUE(result.isBool());
    EXPECT_FALSE(result.toBool());
    EXPECT_EQ(1, swftest::CallLog::instance().calls);
}

namespace {

// Global because the callback is a plain function pointer and cannot carry test state; the test
// clears it before use.
std::vector<std::string> g_callbacks;

void recordCallback(Character::RenderState& state, void* data) {
    // Records the label passed as user data and the world x cut to an integer, so a clip shifted
    // by 42 gives "clip 42".
    g_callbacks.push_back(std::string(static_cast<const char*>(data)) + " " + std::to_string(int(state.m_worldMatrix.m02)));
}

}  // namespace

TEST_F(DisplayObject, DisplayCallbacksAreBracketedAndRecorded) {
    testsupport::RecordingRenderHandler* handler = testsupport::RecordingRenderHandler::current();
    ASSERT_NE(nullptr, handler);
    smart_ptr<SpriteInstance> clip = sprite(nullptr, "clip");
    clip->setMatrix(Matrix(1, 0, 42, 0, 1, 0));
    static char s_label[] = "clip";
    clip->setDisplayCallback(&recordCallback, s_label);
    RenderCache cache;
    handler->setRenderCache(&cache);
    g_callbacks.clear();
    // Cleared right before display, so only the calls made by this one display remain.
    handler->calls.clear();
    clip->display();
    // The cache lives on the stack, so the handler must let go of it before the test returns.
    handler->setRenderCache(nullptr);
    EXPECT_EQ((std::vector<std::string>{"clip 42"}), g_callbacks);
    EXPECT_EQ((std::vector<std::string>{"beginCallback", "endCallback"}), handler->calls);
    // Stops the test here if the count is wrong, since entry 0 is read next.
    ASSERT_EQ(1, cache.getEntryCount());
    EXPECT_EQ(RenderCache::DISPLAY_CALLBACK, cache.getEntry(0).m_kind);
    EXPECT_EQ(clip.get_ptr(), cache.getCharacter(cache.getEntry(0)));
}

TEST_F(DisplayObject, ChangesMarkTheAncestors) {
    smart_ptr<SpriteInstance> top = sprite(nullptr, "top");
    smart_ptr<SpriteInstance> child = sprite(top.get_ptr(), "child");
    top->setRenderCache(new RenderCache());
    // Building the tree may already have raised these marks, so all are cleared first; what is set
    // afterwards comes from the child.
    top->getRenderCache()->setDirty(false);
    top->setGeometryChanged(false);
    top->setNeedsAdvance(false);
    set(child, "_alpha", ASValue(40));
    EXPECT_TRUE(top->getRenderCache()->isDirty());
    EXPECT_TRUE(top->isGeometryChanged());
    // Tested apart from the alpha change, because the advance mark travels up through its own
    // call.
    child->notifyNeedAdvance();
    EXPECT_TRUE(top->needsAdvance());
    // The percentage becomes a multiplier, 40 / 100, and the parent's untouched colour transform
    // leaves it as it is.
    EXPECT_NEAR(0.4, child->getWorldCxForm().m_[CxForm::ALPHA][CxForm::MULT], 1e-6);

    EXPECT_TRUE(child->is(AS_SPRITE) && child->is(AS_CHARACTER) && child->is(AS_EVENT_DISPATCHER));
    EXPECT_TRUE(child->is(AS_DISPLAY_OBJECT_CONTAINER) && child->is(AS_OBJECT));
    // A type check answers for the class and its bases only; a generic character is on another
    // branch than a sprite.
    EXPECT_FALSE(child->is(AS_GENERIC_CHARACTER));
    smart_ptr<Character> plain = new Character(player(), nullptr, -1);
    EXPECT_TRUE(plain->is(AS_CHARACTER) && plain->is(AS_EVENT_DISPATCHER) && plain->is(AS_OBJECT));
    EXPECT_FALSE(plain->is(AS_SPRITE));
}

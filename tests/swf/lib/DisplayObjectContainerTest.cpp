// Containers: the child-list natives scripts call, listeners that change the tree in the
// middle of an operation, timeline tags after scripts reordered the children, the cached
// bounds, the point test, picking and the 3D members.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/Transform.h"
#include "swf/core/Vector3d.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/lib/ASEvent.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/PlayerLimits.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::callMethod;
using swftest::get;
using swftest::native;
using swftest::set;

namespace {

// Event types in the order they were delivered. The listener is a native function without state of
// its own, so it reports through globals.
std::vector<std::string> g_heard;
// What a listener does besides recording the event; cleared by the fixture.
std::function<void(const std::string& type)> g_reaction;

// The type is recorded before the reaction runs, so events set off by the reaction come later in
// the list.
void heard(const FunctionCall& call) {
    auto* event = static_cast<ASEvent*>(call.arg(0).toObject());
    const std::string type = event->getType().c_str();
    g_heard.push_back(type);
    // Calling an empty std::function throws, so tests without a reaction rely on this check.
    if (g_reaction) g_reaction(type);
}

class Containers : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        swftest::PlayerFixture::SetUp();
        player()->setAS3(true);
        // The root needs the player, so it is made after the base fixture and released before that
        // is taken down.
        m_root = new Root(player());
        g_heard.clear();
        g_reaction = nullptr;
    }
    void TearDown() override {
        // Reactions capture locals of the test body by reference, and those are gone by now; an
        // event sent during the cleanup must not reach them.
        g_reaction = nullptr;
        m_root = nullptr;
        swftest::PlayerFixture::TearDown();
    }

    // The clip has no parent yet, and the caller's pointer is what holds it.
    smart_ptr<SpriteInstance> clip(const char* name = "") {
        smart_ptr<SpriteInstance> made = new SpriteInstance(player(), nullptr, nullptr, -1);
        made->setName(String(name));
        return made;
    }

    // A character that is no container, with bounds chosen by the test. The bitmap behind it is 1
    // x 1, so its size plays no part in the expected numbers.
    smart_ptr<GenericCharacter> box(const Rect& bound, const char* name = "") {
        smart_ptr<BitmapCharacter> def =
            new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 1, 1, ""), &bound);
        smart_ptr<GenericCharacter> made = new GenericCharacter(player(), def.get_ptr(), nullptr, 1);
        made->setName(String(name));
        return made;
    }

    // A clip holding one box, on top of the container.
    smart_ptr<SpriteInstance> clipWithBox(ASDisplayObjectContainer* parent, const char* name, const Rect& bound) {
        // The box goes in before the clip gets its parent. A null parent leaves the clip on its
        // own.
        smart_ptr<SpriteInstance> made = clip(name);
        made->addChild(box(bound).get_ptr());
        if (parent) parent->addChild(made.get_ptr());
        return made;
    }

    void listen(Character* target, const char* type) {
        target->addEventListener(String(type), native(&heard, player()).toFunction(), false, 0, false);
    }

    // Names from the bottom of the list to the top, so comparing them checks the stacking order.
    static std::vector<std::string> names(ASDisplayObjectContainer* container) {
        std::vector<std::string> list;
        DisplayList& children = container->getDisplayList();
        for (int i = 0; i < children.size(); ++i) list.push_back(children.getCharacter(i)->getName().c_str());
        return list;
    }

    smart_ptr<Root> m_root;
};

// The cast to the base class makes ASValue take the character as a script object.
ASValue value(Character* object) { return ASValue(static_cast<ASObject*>(object)); }

}  // namespace

TEST_F(Containers, ScriptedChildrenGoOnTopAtTheNextFreeDepth) {
    smart_ptr<SpriteInstance> container = clip();
    smart_ptr<SpriteInstance> a = clip("a");
    smart_ptr<SpriteInstance> b = clip("b");
    // Only a is listened to, so the lists of events below say nothing about b.
    listen(a.get_ptr(), "added");

    EXPECT_EQ(a.get_ptr(), callMethod(container, "addChild", {value(a)}).toObject());
    EXPECT_EQ(b.get_ptr(), callMethod(container, "addChild", {value(b)}).toObject());
    // Scripted children start at depth 16384, and the next one gets the depth after it.
    EXPECT_EQ(16384, a->getDepth());
    EXPECT_EQ(16385, b->getDepth());
    EXPECT_EQ((std::vector<std::string>{"added"}), g_heard);

    // Again: it keeps its index and hears nothing.
    EXPECT_EQ(0, container->addChild(a.get_ptr()));
    EXPECT_EQ(a.get_ptr(), callMethod(container, "addChild", {value(a)}).toObject());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), names(container));
    EXPECT_EQ((std::vector<std::string>{"added"}), g_heard);

    smart_ptr<SpriteInstance> timeline = clip("timeline");
    // Going straight to the display list skips the container's own methods, so the parent has to
    // be set by hand.
    timeline->setParent(container.get_ptr());
    container->getDisplayList().addDisplayObject(timeline.get_ptr(), 20000, false, nullptr, nullptr, nullptr, 0, 0);
    smart_ptr<SpriteInstance> c = clip("c");
    callMethod(container, "addChild", {value(c)});
    // The next depth follows from the highest one in use: 20000 + 1, not 16386.
    EXPECT_EQ(20001, c->getDepth());

    // Arguments that are no display objects add nothing.
    EXPECT_TRUE(callMethod(container, "addChild", {ASValue(5)}).isUndefined());
    EXPECT_TRUE(callMethod(container, "addChild").isUndefined());
    // a, b, timeline and c; the refused arguments left nothing behind.
    EXPECT_EQ(4.0, get(container, "numChildren").toNumber());
}

TEST_F(Containers, PastTheFreeDepthsNewChildrenShareTheTopOneAndReplaceNothing) {
    smart_ptr<SpriteInstance> container = clip();
    smart_ptr<SpriteInstance> timeline = clip("timeline");
    timeline->setParent(container.get_ptr());
    // This leaves one free depth, 65535. The first child takes it, and the other two would need
    // 65536 and more.
    container->getDisplayList().addDisplayObject(timeline.get_ptr(), 65534, false, nullptr, nullptr, nullptr, 0, 0);
    std::vector<smart_ptr<SpriteInstance>> added;
    for (const char* name : {"a", "b", "c"}) {
        added.push_back(clip(name));
        container->addChild(added.back().get_ptr());
        EXPECT_EQ(65535, added.back()->getDepth()) << name;
    }
    // A shared depth does not make a later child replace an earlier one; they stack in the order
    // they were added.
    EXPECT_EQ((std::vector<std::string>{"timeline", "a", "b", "c"}), names(container));
    // The index is found by the object itself. A search by depth could not tell a, b and c apart.
    EXPECT_EQ(2.0, callMethod(container, "getChildIndex", {value(added[1].get_ptr())}).toNumber());
}

TEST_F(Containers, ChainsOfAddChildStopAtTheNestingAPlayerAllows) {
    // Each new clip into the last one, and the chain so far into each new clip: both would
    // nest 20,000 deep.
    m_host.clearLines();
    // The first round grows the chain downwards by filling its innermost clip. The second grows it
    // upwards by wrapping the whole chain, so the check must count the levels below the added
    // child as well as those above.
    for (const bool intoTheLast : {true, false}) {
        smart_ptr<SpriteInstance> top = clip("top");
        smart_ptr<SpriteInstance> last = top;
        int refused = 0;
        for (int i = 0; i < 20000; ++i) {
            smart_ptr<SpriteInstance> next = clip("link");
            // A negative index means the child was refused. last then stays as it was, so each
            // later turn tries the same full chain again.
            if ((intoTheLast ? last->addChild(next.get_ptr()) : next->addChild(last.get_ptr())) < 0)
                ++refused;
            else
                last = next;
        }
        int nesting = 0;
        // The walk starts at the outermost clip, which is the first one made in one round and the
        // last one accepted in the other. Each level has at most one child.
        for (Character* level = intoTheLast ? top.get_ptr() : last.get_ptr(); level;) {
            ++nesting;
            DisplayList& list = static_cast<SpriteInstance*>(level)->getDisplayList();
            level = list.size() > 0 ? list.getCharacter(0) : nullptr;
        }
        EXPECT_EQ(PlayerLimits::kMaxClipNesting, nesting) << intoTheLast;
        // The first clip is a level already, so with a limit of 128 there are 127 successful adds
        // and 20000 - 127 = 19873 refusals.
        EXPECT_EQ(20000 - (PlayerLimits::kMaxClipNesting - 1), refused) << intoTheLast;
    }
    // Both rounds together are refused 39,746 times, yet a single line is logged.
    EXPECT_EQ((std::vector<std::string>{"addChild(): clips nested 128 deep; 'link' not placed\n"}),
              m_host.texts());
}

TEST_F(Containers, AMovedChildKeepsItsPlacement) {
    smart_ptr<SpriteInstance> first = clip();
    smart_ptr<SpriteInstance> second = clip();
    smart_ptr<SpriteInstance> child = clip("kid");
    // The first add comes before the listeners, so the events heard below belong to the move
    // alone.
    callMethod(first, "addChild", {value(child)});
    listen(child.get_ptr(), "added");
    listen(child.get_ptr(), "removed");

    set(child, "x", ASValue(12));
    set(child, "alpha", ASValue(0.5));
    Effect effect;
    effect.m_blendMode = 3;
    effect.m_filters.push_back(Filter());
    effect.m_filters[0].m_kind = Filter::BLUR;
    effect.m_filters[0].m_blurX = 4;
    child->setEffect(effect);
    // What "added" listeners see is the kept placement.
    double seenX = 0;
    // x is read while the event is being delivered. Reading it only after the call would miss a
    // placement that is restored too late.
    g_reaction = [&](const std::string& type) {
        if (type == "added") seenX = get(child, "x").toNumber();
    };

    callMethod(second, "addChild", {value(clip("other"))});
    // The child is still in the first container here, so one call has to take it out there, add it
    // here and bring it to index 0.
    EXPECT_EQ(child.get_ptr(), callMethod(second, "addChildAt", {value(child), ASValue(0)}).toObject());
    // Going to index 0 after the add is a change of order and sends no second pair of events.
    EXPECT_EQ((std::vector<std::string>{"removed", "added"}), g_heard);
    EXPECT_EQ(second.get_ptr(), child->getParent());
    EXPECT_EQ(0, first->getDisplayList().size());
    EXPECT_EQ((std::vector<std::string>{"kid", "other"}), names(second));
    EXPECT_EQ(12.0, seenX);
    EXPECT_EQ(12.0, get(child, "x").toNumber());
    EXPECT_EQ(0.5, get(child, "alpha").toNumber());
    EXPECT_EQ(3, child->getEffect().m_blendMode);
    ASSERT_EQ(1, child->getEffect().m_filters.size());
    EXPECT_EQ(4.0f, child->getEffect().m_filters[0].m_blurX);
    // The new parent also finds the child as a property under its name.
    EXPECT_EQ(child.get_ptr(), get(second, "kid").toObject());
}

TEST_F(Containers, ChildListNatives) {
    smart_ptr<SpriteInstance> container = clip();
    smart_ptr<SpriteInstance> a = clip("a");
    smart_ptr<SpriteInstance> b = clip("b");
    smart_ptr<SpriteInstance> c = clip("");
    for (SpriteInstance* child : {a.get_ptr(), b.get_ptr(), c.get_ptr()}) container->addChild(child);
    smart_ptr<SpriteInstance> grandchild = clip("g");
    a->addChild(grandchild.get_ptr());

    // The index is cut to a whole number, so 1.9 means 1.
    EXPECT_EQ(b.get_ptr(), callMethod(container, "getChildAt", {ASValue(1.9)}).toObject());
    // Three children have the indexes 0 to 2; 3 is just past the end and gives null, as a missing
    // argument does.
    EXPECT_TRUE(callMethod(container, "getChildAt", {ASValue(3)}).isNull());
    EXPECT_TRUE(callMethod(container, "getChildAt").isNull());
    EXPECT_EQ(b.get_ptr(), callMethod(container, "getChildByName", {ASValue("b")}).toObject());
    // Names are compared with their case.
    EXPECT_TRUE(callMethod(container, "getChildByName", {ASValue("B")}).isNull());
    // A number is no name: it finds the child without one.
    EXPECT_EQ(c.get_ptr(), callMethod(container, "getChildByName", {ASValue(42)}).toObject());
    EXPECT_EQ(2.0, callMethod(container, "getChildIndex", {value(c)}).toNumber());
    // Only direct children have an index; a grandchild gives -1, like no argument at all.
    EXPECT_EQ(-1.0, callMethod(container, "getChildIndex", {value(grandchild)}).toNumber());
    EXPECT_EQ(-1.0, callMethod(container, "getChildIndex").toNumber());

    EXPECT_TRUE(callMethod(container, "contains", {value(b)}).toBool());
    // The native looks one level down: neither a grandchild nor the container itself counts as
    // contained.
    EXPECT_FALSE(callMethod(container, "contains", {value(grandchild)}).toBool());
    EXPECT_FALSE(callMethod(container, "contains", {value(container)}).toBool());
    EXPECT_FALSE(callMethod(container, "contains", {ASValue("a")}).toBool());

    // Swaps exchange places, not depths.
    callMethod(container, "swapChildren", {value(a), value(c)});
    EXPECT_EQ((std::vector<std::string>{"", "b", "a"}), names(container));
    // a now stands at index 2 but keeps the depth it was given as the first child.
    EXPECT_EQ(16384, a->getDepth());
    callMethod(container, "swapChildrenAt", {ASValue(0), ASValue(1)});
    EXPECT_EQ((std::vector<std::string>{"b", "", "a"}), names(container));
    // Index 3 is outside the list and the grandchild is in another one, so neither swap changes
    // anything.
    callMethod(container, "swapChildrenAt", {ASValue(0), ASValue(3)});
    callMethod(container, "swapChildren", {value(a), value(grandchild)});
    EXPECT_EQ((std::vector<std::string>{"b", "", "a"}), names(container));

    EXPECT_TRUE(callMethod(container, "removeChildAt", {ASValue(5)}).isUndefined());
    EXPECT_TRUE(callMethod(container, "removeChild", {value(grandchild)}).isUndefined());
    EXPECT_EQ(3, container->getDisplayList().size());
    // The list is b, the unnamed c, a at this point, so index 1 is c.
    EXPECT_EQ(c.get_ptr(), callMethod(container, "removeChildAt", {ASValue(1)}).toObject());
    EXPECT_EQ(b.get_ptr(), callMethod(container, "removeChild", {value(b)}).toObject());
    EXPECT_EQ((std::vector<std::string>{"a"}), names(container));
    EXPECT_EQ(nullptr, b->getParent());

    // On an object that is no container they do nothing.
    smart_ptr<GenericCharacter> shape = box(Rect(0, 1, 0, 1));
    // The native is taken from a container but called with the shape as its this object.
    EXPECT_TRUE(swftest::callFunction(swftest::get(container, "addChild"), shape.get_ptr(), {value(b)}).isUndefined());
    // b lost its parent when it was removed above, so a null parent here means the call did not
    // place it.
    EXPECT_EQ(nullptr, b->getParent());
}

TEST_F(Containers, AContainerCannotHoldItselfOrAnAncestor) {
    smart_ptr<SpriteInstance> top = clip("top");
    smart_ptr<SpriteInstance> middle = clip("middle");
    smart_ptr<SpriteInstance> bottom = clip("bottom");
    top->addChild(middle.get_ptr());
    middle->addChild(bottom.get_ptr());
    // Earlier log lines are dropped so that the two refusals can be counted.
    m_host.clearLines();

    // top is two levels up, so checking the direct parent alone would let this loop through.
    EXPECT_TRUE(callMethod(bottom, "addChild", {value(top)}).isUndefined());
    EXPECT_TRUE(callMethod(middle, "addChildAt", {value(middle), ASValue(0)}).isUndefined());
    EXPECT_EQ(2u, m_host.lines().size());
    EXPECT_EQ(nullptr, top->getParent());
    EXPECT_EQ((std::vector<std::string>{"bottom"}), names(middle));
    EXPECT_EQ(0, bottom->getDisplayList().size());
    // Moving down is fine the other way round.
    callMethod(top, "addChild", {value(bottom)});
    // bottom has left middle for top. An ancestor may take in its own descendant, since no loop
    // comes of it.
    EXPECT_EQ((std::vector<std::string>{"middle", "bottom"}), names(top));
}

TEST_F(Containers, ListenersThatMoveTheChildMidOperation) {
    smart_ptr<SpriteInstance> from = clip("from");
    smart_ptr<SpriteInstance> to = clip("to");
    smart_ptr<SpriteInstance> elsewhere = clip("elsewhere");
    callMethod(to, "addChild", {value(clip("x"))});
    callMethod(to, "addChild", {value(clip("y"))});
    smart_ptr<SpriteInstance> child = clip("child");
    from->addChild(child.get_ptr());
    listen(child.get_ptr(), "removed");
    listen(child.get_ptr(), "added");

    // Each reaction runs once.
    bool armed = true;
    // "removed" places it elsewhere: addChild stops, the child stands in one list.
    g_reaction = [&](const std::string& type) {
        // The reaction adds the child itself, which sends events again. armed is cleared before
        // that, or the listener would react to its own work.
        if (!armed || type != "removed") return;
        armed = false;
        elsewhere->addChild(child.get_ptr());
    };
    // The child ended up where the listener put it, so the call reports nothing added and must not
    // place it a second time.
    EXPECT_TRUE(callMethod(to, "addChild", {value(child)}).isUndefined());
    EXPECT_EQ(elsewhere.get_ptr(), child->getParent());
    EXPECT_EQ((std::vector<std::string>{"child"}), names(elsewhere));
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), names(to));
    EXPECT_EQ(0, from->getDisplayList().size());

    // "added" takes it away again: addChildAt moves nothing.
    armed = true;
    g_reaction = [&](const std::string& type) {
        if (!armed || type != "added") return;
        armed = false;
        to->removeChild(child.get_ptr());
    };
    // The child comes out of elsewhere and goes into to, where the listener removes it at once.
    // The step that moves it to index 0 must notice that it is gone.
    EXPECT_TRUE(callMethod(to, "addChildAt", {value(child), ASValue(0)}).isUndefined());
    EXPECT_EQ(nullptr, child->getParent());
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), names(to));

    // "added" moves it on to a third container.
    armed = true;
    g_reaction = [&](const std::string& type) {
        if (!armed || type != "added") return;
        armed = false;
        elsewhere->addChild(child.get_ptr());
    };
    // Here the child has a parent again after the event, but the wrong one; checking for just any
    // parent would not be enough.
    EXPECT_TRUE(callMethod(to, "addChildAt", {value(child), ASValue(1)}).isUndefined());
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), names(to));
    EXPECT_EQ((std::vector<std::string>{"child"}), names(elsewhere));

    // An index outside the list leaves the child on top.
    EXPECT_EQ(child.get_ptr(), callMethod(to, "addChildAt", {value(child), ASValue(7)}).toObject());
    EXPECT_EQ((std::vector<std::string>{"x", "y", "child"}), names(to));
    // The child is in this container already, so this only moves it from the top to the bottom.
    EXPECT_EQ(child.get_ptr(), callMethod(to, "addChildAt", {value(child), ASValue(0)}).toObject());
    EXPECT_EQ((std::vector<std::string>{"child", "x", "y"}), names(to));
}

TEST_F(Containers, TheTimelineFindsItsChildrenAfterAScriptReorderedThem) {
    player()->setAS3(false);
    smart_ptr<SpriteInstance> container = clip();
    smart_ptr<SpriteInstance> one = clip("one");
    smart_ptr<SpriteInstance> two = clip("two");
    DisplayList& list = container->getDisplayList();
    // As the display list is filled directly, the parents are set by hand first.
    for (SpriteInstance* child : {one.get_ptr(), two.get_ptr()}) child->setParent(container.get_ptr());
    list.addDisplayObject(one.get_ptr(), 1, false, nullptr, nullptr, nullptr, 0, 0);
    list.addDisplayObject(two.get_ptr(), 2, false, nullptr, nullptr, nullptr, 0, 0);
    smart_ptr<SpriteInstance> scripted = clip("scripted");
    // Depth 16384 at index 0 puts the depths in the order 16384, 1, 2, so the list can no longer
    // be searched as a sorted one.
    container->addChildAt(scripted.get_ptr(), 0);
    ASSERT_EQ((std::vector<std::string>{"scripted", "one", "two"}), names(container));
    EXPECT_EQ(16384, scripted->getDepth());

    EXPECT_EQ(two.get_ptr(), list.getCharacterAtDepth(2));
    // The character keeps the address of this matrix rather than a copy, as the next check shows,
    // so it has to outlive the character. That is why it is static.
    static const Matrix s_moved(1, 0, 40, 0, 1, 0);
    container->moveDisplayObject(2, nullptr, &s_moved, nullptr, 0, 0);
    EXPECT_EQ(&s_moved, two->getMatrixPointer());
    // This goes by depth, not index: depth 1 is the clip one, although it stands at index 1 by
    // chance too.
    container->removeDisplayObject(1, -1);
    EXPECT_EQ((std::vector<std::string>{"scripted", "two"}), names(container));

    // New timeline children go just above the last child below their depth.
    smart_ptr<SpriteInstance> three = clip("three");
    three->setParent(container.get_ptr());
    // The depths are now 16384, 2. The last one below 3 is at index 1, so the new clip goes to
    // index 2.
    list.addDisplayObject(three.get_ptr(), 3, false, nullptr, nullptr, nullptr, 0, 0);
    smart_ptr<SpriteInstance> zero = clip("zero");
    zero->setParent(container.get_ptr());
    // No child has a depth below 0, so this one goes to the very bottom, under the scripted clip.
    list.addDisplayObject(zero.get_ptr(), 0, false, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"zero", "scripted", "two", "three"}), names(container));
    smart_ptr<SpriteInstance> replacement = clip("replacement");
    // A null matrix means the newcomer takes over the placement of the clip it replaces, down to
    // the same matrix address.
    container->replaceDisplayObject(replacement.get_ptr(), "replacement", 2, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"zero", "scripted", "replacement", "three"}), names(container));
    EXPECT_EQ(&s_moved, replacement->getMatrixPointer());

    // Back in depth order, the list is searched again.
    container->removeChild(scripted.get_ptr());
    // Without the scripted clip the depths are 0, 2, 3, and the list must notice that it is sorted
    // again.
    EXPECT_FALSE(list.isReordered());
    EXPECT_EQ(three.get_ptr(), list.getCharacterAtDepth(3));
}

TEST_F(Containers, BoundsAreCachedUntilTheGeometryChanges) {
    smart_ptr<SpriteInstance> parent = clip();
    Rect bound;
    parent->getBound(&bound);
    EXPECT_GT(bound.m_x_min, bound.m_x_max);  // no children: the empty rectangle

    smart_ptr<GenericCharacter> a = box(Rect(0, 10, 0, 10));
    smart_ptr<GenericCharacter> flat = box(Rect(50, 60, 5, 5));  // no height: left out
    parent->addChild(a.get_ptr());
    parent->addChild(flat.get_ptr());
    parent->setMatrix(Matrix(2, 0, 1, 0, 2, 0));
    parent->getBound(&bound);
    // Doubled and moved by 1, the box from 0 to 10 covers 1 to 21. Had the flat box counted, the
    // right edge would be 2 * 60 + 1 = 121.
    EXPECT_EQ(1, bound.m_x_min);
    EXPECT_EQ(21, bound.m_x_max);
    EXPECT_EQ(20, bound.m_y_max);
    // Asking for the bounds clears the mark, and until it is set again the stored rectangle is
    // used.
    EXPECT_FALSE(parent->isGeometryChanged());

    a->setMatrix(Matrix(1, 0, 10, 0, 1, 0));  // marks the parent
    parent->getBound(&bound);
    // The box now covers 10 to 20 in the parent, which gives 21 to 41. Still seeing 1 here would
    // mean a stale rectangle.
    EXPECT_EQ(21, bound.m_x_min);
    EXPECT_EQ(41, bound.m_x_max);
    EXPECT_EQ(20, get(parent, "_width").toNumber());

    // Only children without area: empty again, and no point lies inside.
    parent->removeChild(a.get_ptr());
    // This box has no width and the one left from before has no height, so neither adds to the
    // bounds.
    parent->addChild(box(Rect(3, 3, 0, 9)).get_ptr());
    parent->getBound(&bound);
    EXPECT_GT(bound.m_x_min, bound.m_x_max);
    EXPECT_FALSE(parent->hitTest(55, 5, false));
    EXPECT_FALSE(parent->hitTest(0, 0, false));
}

TEST_F(Containers, PointTestsWithAndWithoutTheShapeFlag) {
    smart_ptr<SpriteInstance> outer = clip();
    outer->setMatrix(Matrix(1, 0, 100, 0, 1, 0));
    smart_ptr<SpriteInstance> inner = clipWithBox(outer.get_ptr(), "inner", Rect(0, 10, 0, 10));
    inner->setMatrix(Matrix(1, 0, 20, 0, 1, 0));
    // Bounds in stage coordinates: x 120 to 130.
    EXPECT_TRUE(inner->hitTest(120, 10, false));
    EXPECT_FALSE(inner->hitTest(119, 5, false));
    // The shape flag walks down from the parent's coordinates.
    EXPECT_TRUE(inner->hitTest(25, 5, true));
    EXPECT_FALSE(inner->hitTest(125, 5, true));

    inner->setVisible(false);
    // The test by bounds ignores visibility, while the one by shape does not.
    EXPECT_TRUE(inner->hitTest(125, 5, false));
    EXPECT_FALSE(inner->hitTest(25, 5, true));
}

TEST_F(Containers, PickingTheObjectUnderATouch) {
    // Each tree is built by a function, because it has to be made after the player was switched to
    // the mode of its case. An empty picked name means that nothing is found.
    struct Case {
        const char* what;
        bool as3;
        std::function<smart_ptr<SpriteInstance>()> build;
        float x;
        float y;
        bool alongY;  // the ray runs along y instead of z
        const char* picked;
    };
    const Rect left(0, 10, 0, 10);
    const Rect right(20, 30, 0, 10);
    // Turned 60 degrees about y, a point at x seen along z lies at 2x on the plane.
    const auto turned = [&] {
        smart_ptr<SpriteInstance> top = clip("top");
        // The cosine of 60 degrees is one half, so a ray at x 30 meets the plane at 60, inside 50
        // to 70. A ray at 60 meets it at 120 and misses.
        clipWithBox(top.get_ptr(), "far", Rect(50, 70, 0, 10));
        set(top, "rotationY", ASValue(60));
        return top;
    };
    const Case cases[] = {
        {"the topmost clip", true,
         [&] {
             smart_ptr<SpriteInstance> top = clip("top");
             clipWithBox(top.get_ptr(), "low", left);
             clipWithBox(top.get_ptr(), "high", left);
             return top;
         },
         5, 5, false, "high"},
        {"a hit zone hides what lies below", true,
         [&] {
             smart_ptr<SpriteInstance> top = clip("top");
             clipWithBox(top.get_ptr(), "under", left);
             // The zone covers x 20 to 30 and the touch is at 5, so it takes effect without being
             // hit itself.
             top->addChild(box(right, "hitzone").get_ptr());
             return top;
         },
         5, 5, false, ""},
        {"another name does not", true,
         [&] {
             smart_ptr<SpriteInstance> top = clip("top");
             clipWithBox(top.get_ptr(), "under", left);
             top->addChild(box(right, "zone").get_ptr());
             return top;
         },
         5, 5, false, "under"},
        {"mouseChildren false answers for the children", true,
         [&] {
             smart_ptr<SpriteInstance> top = clip("top");
             clipWithBox(top.get_ptr(), "child", left);
             set(top, "mouseChildren", ASValue(false));
             return top;
         },
         5, 5, false, "top"},
        {"a hit without handler above a miss", false,
         [&] {
             smart_ptr<SpriteInstance> top = clip("top");
             clipWithBox(top.get_ptr(), "A", right);
             // The touch hits B, which lies on top and has no handler, and misses A below it.
             top->addChild(box(left, "B").get_ptr());
             return top;
         },
         5, 5, false, ""},
        {"an invisible container", true,
         [&] {
             smart_ptr<SpriteInstance> top = clip("top");
             clipWithBox(top.get_ptr(), "child", left);
             top->setVisible(false);
             return top;
         },
         5, 5, false, ""},
        {"an invisible child", true,
         [&] {
             smart_ptr<SpriteInstance> top = clip("top");
             clipWithBox(top.get_ptr(), "under", left);
             clipWithBox(top.get_ptr(), "over", left)->setVisible(false);
             return top;
         },
         5, 5, false, "under"},
        {"a rotated 3D container, at half the distance", true,
         turned,
         30, 5, false, "far"},
        {"a rotated 3D container, where 2D would hit", true,
         turned,
         60, 5, false, ""},
        {"a ray along the plane", true,
         [&] {
             smart_ptr<SpriteInstance> top = clip("top");
             // The plane turned about y still contains the y direction, so a ray along y never
             // crosses it at one point. The box is large enough that a miss by position is ruled
             // out.
             clipWithBox(top.get_ptr(), "child", Rect(-100, 100, -100, 100));
             set(top, "rotationY", ASValue(60));
             return top;
         },
         5, 5, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is set before the tree is built and tested.
        player()->setAS3(c.as3);
        smart_ptr<SpriteInstance> top = c.build();
        // Both rays run through two points; the last argument group starts 100 units off and
        // points along z, the first does the same along y.
        const line3d ray = c.alongY ? line3d(vector3df(c.x, -100, 0), vector3df(c.x, 0, 0))
                                    : line3d(vector3df(c.x, c.y, -100), vector3df(c.x, c.y, 0));
        Character* picked = top->getTopmostMouseEntity(Point(c.x, c.y), ray);
        EXPECT_EQ(c.picked, std::string(picked ? picked->getName().c_str() : ""));
        // What picking pushes for its tests must be popped on each way out, also when nothing was
        // found.
        EXPECT_EQ(0, m_root->getHitTestStack().size());
    }
}

TEST_F(Containers, TheThreeDMembersLiftTheContainers) {
    smart_ptr<SpriteInstance> container = clip();
    EXPECT_FALSE(ASDisplayObjectContainer::is3D(container.get_ptr()));
    // Merely reading the property is enough to make the container 3D, as the checks before and
    // after it show.
    EXPECT_EQ(0.0, get(container, "rotationX").toNumber());
    EXPECT_TRUE(ASDisplayObjectContainer::is3D(container.get_ptr()));

    smart_ptr<SpriteInstance> top = clip();
    smart_ptr<SpriteInstance> middle = clip();
    smart_ptr<SpriteInstance> bottom = clip();
    top->addChild(middle.get_ptr());
    middle->addChild(bottom.get_ptr());
    set(top, "z", ASValue(10));
    // A 3D value on top does not reach down to its child.
    EXPECT_FALSE(ASDisplayObjectContainer::is3D(middle.get_ptr()));
    set(bottom, "z", ASValue(5.5));
    // A 3D value on a child makes its parent 3D, and top, one level further up, reports 3D content
    // below it.
    EXPECT_TRUE(ASDisplayObjectContainer::is3D(middle.get_ptr()));
    EXPECT_TRUE(top->is3DBelow());
    // z and _z are two names for one value, as are _yrotation and rotationY below.
    EXPECT_EQ(5.5, get(bottom, "_z").toNumber());
    set(bottom, "_yrotation", ASValue(30));
    EXPECT_EQ(30.0, get(bottom, "rotationY").toNumber());

    // The world transform multiplies the chain's local transforms.
    Transform world;
    ASDisplayObjectContainer::getWorldTransform(bottom.get_ptr(), world);
    vector3df origin;
    world.transform(&origin, vector3df(0, 0, 0));
    // The offsets add up to 10 + 5.5. The turn of bottom by 30 degrees leaves its own origin in
    // place.
    EXPECT_NEAR(15.5, origin.z, 1e-5);
    ASDisplayObjectContainer::getWorldTransform(nullptr, world);
    // For null the result is overwritten with a default transform; what the last call left in
    // world must not stay.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Transform().m[i], world.m[i]);
}

TEST_F(Containers, TheLocalTransformCarriesTheThreeDValues) {
    smart_ptr<SpriteInstance> container = clip();
    container->setMatrix(Matrix(1, 0, 5, 0, 1, 6));
    Transform plain;
    container->getTransform(plain);
    // Offsets are in column 3, one row each for x, y and z. Without 3D values the z row holds 0.
    EXPECT_EQ(5, plain.at(0, 3));
    EXPECT_EQ(6, plain.at(1, 3));
    EXPECT_EQ(0, plain.at(2, 3));

    Character::Custom* custom = container->getOrCreateCustom();
    // The values are written straight into the record, without the script properties.
    custom->m_z = 30;
    custom->m_yRotation = 90;
    Transform lifted;
    container->getTransform(lifted);
    EXPECT_EQ(30, lifted.at(2, 3));
    vector3df x;
    // Leaving out the offsets 5, 6 and 30 shows the turn alone.
    lifted.transformNoTranslate(&x, vector3df(1, 0, 0));  // a quarter turn about y sends x to -z
    EXPECT_NEAR(0, x.x, 1e-5);
    EXPECT_NEAR(-1, x.z, 1e-5);
}

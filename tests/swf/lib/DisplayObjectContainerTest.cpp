// Containers: adding children by script, the cached bounds and the local 4x4 transform.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/Transform.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/lib/ASEvent.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::get;
using swftest::native;
using swftest::set;

namespace {

std::vector<std::string> g_heard;

void heard(const FunctionCall& call) {
    auto* event = static_cast<ASEvent*>(call.arg(0).toObject());
    g_heard.push_back(event->getType().c_str());
}

class Containers : public swftest::PlayerFixture {
protected:
    smart_ptr<SpriteInstance> clip() { return new SpriteInstance(player(), nullptr, nullptr, -1); }

    smart_ptr<GenericCharacter> box(const Rect& bound) {
        smart_ptr<BitmapCharacter> def =
            new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 1, 1, ""), &bound);
        return new GenericCharacter(player(), def.get_ptr(), nullptr, 1);
    }
};

}  // namespace

TEST_F(Containers, AChildMovesToItsNewParentWithItsPlacement) {
    player()->setAS3(true);
    smart_ptr<SpriteInstance> first = clip();
    smart_ptr<SpriteInstance> second = clip();
    smart_ptr<SpriteInstance> child = clip();
    smart_ptr<ASFunction> listener = native(&heard, player()).toFunction();
    child->addEventListener(String("added"), listener.get_ptr(), false, 0, false);
    child->addEventListener(String("removed"), listener.get_ptr(), false, 0, false);

    EXPECT_EQ(0, first->addChild(child.get_ptr()));
    EXPECT_EQ(16384, child->getDepth());
    EXPECT_EQ(0, first->addChild(child.get_ptr()));  // already there: nothing happens
    EXPECT_EQ((std::vector<std::string>{"added"}), g_heard);

    set(child, "x", ASValue(12));
    set(child, "alpha", ASValue(0.5));
    EXPECT_EQ(0, second->addChild(clip().get_ptr()));
    EXPECT_EQ(1, second->addChild(child.get_ptr()));
    EXPECT_EQ((std::vector<std::string>{"added", "removed", "added"}), g_heard);
    EXPECT_EQ(second.get_ptr(), child->getParent());
    EXPECT_EQ(16385, child->getDepth());
    EXPECT_EQ(0, first->getDisplayList().size());
    EXPECT_EQ(12.0, get(child, "x").toNumber());
    EXPECT_EQ(0.5, get(child, "alpha").toNumber());
    EXPECT_EQ(2.0, get(second, "numChildren").toNumber());
    child->setName(String("kid"));
    EXPECT_EQ(child.get_ptr(), second->getChildByName("kid"));

    set(second, "mouseChildren", ASValue(false));
    EXPECT_FALSE(get(second, "mouseChildren").toBool());
    second->removeChild(child.get_ptr());
    EXPECT_EQ(nullptr, child->getParent());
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
    EXPECT_EQ(1, bound.m_x_min);
    EXPECT_EQ(21, bound.m_x_max);
    EXPECT_EQ(20, bound.m_y_max);
    EXPECT_FALSE(parent->isGeometryChanged());

    a->setMatrix(Matrix(1, 0, 10, 0, 1, 0));  // marks the parent
    parent->getBound(&bound);
    EXPECT_EQ(21, bound.m_x_min);
    EXPECT_EQ(41, bound.m_x_max);
    EXPECT_EQ(20, get(parent, "_width").toNumber());
}

TEST_F(Containers, TheLocalTransformCarriesTheThreeDValues) {
    smart_ptr<SpriteInstance> container = clip();
    container->setMatrix(Matrix(1, 0, 5, 0, 1, 6));
    Transform plain;
    container->getTransform(plain);
    EXPECT_EQ(5, plain.at(0, 3));
    EXPECT_EQ(6, plain.at(1, 3));
    EXPECT_EQ(0, plain.at(2, 3));

    Character::Custom* custom = container->getOrCreateCustom();
    custom->m_z = 30;
    custom->m_yRotation = 90;
    Transform lifted;
    container->getTransform(lifted);
    EXPECT_EQ(30, lifted.at(2, 3));
    vector3df x;
    lifted.transformNoTranslate(&x, vector3df(1, 0, 0));  // a quarter turn about y sends x to -z
    EXPECT_NEAR(0, x.x, 1e-5);
    EXPECT_NEAR(-1, x.z, 1e-5);
}

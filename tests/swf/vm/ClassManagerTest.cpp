// Packages and the class manager: registration, lookup by exact name, replacement, the
// package object's members and the collector's mark through the engine.

#include <gtest/gtest.h>

#include "swf/core/TypeIds.h"
#include "swf/runtime/Root.h"
#include "swf/vm/AS3Engine.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;

namespace {

// These tests ask the engine for a package, register classes and functions in it, then look them
// up again through the engine or the package itself. makeClass supplies bare classes tied to the
// fixture's player, and a class can be found only once a test has registered it. The last test
// runs a collection and checks that a registered class is reached and still found.
class ClassManager : public swftest::PlayerFixture {
protected:
    ASClass* makeClass(const char* name) { return new ASClass(player(), name, &ASObject::newOp, ASValue()); }
};

}  // namespace

TEST_F(ClassManager, PackagesAreFoundOrMadeByExactName) {
    AS3Engine& engine = player()->getAS3Engine();
    EXPECT_EQ(nullptr, engine.findPackage("game.display", false));
    // The same lookup again shows that a miss with false as the last argument leaves no package
    // behind.
    EXPECT_EQ(nullptr, engine.findPackage("game.display", false));
    ASPackage* display = engine.findPackage("game.display", true);
    ASSERT_NE(nullptr, display);
    EXPECT_EQ(display, engine.findPackage("game.display", false));
    EXPECT_EQ(nullptr, engine.findPackage("Game.Display", false));
    EXPECT_TRUE(display->is(AS_PACKAGE));
    EXPECT_TRUE(display->is(AS_OBJECT));
    EXPECT_FALSE(display->is(AS_CLASS));
    EXPECT_STREQ("[package game.display]", display->toString());
    EXPECT_STREQ("[package ]", engine.findPackage("", false)->toString());

    // Registering a package of a taken name replaces the first.
    smart_ptr<ASPackage> other = new ASPackage(player(), "game.display");
    // The raw pointer display may dangle once its package is replaced, so it is not read after
    // this.
    engine.registerPackage(other);
    EXPECT_EQ(other.get_ptr(), engine.findPackage("game.display", false));
}

TEST_F(ClassManager, ClassesAreReplacedByNameAndFoundBeforeFunctions) {
    AS3Engine& engine = player()->getAS3Engine();
    ASPackage* package = engine.findPackage("game", true);
    // A weak pointer adds nothing to the reference count, which is what lets the count be checked
    // after the class is replaced.
    weak_ptr<ASClass> first = makeClass("Sprite");
    package->registerClass(first.get_ptr());
    EXPECT_EQ(package, first->getPackage());
    EXPECT_EQ(first.get_ptr(), engine.findClass("game", "Sprite", true));
    EXPECT_EQ(nullptr, engine.findClass("game", "sprite", true));
    // No package "other" was made here, so the answer is null although the class name exists in
    // "game".
    EXPECT_EQ(nullptr, engine.findClass("other", "Sprite", true));

    ASClass* second = makeClass("Sprite");
    package->registerPrimitiveClass(second);
    EXPECT_TRUE(second->isPrimitive());
    EXPECT_EQ(second, package->findClass("Sprite", false));
    EXPECT_EQ(1, first->getRefCount());  // only the player's heap holds it now

    package->registerFunction("Sprite", swftest::native(swftest::recordingNative, player()));
    package->registerFunction("helper", swftest::native(swftest::recordingNative, player()));
    EXPECT_TRUE(package->hasFunction("helper"));
    EXPECT_FALSE(package->hasFunction("Helper"));
    ASValue member;
    // "Sprite" now names both a class and a function; the class wins, though the function was
    // registered later.
    ASSERT_TRUE(package->getMemberByName(StringI("Sprite"), &member));
    EXPECT_EQ(second, member.toObject());
    ASSERT_TRUE(package->getMemberByName(StringI("helper"), &member));
    EXPECT_TRUE(member.toObject()->is(AS_C_FUNCTION));
    EXPECT_FALSE(package->getMemberByName(StringI("absent"), &member));
}

TEST_F(ClassManager, TheEngineKeepsItsPackagesThroughACollection) {
    ASPackage* package = player()->getAS3Engine().findPackage("game", true);
    ASClass* cls = makeClass("Thing");
    package->registerClass(cls);
    weak_ptr<ASPackage> watchPackage(package);
    weak_ptr<ASClass> watchClass(cls);
    smart_ptr<Root> root = new Root(player());
    root->beginCollection();
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    // An epoch equal to the player's marks an object as reached. The test holds only raw and weak
    // pointers to both.
    EXPECT_EQ(player()->getEpoch(), package->getEpoch());
    EXPECT_EQ(player()->getEpoch(), cls->getEpoch());
    EXPECT_EQ(cls, player()->getAS3Engine().findClass("game", "Thing", false));
}

// The class rows of the display, filter, media and extension packages: which classes
// each package has, their super classes and natives, and what the objects they make
// answer to is().

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "tests/support/swf/MovieFixture.h"

using namespace swf;

namespace {

// The tests need no movie of their own: they ask the player's ActionScript 3 engine for classes by
// package and name, or have it create objects.
class ClassTables : public swftest::MovieFixture {
protected:
    void SetUp() override {
        MovieFixture::SetUp();
        // Switches the player to ActionScript 3 before a test looks up a class or creates an
        // object through that engine.
        player()->setAS3(true);
    }
    ASClass* find(const char* package, const char* name) {
        return player()->getAS3Engine().findClass(String(package), String(name), true);
    }
    // Creates the object by name and passes no constructor arguments, so a class tested through
    // this must be able to do without them.
    smart_ptr<ASObject> make(const char* package, const char* name) {
        return player()->getAS3Engine().createObject(String(package), String(name));
    }
};

// The lists are complete. A class added to one of these packages has to be added to its row too,
// or the count no longer fits.
TEST_F(ClassTables, EachPackageHasItsClasses) {
    struct Row {
        const char* package;
        std::vector<std::string> classes;
    };
    const Row rows[] = {
        {"flash.display",
         {"FrameLabel", "DisplayObject", "DisplayObjectContainer", "Sprite", "MovieClip", "Loader", "LoaderInfo",
          "StageAlign", "Stage", "BitmapDataChannel", "BitmapData", "Bitmap"}},
        {"flash.filters", {"BitmapFilter", "BlurFilter", "ColorMatrixFilter", "DisplacementMapFilter"}},
        {"flash.media", {"Video"}},
        {"tovek.extensions", {"Model3D", "ParticleSystem", "Model3DEvent"}},
    };
    for (const Row& row : rows) {
        ASPackage* package = player()->getAS3Engine().findPackage(String(row.package), false);
        ASSERT_NE(nullptr, package) << row.package;
        // The equal count together with the lookup of each name rules out both a missing class and
        // an extra one. The names alone would not notice an addition.
        EXPECT_EQ(int(row.classes.size()), package->getClasses().size()) << row.package;
        for (const std::string& name : row.classes)
            EXPECT_NE(nullptr, package->findClass(String(name.c_str()), true)) << row.package << " " << name;
    }
    // Graphics objects come only from a clip's graphics member.
    for (const char* absent : {"Graphics", "Shape", "SimpleButton"}) EXPECT_EQ(nullptr, find("flash.display", absent));
}

TEST_F(ClassTables, SuperClassesAndNatives) {
    struct Row {
        const char* package;
        const char* name;
        // Null is checked as well: the class must then have no super class at all.
        const char* superClass;  // null: none
        std::vector<std::string> natives;
    };
    const Row rows[] = {
        {"flash.display", "Loader", "DisplayObjectContainer", {"load", "unload", "addChild", "hitTestPoint"}},
        {"flash.display", "LoaderInfo", "EventDispatcher", {"addEventListener"}},
        {"flash.display", "BitmapData", nullptr, {"draw", "getPixel"}},
        {"flash.display", "Bitmap", "DisplayObject", {"hitTestPoint", "getBounds"}},
        {"flash.display", "BitmapDataChannel", nullptr, {}},
        {"flash.media", "Video", nullptr, {"attachNetStream"}},
        {"tovek.extensions", "Model3D", "DisplayObjectContainer", {"load", "unload", "setLoop", "addChild"}},
        {"tovek.extensions", "ParticleSystem", "Model3D", {"load", "getCurrentAnimation"}},
        {"tovek.extensions", "Model3DEvent", "Event", {"stopPropagation"}},
    };
    for (const Row& row : rows) {
        // Adds the class name to the failures in this round of the loop, since several of the
        // checks do not print it themselves.
        SCOPED_TRACE(row.name);
        ASClass* cls = find(row.package, row.name);
        ASSERT_NE(nullptr, cls);
        if (row.superClass) {
            // Fatal, because the next line goes through the pointer. A failure here ends the whole
            // test, so the rows after it are not checked.
            ASSERT_NE(nullptr, cls->getSuperClass());
            // Compares the direct super class only: ParticleSystem must name Model3D, although
            // DisplayObjectContainer stands further up the same chain.
            EXPECT_STREQ(row.superClass, cls->getSuperClass()->getName().c_str());
        } else {
            EXPECT_EQ(nullptr, cls->getSuperClass());
        }
        // Not fatal, so one run reports each native that is missing from the class.
        for (const std::string& native : row.natives) EXPECT_TRUE(cls->findBuiltinMethod(String(native.c_str()), nullptr)) << native;
    }
}

// What is() answers does not simply follow the class rows. Video has no super class in the table
// above, yet its objects answer to AS_CHARACTER.
TEST_F(ClassTables, ObjectsAnswerTheirClassIds) {
    struct Row {
        const char* package;
        const char* name;
        std::vector<int> yes;
        // Ids that are close enough to be confused with the right ones. A ParticleSystem is also a
        // Model3D but a Model3D is no ParticleSystem, and a Loader is a container without being a
        // sprite.
        std::vector<int> no;
    };
    const Row rows[] = {
        {"flash.display", "Loader", {AS_OBJECT, AS_CHARACTER, AS_DISPLAY_OBJECT_CONTAINER, AS_EVENT_DISPATCHER, AS_LOADER},
         {AS_SPRITE}},
        {"flash.display", "LoaderInfo", {AS_OBJECT, AS_EVENT_DISPATCHER, AS_LOADER_INFO}, {AS_CHARACTER}},
        {"flash.display", "Bitmap", {AS_OBJECT, AS_CHARACTER, AS_EVENT_DISPATCHER, AS_BITMAP},
         {AS_DISPLAY_OBJECT_CONTAINER}},
        {"flash.display", "BitmapData", {AS_OBJECT, AS_BITMAP_DATA}, {AS_CHARACTER, AS_EVENT_DISPATCHER}},
        {"flash.filters", "BlurFilter", {AS_OBJECT, AS_BITMAP_FILTER}, {AS_EVENT_DISPATCHER}},
        {"flash.media", "Video", {AS_CHARACTER, AS_VIDEO_INST}, {AS_DISPLAY_OBJECT_CONTAINER}},
        {"tovek.extensions", "Model3D", {AS_DISPLAY_OBJECT_CONTAINER, AS_EXTENSION_MODEL3D},
         {AS_EXTENSION_PARTICLE_SYSTEM}},
        {"tovek.extensions", "ParticleSystem",
         {AS_DISPLAY_OBJECT_CONTAINER, AS_EXTENSION_MODEL3D, AS_EXTENSION_PARTICLE_SYSTEM}, {AS_SPRITE}},
        {"tovek.extensions", "Model3DEvent", {AS_OBJECT, AS_EVENT, AS_EXTENSION_MODEL3D_EVENT}, {AS_CHARACTER}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Holds the object through both loops below. The null check is fatal because they call
        // is() on it.
        smart_ptr<ASObject> made = make(row.package, row.name);
        ASSERT_NE(nullptr, made);
        // The id is printed on failure, as a bare true or false would not tell which entry of the
        // row was wrong.
        for (int id : row.yes) EXPECT_TRUE(made->is(id)) << id;
        for (int id : row.no) EXPECT_FALSE(made->is(id)) << id;
    }
}

}  // namespace

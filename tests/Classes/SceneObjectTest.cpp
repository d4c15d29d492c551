// Scene files for scripts: SceneObject loads, script classes with their create and
// property functions, the records handed to Lua, reloads and the in-process restart.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/AppRestarter.h"
#include "Classes/FileUtilsPackage.h"
#include "Classes/SceneObject.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileDataCache.h"
#include "platform/tolua/tolua++.h"
#include "tests/support/SceneFileWriter.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/support/package/TestPackage.h"

using engine::ScenePropertyKind;
using engine::SceneTarget;
using testsupport::SceneNodeWriter;

using ::testing::HasSubstr;

namespace {

// "pair": Layer A (member A) holds Sprite B (member B), placed at half and a quarter of
// A's size.
std::string pairScene() {
    // B is placed in percent of its parent, so the expected values can be worked out: 50 percent
    // of A's width 200 gives x 100, and 25 percent of A's height 100 gives y 25. B's position
    // depends on A's contentSize, so changing that size changes what the tests must expect for B.
    SceneNodeWriter a("Layer");
    a.member(SceneTarget::Owner, "A")
        .size("contentSize", 200, 100)
        .integer(ScenePropertyKind::Integer, "tag", 7)
        .position("position", 10, 20);
    SceneNodeWriter b("Sprite");
    b.member(SceneTarget::Owner, "B").position("position", 50, 25, engine::ScenePositionType::PercentOfParent);
    return a.child(b).file();
}

// "panel": a node of the script class Panel with a property of every kind a property
// function sees.
std::string panelScene() {
    // PropertyFunctionsSeeEveryKindAsLuaValues expects the calls in the order written here, so a
    // property added, removed or moved must be changed in its list as well.
    SceneNodeWriter panel("Panel");
    const float colors[8] = {1, 0.5f, 0.25f, 1, 0, 0, 0, 0.5f};
    // Position, tag and visible differ from what a fresh layer has (x 0, tag -1, visible), so a
    // test can tell a property that was applied from one that was left alone.
    panel.member(SceneTarget::Owner, "panel")
        .position("position", 10, 20)
        .pair(ScenePropertyKind::Point, "anchorPoint", 0.5f, 1)
        .pair(ScenePropertyKind::PointLock, "lock", 3, 4)
        .size("contentSize", 30, 40)
        .pair(ScenePropertyKind::ScaleLock, "scale", 2, 3)
        .number(ScenePropertyKind::Float, "speed", 1.5f)
        .number(ScenePropertyKind::Degrees, "rotation", 90)
        .number(ScenePropertyKind::FloatScale, "fontSize", 12)
        .integer(ScenePropertyKind::Integer, "tag", 5)
        .integer(ScenePropertyKind::IntegerLabeled, "mode", 2)
        .pair(ScenePropertyKind::FloatVar, "spread", 1.5f, 0.25f)
        .pair(ScenePropertyKind::FloatXY, "gravity", -1, 2)
        .byte(ScenePropertyKind::Check, "visible", 0)
        .text(ScenePropertyKind::SpriteFrame, "displayFrame", "missing.png")
        .text(ScenePropertyKind::Animation, "animation", "none")
        .text(ScenePropertyKind::Texture, "texture", "")
        .byte(ScenePropertyKind::Byte, "opacity", 200)
        .color3("color", 1, 2, 3)
        .color4FVar("startColor", colors)
        .flip("flip", true, false)
        .blendFunc("blendFunc", 770, 771)
        .text(ScenePropertyKind::FntFile, "fntFile", "font.fnt")
        .text(ScenePropertyKind::String, "string", "hello")
        .text(ScenePropertyKind::Text, "title", "Title")
        .text(ScenePropertyKind::FontTTF, "fontName", "Arial")
        .block("block", "onPress", SceneTarget::Owner)
        .blockControl("control", "onTouch", SceneTarget::Owner, 32)
        .text(ScenePropertyKind::SubFile, "inner", "pair");
    return panel.file();
}

// "ghost": Layer (member root) holding a Ghost (member lost, with a child, orphan) and a
// Node (member after).
std::string ghostScene() {
    // The Ghost has a plain property, a custom one and a child, so a loader that skips it must
    // read past all three before it can find the Node that follows.
    SceneNodeWriter ghost("Ghost");
    ghost.member(SceneTarget::Owner, "lost")
        .position("position", 1, 2)
        .customInt("level", 3)
        .child(SceneNodeWriter("Node").member(SceneTarget::Owner, "orphan"));
    SceneNodeWriter root("Layer");
    root.member(SceneTarget::Owner, "root")
        .child(ghost)
        .child(SceneNodeWriter("Node").member(SceneTarget::Owner, "after"));
    return root.file();
}

// Lua: describe(value) gives a value's kind and content; record(node, name, value) notes
// it in `seen` and answers answers[name].
const char* kRecorder =
    "function describe(v)\n"
    "  local t = tolua.type(v)\n"
    "  if t == 'Point' then return string.format('Point(%g,%g)', v.x, v.y) end\n"
    "  if t == 'Size' then return string.format('Size(%g,%g)', v.width, v.height) end\n"
    "  if t == 'Color3B' then return string.format('Color3B(%d,%d,%d)', v.r, v.g, v.b) end\n"
    "  if t == 'Color4F' then return string.format('Color4F(%g,%g,%g,%g)', v.r, v.g, v.b, v.a) end\n"
    "  if t == 'BlendFunc' then return string.format('BlendFunc(%d,%d)', v.src, v.dst) end\n"
    "  if t == 'table' then return '{' .. describe(v[1]) .. ',' .. describe(v[2]) .. '}' end\n"
    "  if type(v) == 'userdata' then return t end\n"
    "  return type(v) .. ':' .. tostring(v)\n"
    "end\n"
    "seen, answers, made = {}, {}, {}\n"
    "function record(node, name, value)\n"
    "  seen[#seen + 1] = name .. '=' .. describe(value)\n"
    "  local answer = answers[name]\n"
    "  if type(answer) == 'function' then return answer() end\n"
    "  return answer\n"
    "end\n"
    "function makePanel() local n = Layer:create() made[#made + 1] = n return n end\n"
    "SceneObject:InitNodeLoaderLibrary()\n";

// Gives each test an installed package with the three scenes, a resource store and a Lua state in
// which kRecorder has already run. Script classes and cached scene files live in static storage
// and would leak into the next test, so TearDown empties both.
class SceneObjectTest : public testsupport::ScriptEngineFixture {
protected:
    // The package must be complete before buildApk, and it is installed before the store and the
    // script engine are created. kRecorder comes last because it needs the Lua state; an empty
    // string from run means that the script raised no error.
    void SetUp() override {
        pkg.add("ui/pair.scn", pairScene());
        pkg.add("ui/panel.scn", panelScene());
        pkg.add("ui/ghost.scn", ghostScene());
        // Called before buildApk so that files added by a derived fixture end up in the same
        // package.
        addPackageFiles();
        pkg.buildApk();
        pkg.install();
        store = new FileUtilsPackage;
        ScriptEngineFixture::SetUp();
        ASSERT_EQ(run(kRecorder), "");
    }

    void TearDown() override {
        // Registered classes hold references to Lua functions, and clearLuaClass gives these back
        // to the Lua registry. It must therefore run while the state still exists, before the base
        // TearDown.
        SceneObject::clearLuaClass();
        SceneObject::forgetLuaState();
        ScriptEngineFixture::TearDown();
        // The cache is shared by the whole process; without the purge a later test could get this
        // test's scene files, and a check of the cache size would count them.
        engine::FileDataCache::sceneFiles()->purge();
        delete store;
    }

    virtual void addPackageFiles() {}

    // The member names of namedList and the class names of allList of the scene object
    // in a global, in order.
    std::string lists(const char* global) {
        // The global is pushed, read as a tolua object and popped again, which leaves the Lua
        // stack as it was. A global that holds no object ends in the text "no scene object"
        // instead of a crash. For the pair scene the result is "A B | Sprite Layer".
        lua_State* state = luaEngine->getLuaState();
        lua_getglobal(state, global);
        auto* scene = static_cast<SceneObject*>(tolua_tousertype(state, -1, nullptr));
        lua_pop(state, 1);
        if (!scene) return "no scene object";
        std::string text;
        for (int i = 0; i < scene->getNamedCount(); ++i) text += scene->getNamedByIndex(i)->first + " ";
        text += "|";
        for (int i = 0; i < scene->getAllCount(); ++i) text += " " + scene->getNodeByIndex(i)->className;
        return text;
    }

    testsupport::TestPackage pkg;
    FileUtilsPackage* store = nullptr;
};

// A node becomes a member before its children are read, so A comes before B, but it is listed as
// loaded only after its children, so Sprite comes before Layer.
TEST_F(SceneObjectTest, MemberNodesInAssignmentOrderLoadedNodesChildrenFirst) {
    // The scene object is not retained; it stays usable because this test never clears the
    // autorelease pool.
    ASSERT_EQ(run("scene = SceneObject:create() root = scene:load('pair')"), "");
    EXPECT_EQ(lists("scene"), "A B | Sprite Layer");
    // Each row is a Lua expression and its value as text. rawequal checks that the lists, the
    // parent link and get all give the same Lua object for a node. Indexes start at 0, so the
    // count itself is already out of range and gives nil, as -1 does.
    expectValues({
        {"rawequal(root, scene:get('A'))", "true"},
        {"rawequal(scene:getNodeByIndex(0), scene:get('B'))", "true"},
        {"rawequal(scene:getNodeByIndex(1), root)", "true"},
        {"rawequal(scene:getNamedByIndex(1).node, scene:get('B'))", "true"},
        {"rawequal(scene:get('B'):getParent(), root)", "true"},
        {"tolua.type(scene:get('B'))", "Sprite"},  // its class name is a Lua class
        {"root:getTag() .. ' ' .. root:getPosition().x .. ',' .. root:getPosition().y", "7 10,20"},
        {"scene:get('B'):getPosition().x .. ',' .. scene:get('B'):getPosition().y", "100,25"},
        {"scene:getNodeByIndex(scene:getAllCount())", "nil"},
        {"scene:getNodeByIndex(-1)", "nil"},
        {"scene:getNamedByIndex(scene:getNamedCount())", "nil"},
        {"scene:getNamedByIndex(-1)", "nil"},
        {"scene:get('C')", "nil"},
        {"scene.addChild", "nil"},  // no node functions on a scene object
        {"scene:load('absent')", "nil"},
    });
    // The name was given without an extension, and the message shows that ".scn" was added before
    // the read.
    EXPECT_TRUE(logged("scene file 'absent.scn' cannot be read"));
    // A wrong argument type or one argument too many raises a Lua error, unlike an index out of
    // range, which quietly gives nil.
    EXPECT_THAT(run("scene:getNamedByIndex('x')"), HasSubstr("error in function 'getNamedByIndex'."));
    EXPECT_THAT(run("scene:load('pair', 1)"), HasSubstr("error in function 'load'."));
}

TEST_F(SceneObjectTest, LoadingAgainAddsToTheListsAndKeepsTheFirstMembers) {
    // The retain keeps the scene object alive when the pool is cleared below; the second name
    // spells out the extension to reach the same file.
    ASSERT_EQ(run("scene = SceneObject:create() scene:retain()\n"
                  "first = scene:load('pair') second = scene:load('pair.scn')"),
              "");
    // Each load appends its two nodes, but A and B are listed once: a name that is already taken
    // keeps its first node.
    EXPECT_EQ(lists("scene"), "A B | Sprite Layer Sprite Layer");
    EXPECT_EQ(eval("rawequal(scene:get('A'), first) and not rawequal(first, second)"), "true");
    EXPECT_EQ(engine::FileDataCache::sceneFiles()->size(), 1u);  // read once
    // Clearing the pool drops the references held for autoreleased objects, so whatever survives
    // is held by the retained scene object.
    engine::AutoreleasePool::getInstance()->clear();
    // The second root lives on in the scene object's list.
    EXPECT_EQ(eval("rawequal(scene:getNodeByIndex(3), second) and second:getChildrenCount()"), "1");
    // This gives up the last reference. The scene object dies and lets go of both node trees,
    // after which the Lua handles are still there but count as null.
    ASSERT_EQ(run("scene:release()"), "");
    EXPECT_EQ(run("scene:getAllCount()"), "invalid 'self' in function 'getAllCount'");
    EXPECT_EQ(eval("tolua.isnull(first)"), "true");
    EXPECT_EQ(eval("tolua.isnull(second)"), "true");
}

TEST_F(SceneObjectTest, RecordsOutliveTheirSceneObject) {
    // The script keeps only a handle to the scene object, which does not own it, and the record at
    // index 1, which is B's.
    ASSERT_EQ(run("local scene = SceneObject:create() scene:load('pair')\n"
                  "deadScene = scene\n"
                  "record = scene:getNamedByIndex(1)"),
              "");
    engine::AutoreleasePool::getInstance()->clear();  // the scene object and A die; B is held
    EXPECT_EQ(run("deadScene:getNamedByIndex(0)"), "invalid 'self' in function 'getNamedByIndex'");
    EXPECT_EQ(eval("record.name"), "B");
    // B still has x 100 although A is gone, because the percentage was turned into a position
    // during the load.
    EXPECT_EQ(eval("tolua.type(record.node) .. ' ' .. record.node:getPosition().x"), "Sprite 100");
    EXPECT_EQ(eval("record.node:getParent()"), "nil");
    // A non-empty result is an error text: the name of a record cannot be assigned.
    EXPECT_NE(run("record.name = 'C'"), "");
    // The record was the last owner of B. Collecting it frees the node, and the plain handle in
    // the global node does not prevent that.
    ASSERT_EQ(run("node = record.node record = nil collectgarbage()"), "");
    EXPECT_EQ(eval("tolua.isnull(node)"), "true");
}

TEST_F(SceneObjectTest, PropertyFunctionsSeeEveryKindAsLuaValues) {
    // The class is registered first and the library built again afterwards, so that it includes
    // Panel. Only the eight names in answers get true, which marks the property as taken; for the
    // others record returns nil and the base loader handles the property.
    ASSERT_EQ(run("SceneObject:registerLuaClassEx('Panel', makePanel, record)\n"
                  "SceneObject:InitNodeLoaderLibrary()\n"
                  "for _, k in ipairs({'position', 'anchorPoint', 'contentSize', 'scale', 'rotation', 'tag', 'visible',\n"
                  "                    'inner'}) do answers[k] = true end\n"
                  "scene = SceneObject:create() panel = scene:load('panel')"),
              "");
    // Pairs arrive as tables of two values, except for points and sizes, which have Lua types of
    // their own. The missing frame, the animation "none" and the empty texture name still cause a
    // call, with nil as the value.
    const std::vector<std::string> expected = {
        "position=Point(10,20)",
        "anchorPoint=Point(0.5,1)",
        "lock=Point(3,4)",
        "contentSize=Size(30,40)",
        "scale={number:2,number:3}",
        "speed=number:1.5",
        "rotation=number:90",
        "fontSize=number:12",
        "tag=number:5",
        "mode=number:2",
        "spread={number:1.5,number:0.25}",
        "gravity={number:-1,number:2}",
        "visible=boolean:false",
        "displayFrame=nil:nil",
        "animation=nil:nil",
        "texture=nil:nil",
        "opacity=number:200",
        "color=Color3B(1,2,3)",
        "startColor={Color4F(1,0.5,0.25,1),Color4F(0,0,0,0.5)}",
        "flip={boolean:true,boolean:false}",
        "blendFunc=BlendFunc(770,771)",
        "fntFile=string:font.fnt",
        "string=string:hello",
        "title=string:Title",
        "fontName=string:Arial",
        "inner=Node",  // the embedded file's root; block and control go to the base loader
    };
    std::vector<std::string> seen;
    // The loop reads one entry more than the 26 expected, so one surplus call would show up as an
    // extra element. An entry such as "texture=nil:nil" is not the same as "nil", which stands for
    // an absent entry.
    for (int i = 1; i <= static_cast<int>(expected.size()) + 1; ++i)
        if (std::string entry = eval("seen[" + std::to_string(i) + "]"); entry != "nil") seen.push_back(entry);
    EXPECT_EQ(seen, expected);

    // Taken properties were left alone; the others went to the base loader.
    EXPECT_EQ(eval("rawequal(panel, made[1]) and rawequal(scene:get('panel'), panel)"), "true");
    // The file says 10, 5 and invisible; the panel keeps 0, -1 and visible because the property
    // function took all three.
    EXPECT_EQ(eval("panel:getPosition().x .. ' ' .. panel:getTag() .. ' ' .. tostring(panel:isVisible())"), "0 -1 true");
    EXPECT_EQ(eval("panel:getChildrenCount()"), "0");  // the sub-file was taken too
    // The base loader has no use for a property it does not know: it logs the name and the load
    // goes on.
    EXPECT_TRUE(logged("scene file: class 'Panel' takes no property 'spread'"));
    EXPECT_TRUE(logged("scene file: class 'Panel' takes no property 'block'"));
    // The sub-file's nodes are the owner's members (assigned while the panel's properties
    // were read) but are not reported as loaded.
    EXPECT_EQ(lists("scene"), "A B panel | Panel");
}

// A result counts as taken when it is true or 1. The number 0 counts as not taken here, although
// Lua itself treats 0 as true, and so does a call that raises an error.
TEST_F(SceneObjectTest, APositionTakenByThePropertyFunctionIsLeftAlone) {
    ASSERT_EQ(run("SceneObject:registerLuaClassEx('Panel', makePanel, record)\n"
                  "SceneObject:InitNodeLoaderLibrary()"),
              "");
    struct Case {
        const char* answer;
        const char* x;
    } cases[] = {
        {"true", "0"}, {"1", "0"}, {"nil", "10"}, {"false", "10"}, {"0", "10"}, {"error('no position')", "10"},
    };
    for (const Case& c : cases) {
        // record calls an answer that is a function, so the text after "return" runs during the
        // load. In the last case it raises the error inside the property function.
        ASSERT_EQ(run(std::string("answers.position = function() return ") + c.answer + " end"), "");
        EXPECT_EQ(eval("SceneObject:create():load('panel'):getPosition().x"), c.x) << c.answer;
    }
    // Only one of the six cases raises an error, and it must be logged once without stopping the
    // load.
    EXPECT_EQ(countLogged("[LUA ERROR] "), 1u);
}

TEST_F(SceneObjectTest, TheFirstRegistrationOfANameWinsAndTheSecondIsReleased) {
    // Registering print yields the current reference number, and later functions get the numbers
    // that follow. If before is 10, the first makePanel is 11, and the second registration's two
    // functions are 12 and 13, which must be gone again.
    ASSERT_EQ(run("before = tonumber(functionToString(print))\n"
                  "SceneObject:registerLuaClassEx('Panel', makePanel)\n"
                  "SceneObject:registerLuaClassEx('Panel', function() second = true return Node:create() end, record)\n"
                  "refs = debug.getregistry().toluafix_refid_function_mapping\n"
                  "kept = refs[before + 1] ~= nil\n"
                  "dropped = refs[before + 2] == nil and refs[before + 3] == nil\n"
                  "SceneObject:InitNodeLoaderLibrary()\n"
                  "panel = SceneObject:create():load('panel')"),
              "");
    EXPECT_EQ(eval("kept and dropped"), "true");
    // The chain of "and" gives its last value only if the parts before it are true, so "0" shows
    // in one step that the first create function was used, the second never ran and no property
    // was recorded.
    EXPECT_EQ(eval("rawequal(panel, made[1]) and second == nil and #seen"), "0");  // no property function
    EXPECT_EQ(eval("panel:getPosition().x"), "10");

    // Clearing the classes also releases the create function that was kept.
    ASSERT_EQ(run("SceneObject:clearLuaClass()"), "");
    EXPECT_EQ(eval("refs[before + 1]"), "nil");
    // The create function is required, and a third argument must be a function if it is given.
    EXPECT_THAT(run("SceneObject:registerLuaClassEx('Panel', nil)"), HasSubstr("error in function 'registerLuaClassEx'."));
    EXPECT_THAT(run("SceneObject:registerLuaClassEx('Panel', makePanel, 1)"), HasSubstr("error in function 'registerLuaClassEx'."));
}

TEST_F(SceneObjectTest, ANodeNotMadeIsSkippedWithItsPropertiesAndChildren) {
    // Each case makes the creation of Ghost fail in another way: no registration, no result, a
    // number, an object that is not a node, and an error. A null log means that the case makes no
    // claim about the log.
    struct Case {
        const char* registration;
        const char* log;
    } cases[] = {
        {"", "scene file: no loader for class 'Ghost'"},
        {"SceneObject:registerLuaClassEx('Ghost', function() end)", nullptr},
        {"SceneObject:registerLuaClassEx('Ghost', function() return 1, nil end)", nullptr},
        {"SceneObject:registerLuaClassEx('Ghost', function() return Point(1, 2) end)", nullptr},
        {"SceneObject:registerLuaClassEx('Ghost', function() error('no ghost') end)", "[LUA ERROR] "},
    };
    for (const Case& c : cases) {
        // The first registration of a name wins, so without this the second case's function would
        // stay in use for all later cases. The log is emptied too, since the count below is meant
        // for one case.
        SceneObject::clearLuaClass();
        logLines.clear();
        ASSERT_EQ(run(std::string(c.registration) + "\nSceneObject:InitNodeLoaderLibrary()"), "");
        ASSERT_EQ(run("scene = SceneObject:create() root = scene:load('ghost')"), "") << c.registration;
        // Neither lost nor orphan appears in the lists, while the node after them is loaded and
        // becomes the root's single child.
        EXPECT_EQ(lists("scene"), "root after | Node Layer") << c.registration;
        EXPECT_EQ(eval("root:getChildrenCount()"), "1") << c.registration;
        if (c.log) EXPECT_EQ(countLogged(c.log), 1u) << c.registration;
    }
}

// The restart: the library built in the old state is gone, scripts of the new state
// register again.
class SceneObjectRestartTest : public SceneObjectTest {
protected:
    void addPackageFiles() override {
        // The script registers print and then clears the classes. "kept true" means that the
        // clearing did not release a function of the new state through a reference number left
        // over from the old one.
        pkg.add("preload/main.lua",
                "local scene = SceneObject:create()\n"
                "print('before init', tostring(scene:load('panel')))\n"
                "local id = tonumber(functionToString(print))\n"
                "SceneObject:clearLuaClass()\n"
                "print('kept', tostring(debug.getregistry().toluafix_refid_function_mapping[id] ~= nil))\n"
                "SceneObject:registerLuaClassEx('Panel', function() return Node:create() end)\n"
                "SceneObject:InitNodeLoaderLibrary()\n"
                "print('after init', tolua.type(scene:load('panel')))\n");
    }
};

TEST_F(SceneObjectRestartTest, TheNewStateStartsWithoutScriptClassesOrLibrary) {
    // The old state is left with a registered class, a built library, a loaded scene and a record
    // that still holds a node, so the restart has all of these to deal with.
    ASSERT_EQ(run("SceneObject:registerLuaClassEx('Panel', makePanel, record)\n"
                  "SceneObject:InitNodeLoaderLibrary()\n"
                  "scene = SceneObject:create() scene:load('panel')\n"
                  "held = scene:getNamedByIndex(0)"),
              "");
    ASSERT_EQ(SceneObject::getLuaClasses().size(), 1u);
    // The request only asks for the restart; it is carried out in the next pass of the main loop.
    AppRestarter::request();
    engine::Director::getInstance()->mainLoop();
    // The first load must fail with nil, because neither the class nor the library came over from
    // the old state. The last load gives a Node, made by the function that the new script
    // registered.
    EXPECT_TRUE(logged("[LUA-print] before init\tnil"));
    EXPECT_TRUE(logged("scene file: no loader for class 'Panel'"));
    EXPECT_TRUE(logged("[LUA-print] kept\ttrue"));
    EXPECT_TRUE(logged("[LUA-print] after init\tNode"));
    EXPECT_EQ(countLogged("[LUA ERROR]"), 0u);
}

}  // namespace

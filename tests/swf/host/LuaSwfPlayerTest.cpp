// The player's classes in the Lua module "swf", driven through a SwfRootLayer that a
// script made: Lua listeners of Flash events, the display classes, the layer's clips and
// definitions, and what becomes of the objects scripts hold as the player collects and
// as the layer ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/tolua_fix.h"
#include "swf/core/Character.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/LuaHandlerCounts.h"
#include "swf/core/TypeIds.h"
#include "swf/host/SwfRootLayer.h"
#include "swf/lib/ASEvent.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/Files.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

// An ActionScript 3 movie of 480 x 320: the clip "child" (a clip "grand" inside) on its
// main timeline.
std::vector<uint8_t> nestedMovie() {
    SwfWriter movie;
    // The rectangle is in twips, 20 to a pixel: 9600 / 20 = 480 and 6400 / 20 = 320, the size the
    // display class test reads back through fx.
    movie.setFrameRect(0, 9600, 0, 6400);
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    // Clip 6 comes before clip 5 because 5 places it: a character has to be defined before a tag
    // puts it on a timeline.
    movie.addTag(kTagDefineSprite, defineSpriteBody(6, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    movie.addTag(kTagDefineSprite,
                 defineSpriteBody(5, 1,
                                  spriteTags({{kTagPlaceObject2, placeNamedBody(1, 6, "grand")},
                                              {kTagShowFrame, {}},
                                              {kTagEnd, {}}})));
    // Character 5 goes to depth 1 under the name that SetUp looks up. Without the name the global
    // "child" would be nil and most tests would have nothing to work on.
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 5, "child"));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// An ActionScript 3 movie that exports an empty clip as "Ball".
std::vector<uint8_t> libraryMovie() {
    SwfWriter movie;
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    // Clip 3 is defined and exported but never placed, so this movie's main timeline shows nothing
    // of its own. A test that loads it as the root movie counts on that.
    movie.addTag(kTagDefineSprite, defineSpriteBody(3, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    movie.addTag(kTagExportAssets, exportBody({{3, "Ball"}}));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// The listener is a plain function pointer and can't capture a test's locals, so it counts here.
// The count outlives a test, so a test sets it to 0 before it dispatches.
int g_scriptListenerCalls = 0;

void countingListener(const swf::FunctionCall&) { ++g_scriptListenerCalls; }

// Each test works on one layer from two sides: Lua has the globals layer, fx, root and child, and
// C++ reads the same objects back through the helpers. The layer is in no scene, so nothing
// advances it but a test's own update calls.
class LuaSwfPlayerTest : public ScriptEngineFixture {
protected:
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        writeFile(dir.file("movie.swf"), nestedMovie());
        writeFile(dir.file("library.swf"), libraryMovie());
        // The script's retain keeps the layer alive, as no scene holds it; TearDown gives that
        // reference back. The found child is cast because later scripts call SpriteInstance
        // methods on it.
        ASSERT_EQ(run("layer = swf.SwfRootLayer:create() layer:retain() layer:LoadRootSWF('" + dir.file("movie.swf") +
                      "') fx = layer:GetRoot() root = layer:GetRootSprite() "
                      "child = tolua.cast(root:getChildByName('child'), 'SpriteInstance')"),
                  "");
        layer = global<swf::SwfRootLayer>("layer");
        ASSERT_NE(nullptr, layer);
        // A movie that fails to load leaves the root sprite null, so a broken test movie stops
        // here and not in the middle of a test.
        ASSERT_NE(nullptr, layer->GetRootSprite());
    }
    void TearDown() override {
        // The check for nil lets a test release the layer itself, provided it also clears the
        // global; otherwise this would release it twice. Lua collects before the base class tears
        // down, while the objects its userdata refer to can still be let go in order.
        run("if layer then layer:release() end layer = nil collectgarbage()");
        ScriptEngineFixture::TearDown();
    }

    // Asked of the layer on each call, so after another LoadRootSWF it gives the new movie's
    // player. It needs a live layer with a loaded movie.
    swf::Player* player() { return layer->GetRoot()->getPlayer(); }

    // A whole collection of the player.
    void collectPlayer() {
        // The collection is begun on the root and finished on the player at once, so a test can
        // check its weak pointers right after the call without running frames.
        layer->GetRoot()->getRoot()->beginCollection();
        player()->finishCollection();
    }

    // Lua's own collection, enough times for the pins of dropped userdata to go.
    void collectLua() {
        // Lua finalizes a userdata in one cycle and frees it in a later one, so a single cycle
        // could leave something behind.
        for (int i = 0; i < 3; ++i) lua_gc(L, LUA_GCCOLLECT, 0);
    }

    // Dispatches the player's shared event of the type on the object in the phase.
    void dispatch(swf::Character* target, const char* type, int phase) {
        // The event is shared, so it may still carry the phase and target of an earlier dispatch;
        // both are set before it goes out. The phase decides which listeners run.
        swf::ASEvent* event = player()->getAS3Engine().getEvent(swf::String(type));
        event->setPhase(phase);
        event->setTarget(target);
        target->dispatchEvent(event);
    }

    // Read from the Lua global on each call, so it is of no use once a script has set child to
    // nil.
    swf::SpriteInstance* child() { return global<swf::SpriteInstance>("child"); }

    TempDir dir;
    // Not owned: the reference is the script's. A test that ends the layer early has to clear this
    // pointer too.
    swf::SwfRootLayer* layer = nullptr;
};

TEST_F(LuaSwfPlayerTest, ListenersRunInTheirPhaseAndPriorityOrder) {
    // note builds a listener that logs its label, the name it was called with and the type of the
    // event inside the wrapper. The last two arguments of addEventListener are the capture flag
    // and the priority.
    ASSERT_EQ(run("log = {} function note(what) return function(name, wrapper) "
                  "log[#log + 1] = what .. ':' .. name .. ':' .. wrapper:getASEvent():getType() end end "
                  "child:addEventListener('custom', note('capture'), true, 0) "
                  "child:addEventListener('custom', note('p1'), false, 1) "
                  "child:addEventListener('custom', note('p5'), false, 5) "
                  "child:addEventListener('custom', note('p1b'), false, 1)"),
              "");
    // Only the listener added with the capture flag answers in this phase, whatever the priorities
    // of the others.
    dispatch(child(), "custom", swf::ASEventPhase::CAPTURE);
    EXPECT_EQ(eval("table.concat(log, ' ')"), "capture:Swf Event:custom");
    ASSERT_EQ(run("log = {}"), "");
    // In the target phase the higher priority runs first, 5 before 1, and the two of priority 1
    // keep the order in which they were added.
    dispatch(child(), "custom", swf::ASEventPhase::TARGET);
    EXPECT_EQ(eval("table.concat(log, ' ')"), "p5:Swf Event:custom p1:Swf Event:custom p1b:Swf Event:custom");
    // Given just a type, dispatchLuaEvent reaches three of the four listeners, the same number as
    // the target phase.
    ASSERT_EQ(run("log = {} child:dispatchLuaEvent('custom')"), "");
    EXPECT_EQ(eval("#log"), "3");
}

TEST_F(LuaSwfPlayerTest, StopImmediatePropagationEndsTheDispatch) {
    swf::SpriteInstance* target = child();
    // This native listener has priority 0, below both Lua ones, and is registered with the
    // player's own dispatch and not through the module.
    target->addEventListener(swf::String("tap"), new swf::ASCppFunction(player(), &countingListener), false, 0,
                             false);
    g_scriptListenerCalls = 0;
    // The steps of 1 and 10 make the sum tell who ran: 1 is the first listener alone, 11 would be
    // both. The one with priority 2 runs first and stops the event.
    ASSERT_EQ(run("calls = 0 child:addEventListener('tap', function(_, e) calls = calls + 1 "
                  "e:getASEvent():stopImmediatePropagation() end, false, 2) "
                  "child:addEventListener('tap', function() calls = calls + 10 end, false, 1)"),
              "");
    dispatch(target, "tap", swf::ASEventPhase::TARGET);
    EXPECT_EQ(eval("calls"), "1");
    EXPECT_EQ(0, g_scriptListenerCalls);
    // Without a stop the script listener follows the Lua ones.
    dispatch(target, "tap", swf::ASEventPhase::TARGET);
    // Neither this type nor "nothing" has a listener, so both calls pass without an error and
    // leave the count alone.
    target->dispatchLuaEvent("other");
    ASSERT_EQ(run("child:dispatchLuaEvent('nothing')"), "");
    // 1 + 1: the second dispatch ran the first listener again, so the earlier stop did not stick
    // to the shared event, and the listener worth 10 was held back again.
    EXPECT_EQ(eval("calls"), "2");
}

TEST_F(LuaSwfPlayerTest, RemovingAListenerReleasesOnlyTheModulesOwnIds) {
    // addEventListener returns the id of the function reference it took, which is also what
    // removeEventListener wants back.
    ASSERT_EQ(run("id = child:addEventListener('x', function() end) other = function() end"), "");
    const int id = std::stoi(eval("id"));
    EXPECT_EQ(1, swf::LuaHandlerCounts::count(id));
    // A handler reference another module took, named by mistake.
    lua_getglobal(L, "other");
    // This reference comes from the same id table but not through the module, so LuaHandlerCounts
    // knows nothing of it. That is how the module can tell it must not release it.
    const int foreign = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);
    ASSERT_EQ(run("child:removeEventListener('x', " + std::to_string(foreign) + ")"), "");
    // The lookup pushes the function of an id, or nil once the reference is gone, so the type on
    // the stack shows whether the foreign function survived.
    toluafix_get_function_by_refid(L, foreign);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_settop(L, 0);
    // The wrong phase kind keeps the entry; the right one releases the reference.
    ASSERT_EQ(run("child:removeEventListener('x', id, true)"), "");
    EXPECT_EQ(1, swf::LuaHandlerCounts::count(id));
    // The second removal finds no entry and must do nothing: the count stays at 0 and no reference
    // is released twice.
    ASSERT_EQ(run("child:removeEventListener('x', id, false) child:removeEventListener('x', id, false)"), "");
    EXPECT_EQ(0, swf::LuaHandlerCounts::count(id));
    toluafix_get_function_by_refid(L, id);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    // The module left this reference alone, so the test that took it gives it back.
    toluafix_remove_function_by_refid(L, foreign);
}

TEST_F(LuaSwfPlayerTest, TheDisplayClassesReadTheTree) {
    // The entries run in order on one movie and build on each other. The root has two children,
    // "child" and the hidden "_temp". Setting x to 12.5 is why the point (1, 2) becomes (13.5, 2)
    // further on, and the renamed clip keeps its new name for the rest. The drawing of 200 x 100
    // twips has bounds of 10 x 5, because bounds are read in pixels.
    expectValues({
        {"root:getChildCount() .. ' ' .. child:getChildCount()", "2 1"},
        {"child:getChildByIndex(0):getName() .. ' ' .. tostring(child:getChildByIndex(1)) .. ' ' .. "
         "tostring(child:getChildByIndex(-1))",
         "grand nil nil"},
        {"child:getParent() == root", "true"},
        {"tostring(child:is(swf.AS_SPRITE)) .. tostring(child:is(swf.AS_EDIT_TEXT)) .. tostring(child:isAlive())",
         "truefalsetrue"},
        {"fx:getMovieWidth() .. 'x' .. fx:getMovieHeight() .. ' ' .. fx:getViewportHeight()", "480x320 320"},
        {"(function() local v = swf.ASValue() local found = child:getStandardMember(swf.M_NAME, v) "
         "return tostring(found) .. v:toCStr() end)()",
         "truechild"},
        {"(function() child:setStandardMember(swf.M_X, swf.ASValue(12.5)) local v = swf.ASValue() "
         "child:getStandardMember(swf.M_X, v) return v:toNumber() end)()",
         "12.5"},
        {"(function() local p = swf.Point(1, 2) child:local2Global(p) return p.m_x .. ',' .. p.m_y end)()",
         "13.5,2"},
        {"(function() child:setName('renamed') return child:getName() .. ' ' .. tostring(root:getChildByName('renamed') "
         "== child) end)()",
         "renamed true"},
        {"(function() local clip = root:add_empty_movieclip('made', 7) return clip:getDepth() .. "
         "clip:getName() .. clip:getPlayState() end)()",
         "7made0"},
        // A clip's drawing: the canvas takes twips.
        {"(function() local clip = root:add_empty_movieclip('drawn', 8) local c = clip:getCanvas() "
         "c:beginFill(swf.Color(0xff0000)) c:moveTo(0, 0) c:lineTo(200, 0) c:lineTo(200, 100) c:lineTo(0, 100) "
         "c:endFill() local r = swf.Rect() clip:getBound(r) "
         "return r.m_x_min .. ' ' .. r.m_x_max .. ' ' .. r.m_y_min .. ' ' .. r.m_y_max end)()",
         "0 10 0 5"},
        // The façade and the cursor: one RenderFX, a new cursor copy each time.
        {"rawequal(layer:GetRoot(), layer:GetRoot())", "true"},
        {"rawequal(layer:GetCurrCursor(), layer:GetCurrCursor())", "false"},
        {"tolua.type(fx:getPlayer()) .. ' ' .. tostring(rawequal(fx:getRoot():getRootMovie(), root))", "Player true"},
    });
}

// A script's ratio is kept in 0..1, NaN as 0, whatever number it passes.
TEST_F(LuaSwfPlayerTest, RatiosFromScriptsStayBetweenTheShapes) {
    // 0.25 is exact in binary, so it reads back as the same text. Infinity and 1e30 are both tried
    // because one is not finite and the other is finite but far out of range.
    expectValues({
        {"(function() child:setRatio(0.25) return child:getRatio() end)()", "0.25"},
        {"(function() child:setRatio(0/0) return child:getRatio() end)()", "0"},
        {"(function() child:setRatio(math.huge) return child:getRatio() end)()", "1"},
        {"(function() child:setRatio(-math.huge) return child:getRatio() end)()", "0"},
        {"(function() child:setRatio(1e30) return child:getRatio() end)()", "1"},
        {"(function() child:setRatio(-1e30) return child:getRatio() end)()", "0"},
    });
}

TEST_F(LuaSwfPlayerTest, TheTempClipIsHiddenUntilItIsCollected) {
    expectValues({
        {"layer:GetTempSprite():getName()", "_temp"},
        {"tostring(layer:GetTempSprite():isVisible())", "false"},
    });
    swf::SpriteInstance* temp = layer->GetTempSprite();
    ASSERT_NE(nullptr, temp);
    // Depths are 16 bits: -1 is the topmost.
    EXPECT_EQ(temp, layer->GetRootSprite()->getDisplayList().getCharacterAtDepth(0xffff));
    // The depth reads as an unsigned 16-bit number, so -1 comes back as 65535.
    EXPECT_EQ(eval("layer:GetTempSprite():getDepth()"), "65535");
    ASSERT_EQ(run("root:removeChild(layer:GetTempSprite())"), "");
    // Lua goes first: the userdata made by the calls above pin the clip until Lua drops them, and
    // the player can't free it before that. The local temp may dangle from here on.
    collectLua();
    collectPlayer();
    // The layer does not keep the clip alive, and it answers nil afterwards instead of handing out
    // a dead pointer.
    EXPECT_EQ(eval("layer:GetTempSprite()"), "nil");
}

TEST_F(LuaSwfPlayerTest, WhatAScriptHoldsSurvivesACollectionIntact) {
    // Two ways of holding are set up. The clip "held" hangs on a userdata; "child" hangs only on
    // an ASValue, which got it as the parent of "grand", since its own global is set to nil. Both
    // are off the display list, so the root no longer keeps them.
    ASSERT_EQ(run("held = root:add_empty_movieclip('held', 9) held:add_empty_movieclip('inner', 1) "
                  "root:removeChild(held) "
                  "value = swf.ASValue() child:getChildByIndex(0):getStandardMember(swf.M_PARENT, value) "
                  "root:removeChild(child) child = nil"),
              "");
    // Weak pointers watch the objects without adding a reference that would falsify the test.
    swf::weak_ptr<swf::Character> held = global<swf::Character>("held");
    swf::weak_ptr<swf::Character> inValue;
    lua_getglobal(L, "value");
    auto* value = static_cast<swf::ASValue*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(nullptr, value);
    inValue = static_cast<swf::Character*>(value->toObject());
    ASSERT_NE(nullptr, inValue.get_ptr());
    collectLua();
    collectPlayer();
    ASSERT_NE(nullptr, held.get_ptr());
    ASSERT_NE(nullptr, inValue.get_ptr());
    // Staying alive is not enough: the children and members must be there too, as a collection
    // could empty an object that is still referenced.
    expectValues({
        {"held:getChildCount() .. ' ' .. held:getChildByIndex(0):getName()", "1 inner"},
        {"(function() local name = swf.ASValue() value:getMember('name', name) return name:toCStr() end)()", "child"},
    });
    // Each holder lets go in its own way, the global by becoming nil and the value by dropping its
    // object. Lua has to collect before the player, or the userdata would still pin "held" during
    // the player's pass.
    ASSERT_EQ(run("held = nil value:setUndefined()"), "");
    collectLua();
    collectPlayer();
    EXPECT_EQ(nullptr, held.get_ptr());
    EXPECT_EQ(nullptr, inValue.get_ptr());
}

TEST_F(LuaSwfPlayerTest, LoadedDefinitionsGoIntoClipsOrToTheScript) {
    const std::string library = dir.file("library.swf");
    // The library goes into "child", so its exports can be attached there by name. The root clip
    // does not find "Ball", since a lookup there does not search its children.
    EXPECT_EQ(eval("tolua.type(layer:LoadSWFMD('" + library + "', child))"), "MovieDefinition");
    EXPECT_EQ(eval("child:attachMovie('Ball', 'ball', 3):getName()"), "ball");
    EXPECT_EQ(eval("tostring(root:attachMovie('Ball', 'other', 4))"), "nil");
    EXPECT_EQ(eval("tostring(layer:LoadSWFMD('" + dir.file("missing.swf") + "', child))"), "nil");
    // Without a target nothing is inserted; the definition is the script's, as if it had
    // taken a reference.
    ASSERT_EQ(run("def = layer:LoadSWFMD('" + library + "', nil) def:addRef()"), "");
    EXPECT_EQ(eval("tostring(root:attachMovie('Ball', 'other', 4))"), "nil");
    swf::weak_ptr<swf::CharacterDef> def = global<swf::CharacterDef>("def");
    ASSERT_NE(nullptr, def.get_ptr());
    // One reference is the one kept for the script, the other is its addRef. The two dropRef calls
    // bring 2 down to 0 and the definition is deleted.
    EXPECT_EQ(2, def->getRefCount());
    ASSERT_EQ(run("def:dropRef() def:dropRef()"), "");
    EXPECT_EQ(nullptr, def.get_ptr());
    // A definition a clip holds: the script took no reference, so its dropRef gives none back.
    ASSERT_EQ(run("inserted = layer:LoadSWFMD('" + library + "', root) inserted:dropRef() inserted:dropRef()"), "");
    swf::weak_ptr<swf::CharacterDef> inserted = global<swf::CharacterDef>("inserted");
    ASSERT_NE(nullptr, inserted.get_ptr());
    // The one reference left is the clip's. Had the script's two dropRef calls counted, the
    // definition would be gone and "Ball" could not be attached below.
    EXPECT_EQ(1, inserted->getRefCount());
    EXPECT_EQ(eval("root:attachMovie('Ball', 'other', 4):getName()"), "other");
    // The userdata outlives its definition and then reads as null, so the call ends in a Lua error
    // and touches no freed memory.
    EXPECT_EQ(error("def:getPlayer()"), "invalid 'self' in function 'getPlayer'");
}

TEST_F(LuaSwfPlayerTest, HeldObjectsReadNullOnceTheLayerIsGone) {
    // One object of each kind is held while the layer lives. The global layer is cleared with the
    // release so that TearDown does not release it again.
    ASSERT_EQ(run("grand = child:getChildByIndex(0) thePlayer = fx:getPlayer() theRoot = fx:getRoot() "
                  "canvas = child:getCanvas() def = layer:LoadSWFMD('" + dir.file("library.swf") + "', child) "
                  "layer:release() layer = nil"),
              "");
    // The pool still holds the reference from create(), so the layer ends here and not at the
    // script's release.
    engine::AutoreleasePool::getInstance()->clear();
    layer = nullptr;
    const Expectation calls[] = {
        {"root:getChildCount()", "invalid 'self' in function 'getChildCount'"},
        {"child:getName()", "invalid 'self' in function 'getName'"},
        {"grand:isVisible()", "invalid 'self' in function 'isVisible'"},
        {"fx:getMovieWidth()", "invalid 'self' in function 'getMovieWidth'"},
        {"theRoot:getRootMovie()", "invalid 'self' in function 'getRootMovie'"},
        {"thePlayer:createSpriteInstance(nil, nil, nil, 0)", "invalid 'self' in function 'createSpriteInstance'"},
        {"canvas:clear()", "invalid 'self' in function 'clear'"},
        {"def:getPlayer()", "invalid 'self' in function 'getPlayer'"},
    };
    for (const Expectation& call : calls) EXPECT_EQ(error(call.code), call.expected) << call.code;
}

}  // namespace

namespace {

// A listener of the running movie loads another one in its place: the frame that called
// it finishes on the old movie, which goes afterwards, and the new one plays on.
TEST_F(LuaSwfPlayerTest, AListenerLoadsAnotherMovieFromInsideTheFrame) {
    // The listener sits on the first movie's root clip and the global root goes on naming that
    // clip after the load.
    ASSERT_EQ(run("loads = 0 root:addEventListener('enterFrame', function() loads = loads + 1 "
                  "layer:LoadRootSWF('" + dir.file("library.swf") + "') end)"),
              "");
    // Taken before the update, because player() answers for the new movie afterwards.
    swf::weak_ptr<swf::Player> first = player();
    layer->GetRoot()->update(0.5f);
    EXPECT_EQ(eval("loads"), "1");
    // The old player is gone by the time update returns, so nothing of the interrupted frame still
    // holds it.
    EXPECT_EQ(nullptr, first.get_ptr());
    ASSERT_NE(nullptr, layer->GetRootSprite());
    EXPECT_EQ(error("root:getName()"), "invalid 'self' in function 'getName'");
    EXPECT_EQ(eval("layer:GetRootSprite():getChildCount()"), "1");  // "_temp"
    // The listener went with the old movie, so another update must not load again.
    layer->GetRoot()->update(0.5f);
    EXPECT_EQ(eval("loads"), "1");
}

}  // namespace

namespace {

TEST_F(LuaSwfPlayerTest, ATextFieldIsEditableOnceItTakesInput) {
    ASSERT_NE(nullptr, layer->GetRootSprite()->createTextField(swf::String("field"), 5, 0, 0, 100, 20));
    ASSERT_EQ(run("field = tolua.cast(root:getChildByName('field'), 'EditTextCharacter')"), "");
    EXPECT_EQ(eval("tostring(field:is(swf.AS_EDIT_TEXT)) .. ' ' .. tostring(field:isEditable())"), "true false");
    // Writing the standard member is what switches the field from display to input; a new field
    // starts out not editable.
    ASSERT_EQ(run("field:setStandardMember(swf.M_TYPE, swf.ASValue('input'))"), "");
    EXPECT_EQ(eval("field:isEditable()"), "true");
    // Called with a dot, the method takes root as its self. The check names the object's actual
    // class, so a sprite is refused before any text field code runs.
    EXPECT_EQ(error("swf.EditTextCharacter.isEditable(root)"),
              "error in function 'isEditable'.\n     argument #1 is 'SpriteInstance'; 'EditTextCharacter' expected.\n");
}

}  // namespace

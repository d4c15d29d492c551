// What the module "swf" makes of calls that a script gets wrong, on the demo's Flash
// screen: display objects come as their own class, so a cast to a class the object does
// not have is an error of the method; parents that would close a loop, member ids that
// name no member and stage sizes beyond any screen are refused or kept in range.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/host/SwfRootLayer.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/Files.h"
#include "tests/support/FlashDemoMovie.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

class LuaSwfMisuseTest : public ScriptEngineFixture {
protected:
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        writeFile(dir.file("flash.swf"), flashDemoMovie());
        ASSERT_EQ(run("layer = swf.SwfRootLayer:create() layer:retain() layer:LoadRootSWF('" + dir.file("flash.swf") +
                      "') fx = layer:GetRoot() root = layer:GetRootSprite() marker = root:getChildByName('marker') "
                      "above = root:getParent()"),
                  "");
        layer = global<swf::SwfRootLayer>("layer");
        ASSERT_NE(nullptr, layer);
        ASSERT_NE(nullptr, layer->GetRootSprite()->createTextField(swf::String("field"), 9, 0, 0, 100, 20));
    }
    void TearDown() override {
        run("if layer then layer:release() end layer = nil collectgarbage()");
        ScriptEngineFixture::TearDown();
    }

    // The string form of the expression, or the error it raises.
    std::string outcome(const std::string& expression) {
        const std::string message = error("__outcome = tostring(" + expression + ")");
        return message.empty() ? eval("__outcome") : message;
    }

    TempDir dir;
    swf::SwfRootLayer* layer = nullptr;
};

TEST_F(LuaSwfMisuseTest, DisplayObjectsComeAsTheirOwnClass) {
    expectValues({
        {"tolua.type(root:getChildByName('marker'))", "SpriteInstance"},
        {"tolua.type(root:getChildByName('panel'))", "Character"},
        {"tolua.type(root:getChildByName('field'))", "EditTextCharacter"},
        {"tolua.type(marker:getChildByIndex(0))", "Character"},
        {"tolua.type(marker:getParent())", "SpriteInstance"},
        {"tolua.type(fx:getRoot():getRootMovie())", "SpriteInstance"},
        // No cast is needed before a clip method; a cast to the object's own class still works.
        {"root:getChildByName('field'):isEditable()", "false"},
        {"tolua.cast(root:getChildByName('panel'), 'Character'):getName()", "panel"},
    });
}

// Each call runs on fresh userdata (a cast changes a userdata's class for good).
TEST_F(LuaSwfMisuseTest, HostileCallsGiveTheirErrorOrFalseAndChangeNothing) {
    const Expectation calls[] = {
        // A shape cast to each clip class.
        {"tolua.cast(root:getChildByName('panel'), 'SpriteInstance'):gotoFrame(1)",
         "invalid 'self' in function 'gotoFrame'"},
        {"tolua.cast(root:getChildByName('panel'), 'SpriteInstance'):getChildCount()",
         "invalid 'self' in function 'getChildCount'"},
        {"tolua.cast(root:getChildByName('panel'), 'ASDisplayObjectContainer'):getChildByIndex(0)",
         "invalid 'self' in function 'getChildByIndex'"},
        {"tolua.cast(root:getChildByName('panel'), 'EditTextCharacter'):isEditable()",
         "invalid 'self' in function 'isEditable'"},
        {"tolua.cast(marker:getChildByIndex(0), 'SpriteInstance'):add_empty_movieclip('x', 1)",
         "invalid 'self' in function 'add_empty_movieclip'"},
        // A clip cast to a text field.
        {"swf.EditTextCharacter.isEditable(tolua.cast(root:getChildByName('lamp'), 'EditTextCharacter'))",
         "error in function 'isEditable'.\n     argument #1 is 'SpriteInstance'; 'EditTextCharacter' expected.\n"},
        // Parents that would close a loop: the object itself and one below it.
        {"marker:setParent(marker)", "false"},
        {"root:setParent(marker:getChildByIndex(0))", "false"},
        {"rawequal(marker:getParent(), root) and rawequal(root:getParent(), above)", "true"},
        {"marker:setParent(root)", "true"},
        // Member ids that name no member.
        {"marker:getStandardMember(65536, swf.ASValue())", "false"},
        {"marker:getStandardMember(2^32, swf.ASValue())", "false"},
        {"marker:getStandardMember(swf.M_INVALID_MEMBER, swf.ASValue())", "false"},
        {"marker:setStandardMember(65536, swf.ASValue(5))", "false"},
        {"marker:setStandardMember(2^32, swf.ASValue(5))", "false"},
        {"(function() local found root:addEventListener('probe', function(_, e) "
         "found = e:getASEvent():getStandardMember(2^32, swf.ASValue()) end) "
         "root:dispatchLuaEvent('probe') return found end)()",
         "false"},
        {"(function() local v = swf.ASValue() marker:getStandardMember(swf.M_NAME, v) return v:toCStr() end)()",
         "marker"},
        // A stage beyond any screen.
        {"(function() fx:setStageSize(2^32, 2^32) return fx:getMovieWidth() .. 'x' .. fx:getMovieHeight() end)()",
         "65536x65536"},
        {"(function() fx:setStageSize(-2^32, 320) return fx:getMovieWidth() .. 'x' .. fx:getMovieHeight() end)()",
         "0x320"},
    };
    for (const Expectation& call : calls) {
        ASSERT_EQ(run("collectgarbage() collectgarbage()"), "");
        EXPECT_EQ(outcome(call.code), call.expected) << call.code;
    }
}

}  // namespace

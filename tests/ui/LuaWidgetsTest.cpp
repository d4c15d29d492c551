// The widgets' Lua classes: MaskLayer, ContainerLayer with its scroll, zoom and move-end
// callbacks (and those of ScrollView), TextFieldWithCursor and EditBoxLayer, driven by
// scripts, injected touches and text input.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/engine/Dictionary.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/IMEDispatcher.h"
#include "platform/engine/Layer.h"
#include "platform/engine/ScrollView.h"
#include "platform/tolua/tolua++.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/ui/WidgetStage.h"
#include "ui/lua/LuaContainerLayerWrapper.h"
#include "ui/widgets/ContainerLayer.h"
#include "ui/widgets/EditBoxLayer.h"
#include "ui/widgets/MaskLayer.h"
#include "ui/widgets/TextFieldWithCursor.h"

using namespace engine;

namespace {

// Every test here starts with a Lua state, a running stage and the script global "scene". A test
// builds its widgets as script globals, fetches the same objects in C++ through global<T>(name),
// drives them with the stage's touches or the input dispatcher, and then checks both sides.
// Scripts must therefore not declare a widget local if C++ needs it later.
class LuaWidgetsTest : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        // The order matters: run needs the Lua state of the base fixture, and the script can only
        // fetch a running scene once the stage is up. run gives back the error text, so an empty
        // string means success.
        ScriptEngineFixture::SetUp();
        stage.setUp();
        ASSERT_EQ(run("scene = Director:getInstance():getRunningScene()"), "");
    }
    void TearDown() override {
        // The dispatcher is shared by the whole process, so a field left attached would still
        // receive text in the next test. It is detached first, while the stage and its nodes still
        // exist.
        IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(IMEDispatcher::sharedDispatcher()->attachedDelegate());
        stage.tearDown();
        ScriptEngineFixture::TearDown();
    }

    // Whether a handler reference id still holds a function.
    bool holdsFunction(int id) {
        // Looks the id up in the registry table where the binding keeps script functions. A
        // released id reads as nil there. eval returns its result as text, hence the comparison
        // with "true".
        return eval("debug.getregistry().toluafix_refid_function_mapping[" + std::to_string(id) + "] ~= nil") ==
               "true";
    }
    // The length passed on is in bytes, not characters: the three-byte character typed in a later
    // test arrives with length 3.
    void type(const char* text) { IMEDispatcher::sharedDispatcher()->dispatchInsertText(text, static_cast<int>(strlen(text))); }

    // A 200 x 100 container layer "layer" at the origin with a 600-wide container "content".
    void makeContainerLayer() {
        // The content is 400 points wider than the view, so horizontal drags have room to move it.
        // A failed assertion in this helper only leaves the helper; the calling test goes on.
        ASSERT_EQ(run("layer = ContainerLayer:create(Size(200, 100)) "
                      "content = LayerColor:create(Color4B(0, 0, 255, 255), 600, 100) "
                      "layer:addContainer(content, true) scene:addChild(layer)"),
                  "");
    }

    testsupport::WidgetStage stage;
};

TEST_F(LuaWidgetsTest, TheClassesAreMadeFromScriptsWithTheirDefaults) {
    ASSERT_EQ(run("m = MaskLayer:create() sized = MaskLayer:create(Size(10, 20))"), "");
    EXPECT_EQ(eval("tolua.type(m) .. ' ' .. m:getContentSize().width .. ' ' .. sized:getContentSize().height"),
              "MaskLayer 0 20");
    ASSERT_EQ(run("m:setNeedClip(false)"), "");
    EXPECT_EQ(eval("m:getNeedClip()"), "false");
    // The binding does not convert a number to a boolean. The script error names the function, and
    // that is the part checked here and in the similar checks below.
    EXPECT_NE(run("m:setNeedClip(1)").find("error in function 'setNeedClip'."), std::string::npos);

    makeContainerLayer();
    // Without a size the layer gets a default view, 200 wide. The layer made above was given its
    // own size, so its height of 100 comes from the argument.
    EXPECT_EQ(eval("ContainerLayer:create():getViewSize().width"), "200");
    EXPECT_EQ(eval("layer:getViewSize().height"), "100");
    // The record shows what addContainer fills in for the arguments the script left out. The
    // pointer is asserted before use because a lookup without a match would otherwise crash the
    // checks that follow.
    const ContainerLayer::container* c = global<ContainerLayer>("layer")->findContainer(global<Node>("content"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->zoomable);
    EXPECT_TRUE(c->scrollable);
    EXPECT_FALSE(c->bounceable);
    EXPECT_EQ(c->direction, 0);
    EXPECT_FLOAT_EQ(c->maxScale, 1.5f);
    EXPECT_FLOAT_EQ(c->minScale, 0.5f);
    EXPECT_FLOAT_EQ(c->moveRatio, 1);
    EXPECT_NE(run("layer:addContainer(content, 1)").find("error in function 'addContainer'."), std::string::npos);

    // getContainer takes a "size_t" object; past the last container it gives nil.
    static size_t indexes[] = {0, 1};
    // Lua gets only the address of each number, so the numbers are static and stay valid for as
    // long as a script holds the object.
    tolua_pushusertype(L, &indexes[0], "size_t");
    lua_setglobal(L, "first");
    tolua_pushusertype(L, &indexes[1], "size_t");
    lua_setglobal(L, "second");
    EXPECT_EQ(eval("layer:getContainer(first) == content"), "true");
    EXPECT_EQ(eval("layer:getContainer(second)"), "nil");
    // A plain Lua number is not such an object and is refused, even though 0 would be a valid
    // index.
    EXPECT_NE(run("layer:getContainer(0)").find("error in function 'getContainer'."), std::string::npos);

    ASSERT_EQ(run("f = TextFieldWithCursor:create() e = EditBoxLayer:create()"), "");
    // The default maximum is the largest 32-bit signed integer, so in practice a new field has no
    // limit.
    EXPECT_EQ(eval("tolua.type(f) .. ' ' .. tolua.type(e) .. ' ' .. f:getMaxChar()"),
              "TextFieldWithCursor EditBoxLayer 2147483647");
    // These two are bound as variables rather than as getter and setter methods. A wrong type
    // therefore fails with the assignment message checked at the end, not with "error in
    // function".
    EXPECT_EQ(eval("f.CursorWidth .. ' ' .. f.CursorColor.a"), "4 255");
    ASSERT_EQ(run("f.CursorWidth = 2 f.CursorColor = Color4B(1, 2, 3, 4) f:setMaxChar(5) f:setPlaceHolder('name')"), "");
    EXPECT_EQ(eval("f.CursorWidth .. ' ' .. f.CursorColor.b .. ' ' .. f:getMaxChar() .. ' ' .. f:getPlaceHolder()"),
              "2 3 5 name");
    EXPECT_NE(run("f.CursorColor = 3").find("invalid type in variable assignment"), std::string::npos);
}

TEST_F(LuaWidgetsTest, AScrollCallbackAloneLeavesTheOthersSilentAndTheFlingRunning) {
    makeContainerLayer();
    // Only the scroll callback is set. The missing move-end handler must not count as one that
    // answered false, which would stop the fling.
    ASSERT_EQ(run("scrolls = 0 layer:setDidScrollCallFunc(function(l) scrolls = scrolls + 1 end)"), "");
    // The finger goes down at 100, moves to 90 and 70, and lifts. There is one scroll call for
    // each move and none for the touch down, which gives 2.
    stage.drag(1, {Point(100, 50), Point(90, 50), Point(70, 50)});
    EXPECT_EQ(eval("scrolls"), "2");
    EXPECT_TRUE(global<ContainerLayer>("layer")->isFlinging());
    // No finger is down any more, so further scroll calls and a position beyond -20 can only come
    // from the fling.
    stage.tick(1.0f / 60, 5);
    EXPECT_EQ(eval("scrolls > 2"), "true");
    EXPECT_LT(global<Node>("content")->getPosition().x, -20);
}

TEST_F(LuaWidgetsTest, AMoveEndHandlerThatAnswersFalseOrNilStopsTheContent) {
    // In Lua 0 is a true value, yet a handler that returns 0 stops the content just as false and
    // nil do.
    for (const char* answer : {"false", "nil", "0"}) {
        SCOPED_TRACE(answer);
        // Each round needs a fresh layer. The one from the round before would otherwise stay in
        // the scene and could take part in the drag.
        stage.scene->removeAllChildren();
        makeContainerLayer();
        ASSERT_EQ(run(std::string("ends = 0 layer:setMoveEndCallFunc(function(l) ends = ends + 1 return ") + answer +
                      " end)"),
                  "");
        stage.drag(1, {Point(100, 50), Point(90, 50), Point(70, 50)});
        // The ticks give a fling time to show itself. With the content stopped, the position stays
        // at -20 and the handler is not called a second time.
        stage.tick(1.0f / 60, 5);
        EXPECT_EQ(eval("ends"), "1");
        EXPECT_FALSE(global<ContainerLayer>("layer")->isFlinging());
        // The finger travels 30 points in all, but the content ends only 20 to the left, which is
        // the length of the second step, from 90 to 70.
        EXPECT_FLOAT_EQ(global<Node>("content")->getPosition().x, -20);
    }
}

TEST_F(LuaWidgetsTest, SettingACallbackAgainCallsOnlyTheNewFunctionAndReleasesTheOld) {
    makeContainerLayer();
    ASSERT_EQ(run("calls = '' layer:setDidZoomtCallFunc(function(l) calls = calls .. 'first ' end)"), "");
    // getDelegate returns the delegate interface; the cast reaches the wrapper that holds the
    // script reference ids.
    auto* wrapper = dynamic_cast<LuaContainerLayerWrapper*>(global<ContainerLayer>("layer")->getDelegate());
    ASSERT_NE(wrapper, nullptr);
    // The id is saved now because the next setter call replaces it in the wrapper.
    int first = wrapper->getZoomFunc();
    ASSERT_TRUE(holdsFunction(first));
    ASSERT_EQ(run("layer:setDidZoomtCallFunc(function(l) calls = calls .. tolua.type(l) .. tostring(l == layer) end)"),
              "");
    EXPECT_FALSE(holdsFunction(first));
    EXPECT_EQ(global<ContainerLayer>("layer")->getDelegate(), wrapper);  // one wrapper per node
    // A pinch zooms; the zoom handler gets the layer as a ContainerLayer.
    stage.down(1, 50, 50);
    // The fingers start 50 points apart and end 100 apart in a single move. One call is expected,
    // so the text must hold one entry and no "first". The handler's argument also compares equal
    // to the script's own layer variable.
    stage.down(2, 100, 50);
    stage.move(2, 150, 50);
    EXPECT_EQ(eval("calls"), "ContainerLayertrue");
    // The wrapper, kept in the node's user object, releases its references with the node.
    int second = wrapper->getZoomFunc();
    // The id was read beforehand because the wrapper dies with the layer and its pointer must not
    // be used after this. The scene's hold, the script variable and any pending autorelease all
    // have to go before the node can be destroyed, hence the clearing of the pool below.
    ASSERT_EQ(run("layer:removeFromParent() layer = nil"), "");
    stage.tick();
    AutoreleasePool::getInstance()->clear();
    EXPECT_FALSE(holdsFunction(second));
}

TEST_F(LuaWidgetsTest, AUserObjectThatIsNoDictionaryIsNotWrittenThrough) {
    makeContainerLayer();
    auto* layer = global<ContainerLayer>("layer");
    layer->setUserObject(Node::create());
    // functionToString takes a reference itself and returns its id as text. That id is the mark
    // against which the check below measures whether the failed setter used one up.
    EXPECT_NE(run("ids = functionToString(function() end) layer:setMoveEndCallFunc(function() end)")
                  .find("'setMoveEndCallFunc': the node's user object is not a Dictionary"),
              std::string::npos);
    EXPECT_EQ(layer->getDelegate(), nullptr);
    // No reference was taken: the next id follows the one functionToString took.
    EXPECT_EQ(eval("tonumber(functionToString(function() end)) - tonumber(ids)"), "1");

    // A dictionary without the wrapper gets one.
    Dictionary* dictionary = Dictionary::create();
    layer->setUserObject(dictionary);
    ASSERT_EQ(run("layer:setMoveEndCallFunc(function() end)"), "");
    // The setter adds its wrapper to the dictionary it finds instead of replacing it, under the
    // key "scriptDelegate". The same object must also be the layer's delegate.
    EXPECT_EQ(dictionary->count(), 1u);
    EXPECT_EQ(layer->getDelegate(), dynamic_cast<ContainerLayerDelegate*>(dictionary->objectForKey("scriptDelegate")));
    EXPECT_NE(run("layer:setMoveEndCallFunc(3)").find("error in function 'setMoveEndCallFunc'."), std::string::npos);
}

TEST_F(LuaWidgetsTest, AScrollViewReportsTheStartScrollsAndEndOfADrag) {
    // note builds one closure per kind of event, and all of them append to the same log, so the
    // log shows the order of the calls as well as their number.
    ASSERT_EQ(run("inner = LayerColor:create(Color4B(0, 0, 0, 255), 600, 100) "
                  "view = ScrollView:create(Size(200, 100), inner) view:setDirection(0) scene:addChild(view) "
                  "log = {} local function note(what) return function(v) log[#log + 1] = what .. tolua.type(v) end end "
                  "view:setScrollStartCallFunc(note('start')) view:setDidScrollCallFunc(note('scroll')) "
                  "view:setScrollEndCallFunc(function(v) log[#log + 1] = 'end' return true end) "
                  "view:setDidZoomtCallFunc(note('zoom'))"),
              "");
    stage.drag(1, {Point(100, 50), Point(90, 50), Point(70, 50)});
    // Start and end come once each, and scroll once for each of the two moves. The end handler
    // logs a bare word, so no type name follows it.
    EXPECT_EQ(eval("table.concat(log, ' ')"), "startScrollView scrollScrollView scrollScrollView end");
    EXPECT_EQ(eval("view:getContentOffset().x"), "-20");
    // The log is emptied first so that its first entry belongs to the zoom. Setting the scale from
    // code reports a zoom without any touch.
    ASSERT_EQ(run("log = {} view:setZoomScale(1.5)"), "");
    EXPECT_EQ(eval("log[1]"), "zoomScrollView");
    EXPECT_EQ(eval("view:getZoomScale()"), "1.5");
}

TEST_F(LuaWidgetsTest, ScriptLayersGetThePreTouchPhasesAndFalseHidesTheirChildren) {
    // The handler returns a value for "prebegin" alone and nil for the other phases. The global
    // "open" lets the test change that answer without registering again.
    ASSERT_EQ(run("seen = {} open = true gate = Layer:create() scene:addChild(gate) "
                  "gate:registerScriptTouchHandler(function(phase) seen[#seen + 1] = phase "
                  "  if phase == 'prebegin' then return open end end) gate:setTouchEnabled(true)"),
              "");
    testsupport::TouchRecorder* child = testsupport::TouchRecorder::create();
    global<Layer>("gate")->addChild(child);
    stage.drag(1, {Point(10, 10), Point(10, 10)});
    EXPECT_EQ(child->seen(), "began moved ended");  // nil from the later phases changes nothing
    // The recorder keeps its phases between drags, so it is emptied before the second one.
    child->phases.clear();
    ASSERT_EQ(run("open = false seen = {}"), "");
    stage.drag(1, {Point(10, 10), Point(10, 10)});
    EXPECT_EQ(child->seen(), "");
    // The layer itself still hears all three pre-phases; only the child is cut off. No plain
    // "moved" or "ended" follows "began", to which this handler answers nil.
    EXPECT_EQ(eval("table.concat(seen, ' ')"), "prebegin began premove preend");
}

// Adds one text field to the stage, kept both as the script global "f" and as a C++ pointer.
// "seen" is the list the character handlers in these tests write to.
class LuaTextFieldTest : public LuaWidgetsTest {
protected:
    void SetUp() override {
        // The base goes first because the script below adds the field to the global "scene" it
        // creates.
        LuaWidgetsTest::SetUp();
        // A field of 200 x 40 centred at (240, 160).
        ASSERT_EQ(run("f = TextFieldWithCursor:create() f:setDimensions(Size(200, 40)) f:setHorizontalAlignment(0) "
                      "f:setPosition(240, 160) scene:addChild(f) seen = {}"),
                  "");
        field = global<TextFieldWithCursor>("f");
    }
    // The keyboard counts as open only when this very field is attached to the dispatcher, not
    // when some other delegate is.
    bool keyboardOpen() const { return IMEDispatcher::sharedDispatcher()->attachedDelegate() == field; }
    TextFieldWithCursor* field = nullptr;
};

TEST_F(LuaTextFieldTest, TapsInsideOpenTheKeyboardTapsOutsideCloseItAndMovesDoNeither) {
    // A drag whose points are all equal stands for a tap: the finger goes down and up without
    // changing place.
    stage.drag(1, {Point(240, 160), Point(240, 160)});
    EXPECT_TRUE(keyboardOpen());
    EXPECT_TRUE(field->getCursor()->isVisible());
    stage.drag(1, {Point(10, 10), Point(11, 10)});  // moved one point: a drag
    EXPECT_TRUE(keyboardOpen());
    stage.drag(1, {Point(10, 10), Point(10, 10)});
    EXPECT_FALSE(keyboardOpen());
    EXPECT_FALSE(field->getCursor()->isVisible());
    // The touch stays inside the field but moves by one point, and that is enough for it not to
    // open the keyboard.
    stage.drag(1, {Point(240, 160), Point(240, 161)});
    EXPECT_FALSE(keyboardOpen());
    // Without dimensions a tap is never inside.
    field->setDimensions(Size());
    stage.drag(1, {Point(240, 160), Point(240, 160)});
    EXPECT_FALSE(keyboardOpen());
}

TEST_F(LuaTextFieldTest, TheMaximumCountsEveryCharacterAndReturnClosesTheKeyboard) {
    ASSERT_EQ(run("f:setMaxChar(3) f:attachWithIME()"), "");
    type("a");
    type("b");
    type("c");
    type("d");  // the fourth character
    EXPECT_EQ(field->getString(), "abc");
    // Setting the string leaves one character, so there is room for two. The paste would make 1 +
    // 3 = 4 against a maximum of 3, and none of it is taken, not even the part that would fit.
    ASSERT_EQ(run("f:setString('a')"), "");
    type("bcd");  // a paste of three characters where two fit: refused whole
    EXPECT_EQ(field->getString(), "a");
    // With a weight of 2 the character brings the count to 1 + 2 = 3, exactly the maximum. Its
    // three bytes do not matter for the count.
    field->setMultiByteCharWeight(2);
    type("\xE4\xB8\xAD");  // one character that counts 2: fits
    EXPECT_EQ(field->getString(), "a\xE4\xB8\xAD");
    EXPECT_GT(field->getCursor()->getPosition().x, 0);
    EXPECT_TRUE(keyboardOpen());
    // The line break only closes the keyboard; the text checked below is unchanged.
    type("\n");
    EXPECT_FALSE(keyboardOpen());
    EXPECT_EQ(field->getString(), "a\xE4\xB8\xAD");
}

TEST_F(LuaTextFieldTest, AHandlerThatTakesTheTextKeepsTheFieldEmptyButSeesEveryText) {
    // Returning true means the handler has taken the text, so the field does not insert it. The
    // line break typed last never reaches the handler, yet it still closes the keyboard.
    ASSERT_EQ(run("f:registerOnCharEventHandler(function(field, text, count) "
                  "  seen[#seen + 1] = tolua.type(field) .. ':' .. text .. ':' .. count return true end) "
                  "f:attachWithIME()"),
              "");
    type("x");
    type("yz");
    type("\n");
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(eval("table.concat(seen, ' ')"), "TextFieldWithCursor:x:1 TextFieldWithCursor:yz:2");
    EXPECT_FALSE(keyboardOpen());
}

TEST_F(LuaTextFieldTest, DeletingGoesOneCharacterAtATimeAndTheCursorFollows) {
    // The handler lets insertions through and takes only the deletion of "a". The count is
    // positive for typed characters and negative for deleted ones.
    ASSERT_EQ(run("f:attachWithIME() f:registerOnCharEventHandler(function(field, text, count) "
                  "  seen[#seen + 1] = text .. count return count < 0 and text == 'a' end)"),
              "");
    type("a");
    type("\xC3\xA9");
    float afterTwo = field->getCursor()->getPosition().x;
    EXPECT_GT(afterTwo, 0);
    // The last character is two bytes long. Both go in one step, and the handler sees it as one
    // character with count -1.
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "a");
    EXPECT_LT(field->getCursor()->getPosition().x, afterTwo);
    EXPECT_GT(field->getCursor()->getPosition().x, 0);
    // The handler takes this one: the character goes all the same, the cursor stays.
    float afterOne = field->getCursor()->getPosition().x;
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "");
    EXPECT_FLOAT_EQ(field->getCursor()->getPosition().x, afterOne);
    // The literal is split because a hex escape takes in every hex digit after it, so the 1 would
    // become part of the escape. Before the minus sign no split is needed.
    EXPECT_EQ(eval("table.concat(seen, ' ')"), "a1 \xC3\xA9" "1 \xC3\xA9-1 a-1");
    // With the handler gone the same kind of deletion does move the cursor, back to 0 for an empty
    // field.
    ASSERT_EQ(run("f:unregisterOnCharEventHandler() f:setString('b')"), "");
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_FLOAT_EQ(field->getCursor()->getPosition().x, 0);
}

TEST_F(LuaWidgetsTest, AnEditBoxReturnCallsTheLayersHandlerOnceWithNoArguments) {
    ASSERT_EQ(run("returns = {} layer = EditBoxLayer:create() box = EditBox:create(Size(200, 40)) "
                  "box:setPosition(100, 100) layer:addChild(box) scene:addChild(layer) "
                  "layer:registerOnEditBoxReturn(function() end)"),
              "");
    // The id is read before the second registration, which overwrites it.
    int first = global<EditBoxLayer>("layer")->getReturnHandler();
    // select('#', ...) also counts nil arguments, so 0 proves that nothing at all was passed. Each
    // call adds one entry, so a single "0" also proves a single call.
    ASSERT_EQ(run("layer:registerOnEditBoxReturn(function(...) returns[#returns + 1] = select('#', ...) end)"), "");
    EXPECT_FALSE(holdsFunction(first));  // a new handler releases the one it replaces
    stage.drag(1, {Point(150, 120), Point(150, 120)});
    EXPECT_EQ(IMEDispatcher::sharedDispatcher()->attachedDelegate(), global<EditBox>("box"));
    // Text and line break arrive in one insert. The part before the break stays in the box, and
    // the break triggers the return and detaches the box.
    type("hi\n");
    EXPECT_EQ(eval("box:getText()"), "hi");
    EXPECT_EQ(eval("table.concat(returns, ' ')"), "0");
    EXPECT_EQ(IMEDispatcher::sharedDispatcher()->attachedDelegate(), nullptr);
    // An error inside a handler would end up in the log rather than in the result of run, so the
    // log is checked as well.
    EXPECT_EQ(countLogged("[LUA ERROR]"), 0u);
}

}  // namespace

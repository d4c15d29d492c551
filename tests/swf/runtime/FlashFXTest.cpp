// The façade with game hooks: the script functions it registers and their defaults, a
// game's hooks behind them, the cursor states and their notices, and the replaced static
// methods of an ActionScript 3 movie's extension classes.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASRectangle.h"
#include "swf/runtime/FlashFX.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/StaticString.h"
#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/As2Expressions.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/swf/DocumentClass.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/swf/runtime/InputMovies.h"

using namespace swf;
using namespace inputtest;
using namespace testsupport;

namespace {

// A game that records what the movie asked of it and says yes.
class GameFX : public FlashFX {
public:
    // Writes each request as one line of text: a null name becomes "null", and four characters of
    // the volume are kept, so 0.5 turns from "0.500000" into "0.50".
    bool startSound(const SoundEvent& sound) override {
        calls.push_back("start " + std::string(sound.name ? sound.name : "null") + " " +
                        std::to_string(sound.volume).substr(0, 4) + " " + (sound.flag ? "true" : "false"));
        return true;
    }
    bool setLanguage(const char* language) override {
        calls.push_back(std::string("language ") + language);
        return true;
    }
    const char* getString(const char* first, const char* second) override {
        // The answer is built in a member because the returned pointer points into it; a local
        // string would be gone before the caller could read it. The next call overwrites the text.
        m_text = std::string(first ? first : "null") + "/" + (second ? second : "null");
        return m_text.c_str();
    }
    // Packs both numbers into one, so a single trace shows each of them: key 3 with modifier 4
    // answers 34.
    int getKeyState(const KeyState& key) override { return key.key * 10 + key.modifier; }
    bool getGameData(const char* name, Data& data) override {
        calls.push_back(std::string("get ") + (name ? name : "null"));
        // An object passed in is filled in.
        if (ASObject* object = data.value.toObject()) object->setMember(StringI("score"), ASValue(7));
        return true;
    }

    // The requests in the order they came. getString and getKeyState add nothing here; their
    // answers show up in the traces instead.
    std::vector<std::string> calls;

private:
    std::string m_text;
};

class Hooks : public swftest::RuntimeFixture {
protected:
    // A second movie in the same test needs its own name, or it would overwrite the first one's
    // file. The assertion on the root ends only this helper, not the calling test.
    void load(RenderFX& fx, const Bytes& bytes, const std::string& name = "hooks.swf") {
        writeFile(pathOf(name), bytes);
        fx.load(pathOf(name).c_str());
        ASSERT_NE(nullptr, fx.getRoot());
    }
};

// The first frame of an ActionScript 2 movie with btnOk and btnB: every clip and the root
// movie trace "onChangeLanguage", then the statements run.
Bytes hooksMovie(const std::function<void(As2Assembler&)>& statements) {
    As2Assembler code;
    for (const char* clip : {"_root", "btnOk", "btnB"}) {
        As2Assembler body;
        as2Trace(body, as2Add(as2Text(std::string(clip) + ".onChangeLanguage "), as2Var("language")));
        as2SetMember(code, as2Var(clip), "onChangeLanguage", as2Function({"language"}, body));
    }
    // The statements come after the handlers, so a setLanguage among them already finds every
    // onChangeLanguage in place.
    statements(code);
    // The bytes are handed over without an end action, since as2ButtonMovie appends its own stop
    // and end after them.
    return as2ButtonMovie({{"btnOk", labelledButton(), 10, 10}, {"btnB", labelledButton(), 100, 10}}, code.bytes());
}

void traceCall(As2Assembler& code, const std::string& function, const std::vector<As2Expr>& args) {
    as2Trace(code, as2CallFunction(function, args));
}

}  // namespace

// Covers the untouched object first (input behavior, only controller 0 enabled, itself as event
// listener), then what each script function answers when no hook is overridden.
TEST_F(Hooks, AFreshFlashFXAnswersWithTheDefaults) {
    FlashFX fx;
    EXPECT_EQ(RenderFX::INPUT_FLASH, fx.getInputBehavior());
    EXPECT_TRUE(fx.getController(0)->enabled);
    for (int k = 1; k < RenderFX::kControllerCount; ++k) EXPECT_FALSE(fx.getController(k)->enabled);
    EXPECT_EQ(&fx, static_cast<FlashFX*>(fx.getEventListener()));
    load(fx, hooksMovie([](As2Assembler& code) {
             traceCall(code, "getString", {as2Text("title")});
             traceCall(code, "playSound", {as2Text("a")});
             traceCall(code, "stopSound", {as2Text("a")});
             traceCall(code, "setLanguage", {as2Text("fr")});
             traceCall(code, "getKeyState", {as2Number(3)});
             traceCall(code, "getGameData", {as2Text("level")});
             traceCall(code, "setGameData", {as2Text("level"), as2Number(2)});
             traceCall(code, "preloadGlyphs", {});
             traceCall(code, "getCursorState", {});
         }));
    // The step is tiny, as only the actions of the first frame are wanted.
    fx.update(0.0001f);
    // One answer per call, in call order. The default setLanguage answers false, and none of the
    // three onChangeLanguage handlers traces: a refused language is not announced.
    EXPECT_EQ((std::vector<std::string>{"", "false", "false", "false", "0", "false", "false", "true", "[object Object]"}),
              takeTraces());
}

TEST_F(Hooks, AGamesHooksAnswerTheMovie) {
    GameFX fx;
    load(fx, hooksMovie([](As2Assembler& code) {
             traceCall(code, "playSound", {as2Text("a"), as2Number(0.5)});
             // Any non-empty text counts as true in this version 8 movie, so "yes" sets the flag.
             traceCall(code, "playSound", {as2Text("b"), as2Number(2), as2Text("yes")});
             // With no arguments the hook gets a null name, volume 1 and a false flag.
             traceCall(code, "playSound", {});
             // A single argument reaches the hook as its second parameter, with null as the first:
             // the trace is "null/one", not "one/null".
             traceCall(code, "getString", {as2Text("one")});
             traceCall(code, "getString", {as2Text("one"), as2Text("two")});
             traceCall(code, "getString", {});
             // The modifier loses its fraction on the way to the hook: 4.9 arrives as 4, giving 3
             // * 10 + 4 = 34.
             traceCall(code, "getKeyState", {as2Number(3), as2Number(4.9)});
             // Two arguments are refused before the hook is asked: the trace is "false", and
             // "language de" or a second "language fr" is absent from the recorded calls.
             traceCall(code, "setLanguage", {as2Text("fr"), as2Text("de")});
             // The handlers run inside the call, so their three lines are traced ahead of the
             // "true" that this call returns.
             traceCall(code, "setLanguage", {as2Text("fr")});
             // The hook fills in the object it is given.
             as2SetVar(code, "box", as2Object({}));
             traceCall(code, "getGameData", {as2Text("progress"), as2Var("box")});
             // Reads 7, the score that GameFX::getGameData sets on the very object the script
             // passed.
             as2Trace(code, as2Member(as2Var("box"), "score"));
         }));
    fx.update(0.0001f);
    EXPECT_EQ((std::vector<std::string>{"start a 0.50 false", "start b 2.00 true", "start null 1.00 false",
                                        "language fr", "get progress"}),
              fx.calls);
    // A language set tells every clip, the root movie first, in display order.
    EXPECT_EQ((std::vector<std::string>{"true", "true", "true", "null/one", "one/two", "null/null", "34", "false",
                                        "_root.onChangeLanguage fr", "btnOk.onChangeLanguage fr",
                                        "btnB.onChangeLanguage fr", "true", "true", "7"}),
              takeTraces());
}

// Follows one cursor object from the script and from the host, through a press, moves and a
// release, up to the unload that frees it.
TEST_F(Hooks, CursorStatesAreOneObjectPerControllerAndChangesAreTold) {
    FlashFX fx;
    load(fx, hooksMovie([](As2Assembler& code) {
             As2Assembler body;
             as2Trace(body, as2Add(as2Add(as2Add(as2Text("cursor "), as2Var("k")), as2Text(" ")), as2Var("pressed")));
             as2SetMember(code, as2Var("_root"), "onReceiveCursorState", as2Function({"k", "pressed"}, body));
             As2Assembler keys;
             // The three arguments are numbers, so the additions give a sum and not joined text:
             // 1, 2 and 3 trace as "6".
             as2Trace(keys, as2Add(as2Add(as2Var("a"), as2Var("b")), as2Var("c")));
             as2SetMember(code, as2Var("_root"), "onReceiveKeyState", as2Function({"a", "b", "c"}, keys));
             // Kept in a script variable so that the host can check below that the movie was given
             // the same object.
             as2SetVar(code, "held", as2CallFunction("getCursorState", {as2Number(0)}));
         }));
    fx.update(0.0001f);
    // Empties the trace list, so that the later comparison holds only what the pointer causes.
    takeTraces();
    fx.setViewport(0, 0, 400, 200);  // the screen is twice the movie

    Pointer pointer{fx};
    pointer.press(160, 160);
    pointer.move(170, 160);
    pointer.move(180, 170);
    ASObject* state = fx.getCursorState(0);
    ASSERT_NE(nullptr, state);
    // Asking again must give the same object, not a fresh copy.
    EXPECT_EQ(state, fx.getCursorState(0));
    ASValue held;
    fx.getRoot()->getRootMovie()->getMember(StringI("held"), &held);
    EXPECT_EQ(state, held.toObject());
    // Drops this test's own hold on the object; the check after unload expects nothing to keep it
    // alive.
    held.setUndefined();
    ASValue x, y, pressed;
    state->getMember(StringI("x"), &x);
    state->getMember(StringI("y"), &y);
    state->getMember(StringI("state"), &pressed);
    // Positions are in movie units: the last move to (180, 170) on a screen at twice the size
    // gives (90, 85).
    EXPECT_EQ(90, x.toNumber());
    EXPECT_EQ(85, y.toNumber());
    EXPECT_TRUE(pressed.isBool() && pressed.toBool());
    pointer.release(180, 170);
    // The state is read again through getCursorState after the release; the pressed flag is now
    // false.
    fx.getCursorState(0)->getMember(StringI("state"), &pressed);
    EXPECT_FALSE(pressed.toBool());
    EXPECT_NE(state, fx.getCursorState(1));
    // Controllers are numbered from 0, and an index past the last one answers null.
    EXPECT_EQ(nullptr, fx.getCursorState(4));
    // Once per change of the pressed flag, not for the moves.
    EXPECT_EQ((std::vector<std::string>{"cursor 0 true", "cursor 0 false"}), takeTraces());

    FlashFX::KeyState key;
    key.key = 1;
    key.modifier = 2;
    key.state = 3;
    fx.sendKeyState(key);
    EXPECT_EQ(std::vector<std::string>{"6"}, takeTraces());

    // Pinned while held, let go at unload.
    EXPECT_EQ(1, state->getPinCount());
    // A weak pointer watches the object without keeping it alive. After unload only this may be
    // asked, as the raw state pointer then points at freed memory.
    weak_ptr<ASObject> kept = state;
    fx.unload();
    EXPECT_EQ(nullptr, kept.get_ptr());
    EXPECT_EQ(nullptr, fx.getCursorState(0));
}

// The functions exist here, but the movie's façade has no hooks to ask, so the script sees
// undefined instead of the FlashFX defaults such as "" and "false".
TEST_F(Hooks, UnderAPlainFacadeTheFunctionsAnswerNothing) {
    FlashFX registers;  // the functions are registered for every movie
    RenderFX fx;
    load(fx, hooksMovie([](As2Assembler& code) {
             traceCall(code, "playSound", {as2Text("a")});
             traceCall(code, "getString", {as2Text("a")});
             traceCall(code, "setLanguage", {as2Text("fr")});
         }));
    fx.update(0.0001f);
    EXPECT_EQ((std::vector<std::string>{"undefined", "undefined", "undefined"}), takeTraces());
}

namespace {

// Main's constructor makes tovek.extensions.Device, whose static getViewportBounds
// answers null, calls it and traces the answer, then its x, y, width and height.
Bytes deviceMovie() {
    // The callback receives the writer, the code of Main's constructor and the name index of
    // trace, and adds the Device class before using it.
    return swftest::documentClassBlock([](AbcWriter& writer, AbcAssembler& constructor, int traceName) {
        typedef AbcAssembler A;
        const int device = writer.packageName("tovek.extensions", "Device");
        const int objectName = writer.packageName("", "Object");
        const int bounds = writer.packageName("", "getViewportBounds");
        A stub;
        // A replaced method can never answer null by accident of this body, so "null" in the
        // traces means that the movie's own code ran.
        stub.op(A::kPushNull).op(A::kReturnValue);
        const int stubMethod = writer.addMethod(AbcWriter::Method());
        writer.addBody(stub.body(stubMethod));
        A nothing;
        nothing.op(A::kReturnVoid);
        AbcWriter::Instance instance;
        instance.name = device;
        instance.superName = objectName;
        instance.init = writer.addMethod(AbcWriter::Method());
        writer.addBody(nothing.body(instance.init));
        AbcWriter::Class statics;
        statics.staticInit = writer.addMethod(AbcWriter::Method());
        writer.addBody(nothing.body(statics.staticInit));
        // The method is a trait of the class and not of its instances, which makes it static.
        statics.traits = {AbcWriter::method(bounds, AbcWriter::kMethod, stubMethod)};
        const int deviceClass = writer.addClass(instance, statics);

        // kNewClass takes the base class from the stack and leaves the new class there. That class
        // is the receiver of the call that follows, so it needs no variable.
        constructor.op(A::kGetLex, {objectName}).op(A::kNewClass, {deviceClass});
        constructor.op(A::kCallProperty, {bounds, 0});
        // The answer is duplicated so that one copy survives the trace. The swap puts the object
        // that owns trace below its argument, the order kCallPropVoid expects.
        constructor.op(A::kDup).op(A::kFindPropStrict, {traceName}).op(A::kSwap).op(A::kCallPropVoid, {traceName, 1});
        for (const char* member : {"x", "y", "width", "height"}) {
            constructor.op(A::kDup).op(A::kFindPropStrict, {traceName}).op(A::kSwap);
            // Reading a member of null is an error in ActionScript 3, so with the stub's own
            // answer the trace of "null" is the last one this sequence makes.
            constructor.op(A::kGetProperty, {writer.packageName("", member)}).op(A::kCallPropVoid, {traceName, 1});
        }
        // Removes the copy of the answer that was kept for the member reads.
        constructor.op(A::kPop);
    });
}

Bytes as3Movie(const Bytes& block) { return swftest::documentClassMovie(block); }

}  // namespace

TEST_F(Hooks, AnExtensionClassOfTheMovieGetsItsStaticMethodReplaced) {
    FlashFX fx;
    load(fx, as3Movie(deviceMovie()));
    // Twice the movie's size, the frame shown whole and centred: the viewport's edges
    // lie outside the frame.
    fx.setViewport(0, 0, 400, 300, SCALE_SHOWALL);
    takeTraces();
    fx.update(0.0001f);
    std::vector<std::string> lines = takeTraces();
    ASSERT_GE(lines.size(), 5u);
    // Other lines may be traced before Device's five, so only the last five are kept: the answer
    // itself, then x, y, width and height.
    lines.erase(lines.begin(), lines.end() - 5);
    EXPECT_NE("null", lines[0]);
    lines.erase(lines.begin());
    // Shown whole, the movie is scaled by 2, so the 400 by 300 viewport spans 200 by 150 movie
    // units. The frame is 100 high, which leaves 50 to share, 25 above and 25 below: y is -25.
    EXPECT_EQ((std::vector<std::string>{"0", "-25", "200", "150"}), lines);
    EXPECT_EQ(nullptr, fx.getCursorState(0));  // no cursor states in an ActionScript 3 movie

    // A plain façade keeps the movie's own method.
    RenderFX plain;
    // Loaded while the first movie is still held by fx, under its own file name. The replacement
    // must not carry over to this façade.
    load(plain, as3Movie(deviceMovie()), "plain.swf");
    takeTraces();
    plain.update(0.0001f);
    lines = takeTraces();
    // Only the presence of "null" is checked, since the member reads after it fail.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "null"));
}

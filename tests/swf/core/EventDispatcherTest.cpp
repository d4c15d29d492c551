// The event dispatcher with real Lua listeners: order, phases, stopping, changes made
// during a dispatch, handler reference counting and the script-side natives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/tolua_fix.h"
#include "platform/tolua/ToluaBinding.h"
#include "swf/core/ASEnvironment.h"
#include "swf/core/ASEventDispatcher.h"
#include "swf/core/Character.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Library.h"
#include "swf/core/LuaHandlerCounts.h"
#include "swf/core/Point.h"
#include "swf/core/TypeIds.h"
#include "swf/host/ASEventForScript.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/AS3FunctionBinding.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASNativeEventListenerFunction.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/support/swf/SwfTestHost.h"

using namespace swf;

namespace {

// Registers listeners that append text to one shared trace, sends events through dispatchers, and
// compares the trace with the exact order expected. Script listeners are C++ functions made from
// scriptListener; Lua listeners are small compiled functions that call record and read the event
// through the wrapper methods bound in openTestBinding. The fixture brings up the Lua state, the
// binding, the engine and the player in that order, and takes them down in reverse. SetUp clears
// the trace, and a test that dispatches more than once clears it again between checks, so each
// comparison covers one step.
std::vector<std::string> g_trace;

// Only a Character has a name here, so the type is tested before the cast. A plain dispatcher
// gives "object" and a null pointer gives "none"; the expected traces below rely on both words.
std::string nameOf(ASObject* object) {
    if (!object || !object->is(AS_CHARACTER)) return object ? "object" : "none";
    return static_cast<Character*>(object)->getName().c_str();
}

// A script listener that writes "s<N> <phase> <current target>".
template <int N>
void scriptListener(const FunctionCall& call) {
    ASObject* argument = call.arg(0).toObject();
    // The argument is cast only after the type test. Called without an event, the listener still
    // writes its bare "s<N>", so the call shows in the trace.
    ASEvent* event = argument && argument->is(AS_EVENT) ? static_cast<ASEvent*>(argument) : nullptr;
    std::string line = "s" + std::to_string(N);
    if (event) line += " " + std::to_string(event->getPhase()) + " " + nameOf(event->getCurrentTarget());
    g_trace.push_back(line);
}

// Test-only script face of the event wrapper.
ASEvent* wrappedEvent(lua_State* L) {
    // Stack index 1 is the wrapper itself, because the Lua bodies call these functions with a
    // colon, as in e:describe().
    auto* wrapper = static_cast<ASEventForScript*>(tolua_tousertype(L, 1, nullptr));
    return wrapper ? wrapper->getASEvent() : nullptr;
}

int lua_record(lua_State* L) {
    g_trace.push_back(luaL_checkstring(L, 1));
    return 0;
}

int wrapper_stop(lua_State* L) {
    if (ASEvent* event = wrappedEvent(L)) event->stopImmediatePropagation();
    return 0;
}

// "<type> <phase> <current target> <target>"
int wrapper_describe(lua_State* L) {
    ASEvent* event = wrappedEvent(L);
    // Returning 0 hands Lua no value, so a body that joins the result to a string raises an error
    // rather than recording a wrong line.
    if (!event) return 0;
    const std::string text = std::string(event->getType().c_str()) + " " + std::to_string(event->getPhase()) + " " +
                             nameOf(event->getCurrentTarget()) + " " + nameOf(event->getTarget());
    lua_pushstring(L, text.c_str());
    return 1;
}

int wrapper_mouse(lua_State* L) {
    ASEvent* event = wrappedEvent(L);
    if (!event || !event->is(AS_MOUSE_EVENT)) return 0;
    auto* mouse = static_cast<ASMouseEvent*>(event);
    char text[96];
    // %g drops trailing zeros, so a local point (1.5, 2) prints as "1.5,2". The button state is
    // turned into 1 or 0 to keep the text free of bool formatting.
    std::snprintf(text, sizeof text, "%g,%g %g,%g %d %d", mouse->m_localX, mouse->m_localY, mouse->m_stageX,
                  mouse->m_stageY, mouse->m_buttonDown ? 1 : 0, mouse->m_controllerId);
    lua_pushstring(L, text);
    return 1;
}

// Puts the three methods on a tolua class that carries the wrapper's own type name, which is how
// e:stop() and the others are found on the object a listener receives. The null module name means
// the global table. Each tolua_beginmodule leaves a table on the Lua stack until its
// tolua_endmodule, so the pairs must stay balanced. record is registered outside them as a plain
// global.
void openTestBinding(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, ASEventForScript::kTypeName);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, ASEventForScript::kTypeName, ASEventForScript::kTypeName, "Ref", nullptr);
    tolua_beginmodule(L, ASEventForScript::kTypeName);
    tolua_function(L, "stop", wrapper_stop);
    tolua_function(L, "describe", wrapper_describe);
    tolua_function(L, "mouse", wrapper_mouse);
    tolua_endmodule(L);
    tolua_endmodule(L);
    lua_register(L, "record", lua_record);
}

// Remembers what the dispatcher told it about listeners.
class Notified : public Character {
public:
    Notified(Player* player, Character* parent, const char* name) : Character(player, parent, -1) {
        setName(String(name));
    }
    // Replaces the base handling and only logs, as "name=true" or "name=false", so a test can
    // compare the notices in order.
    void notifySetMember(const String& name, const ASValue& value) override {
        notices.push_back(std::string(name.c_str()) + "=" + (value.toBool() ? "true" : "false"));
    }
    std::vector<std::string> notices;
};

class EventDispatcher : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        // The base runs first because the lines after it use L. The binding is in place before a
        // test can dispatch to a Lua listener.
        ScriptEngineFixture::SetUp();
        openTestBinding(L);
        InitializationParameters params;
        params.m_hostInterface = &m_host;
        initialize(params);
        m_player = new Player();
        g_trace.clear();
    }
    void TearDown() override {
        // The player's reference goes before finalize(), while the engine it was created under is
        // still up. The base comes last because finishing the engine may still touch the Lua
        // state.
        m_player = nullptr;
        finalize();
        ScriptEngineFixture::TearDown();
    }

    Player* player() { return m_player.get_ptr(); }

    // A Lua listener: function(name, e) <body> end, as a handler reference.
    int handler(const std::string& body) {
        // The chunk returns the function, so running it once leaves a fresh closure on the stack
        // to be referenced. Two calls with the same body therefore give two separate handlers. The
        // stack is emptied at the end, so don't call this with values of your own still on it.
        const std::string code = "return function(name, e) " + body + " end";
        EXPECT_EQ(LUA_OK, luaL_loadstring(L, code.c_str()));
        EXPECT_EQ(LUA_OK, lua_pcall(L, 0, 1, 0));
        const int id = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        return id;
    }

    // Whether the handler still refers to a function.
    bool isReferenced(int id) {
        // The lookup pushes a function while the id is referenced and something else once it has
        // been released; the type of that value is the answer. This also empties the Lua stack.
        toluafix_get_function_by_refid(L, id);
        const bool function = lua_isfunction(L, -1);
        lua_settop(L, 0);
        return function;
    }

    ASEvent* event(const char* type) { return player()->getAS3Engine().getEvent(String(type)); }

    // Returns a new object that nobody holds yet, so callers put it in a smart_ptr at once and
    // keep that for as long as they use the raw pointer.
    static ASFunction* native(NativeFunction function) { return new ASCppFunction(nullptr, function); }

    // The engine is given this object's address in SetUp, so it has to live until finalize() has
    // run; as a member it does.
    testsupport::SwfTestHost m_host;
    smart_ptr<Player> m_player;
};

}  // namespace

TEST_F(EventDispatcher, LuaListenersRunFirstAndEachListInDescendingPriority) {
    smart_ptr<Notified> target = new Notified(player(), nullptr, "t");
    // Two entries share priority 5 so that the trace also shows how ties are settled: l5a was
    // added before l5b and runs before it.
    const int priorities[] = {0, 5, 5, 10};
    const char* labels[] = {"l0", "l5a", "l5b", "l10"};
    for (int i = 0; i < 4; ++i)
        target->addEventListener(String("go"), handler(std::string("record('") + labels[i] + "')"), false,
                                 priorities[i]);
    smart_ptr<ASFunction> s0 = native(&scriptListener<0>);
    // The template number serves only as a label. 51 and 52 are the two listeners of priority 5,
    // added in that order.
    smart_ptr<ASFunction> s5a = native(&scriptListener<51>);
    smart_ptr<ASFunction> s5b = native(&scriptListener<52>);
    smart_ptr<ASFunction> s10 = native(&scriptListener<10>);
    target->addEventListener(String("go"), s0.get_ptr(), false, 0, false);
    target->addEventListener(String("go"), s5a.get_ptr(), false, 5, false);
    target->addEventListener(String("go"), s5b.get_ptr(), false, 5, false);
    target->addEventListener(String("go"), s10.get_ptr(), false, 10, false);

    target->dispatchEvent(event("go"));
    // Priorities are compared within one list, not across the two: l0 with priority 0 still runs
    // before s10 with priority 10, since the Lua list is finished first.
    EXPECT_EQ((std::vector<std::string>{"l10", "l5a", "l5b", "l0", "s10 1 t", "s51 1 t", "s52 1 t", "s0 1 t"}),
              g_trace);

    // Adding a script listener again keeps one entry, with the new priority.
    g_trace.clear();
    target->addEventListener(String("go"), s0.get_ptr(), false, 20, false);
    target->dispatchEvent(event("go"));
    EXPECT_EQ((std::vector<std::string>{"l10", "l5a", "l5b", "l0", "s0 1 t", "s10 1 t", "s51 1 t", "s52 1 t"}),
              g_trace);
}

// The caller drives capture: outermost ancestor first, then the target, which bubbles.
TEST_F(EventDispatcher, CaptureAndBubbleOverAThreeLevelTree) {
    smart_ptr<Notified> top = new Notified(player(), nullptr, "top");
    smart_ptr<Notified> middle = new Notified(player(), top.get_ptr(), "middle");
    smart_ptr<Notified> leaf = new Notified(player(), middle.get_ptr(), "leaf");
    // Every node gets a capture handler and an ordinary one. The leaf's capture handler must stay
    // silent, because the leaf is dispatched in the target phase; that is why no "capture ... leaf
    // leaf" line is expected.
    for (Notified* node : {top.get_ptr(), middle.get_ptr(), leaf.get_ptr()}) {
        node->addEventListener(String("mouseDown"), handler("record('capture ' .. e:describe())"), true, 0);
        node->addEventListener(String("mouseDown"), handler("record('lua ' .. e:describe())"), false, 0);
    }
    smart_ptr<ASFunction> script = native(&scriptListener<1>);
    top->addEventListener(String("mouseDown"), script.get_ptr(), false, 0, false);
    smart_ptr<ASFunction> captureScript = native(&scriptListener<2>);
    top->addEventListener(String("mouseDown"), captureScript.get_ptr(), true, 0, false);

    ASMouseEvent* mouse = player()->getAS3Engine().getMouseEvent(String("mouseDown"));
    // The target is set by hand because the first dispatch starts at top. Without it, top would
    // not be reporting leaf as the target during capture.
    mouse->setTarget(leaf.get_ptr());
    mouse->setPhase(ASEventPhase::CAPTURE);
    top->dispatchEvent(mouse);
    middle->dispatchEvent(mouse);
    mouse->setPhase(ASEventPhase::TARGET);
    // One call covers the rest of the path: phase 1 on leaf, then phase 2 on middle and top,
    // reached through their parents. Top's script listener runs after top's Lua one, as in a
    // single dispatch.
    leaf->dispatchEvent(mouse);

    EXPECT_EQ((std::vector<std::string>{
                  "capture mouseDown 0 top leaf",
                  "s2 0 top",
                  "capture mouseDown 0 middle leaf",
                  "lua mouseDown 1 leaf leaf",
                  "lua mouseDown 2 middle leaf",
                  "lua mouseDown 2 top leaf",
                  "s1 2 top",
              }),
              g_trace);
    // The current target belongs to a running dispatch and is cleared when it ends, while the
    // target stays on the event.
    EXPECT_EQ(nullptr, mouse->getCurrentTarget());

    // A plain Event does not bubble.
    g_trace.clear();
    leaf->dispatchEvent(event("mouseDown"));
    EXPECT_EQ((std::vector<std::string>{"lua mouseDown 1 leaf leaf"}), g_trace);
}

TEST_F(EventDispatcher, StopImmediatePropagationFromLuaEndsTheDispatch) {
    smart_ptr<Notified> parent = new Notified(player(), nullptr, "parent");
    smart_ptr<Notified> child = new Notified(player(), parent.get_ptr(), "child");
    // The stop comes from the highest priority, so it has three things to hold back: the next Lua
    // listener, the whole script list and the parent.
    child->addEventListener(String("click"), handler("record('first') e:stop()"), false, 2);
    child->addEventListener(String("click"), handler("record('second')"), false, 1);
    smart_ptr<ASFunction> script = native(&scriptListener<1>);
    child->addEventListener(String("click"), script.get_ptr(), false, 0, false);
    parent->addEventListener(String("click"), handler("record('parent')"), false, 0);

    // A mouse event is used because it bubbles. With a plain event the parent would be silent
    // anyway and its missing line would show nothing.
    child->dispatchEvent(player()->getAS3Engine().getMouseEvent(String("click")));
    EXPECT_EQ((std::vector<std::string>{"first"}), g_trace);
}

TEST_F(EventDispatcher, ChangesMadeDuringADispatchApplyAfterIt) {
    smart_ptr<Notified> target = new Notified(player(), nullptr, "t");
    // The listeners below are lambdas passed as plain function pointers, which cannot capture.
    // Statics can be named inside them without a capture; they are set anew on each run, and the
    // smart pointers keep the objects alive during the test.
    static Notified* s_target;
    static ASFunction* s_added;
    static ASFunction* s_removed;
    s_target = target.get_ptr();
    smart_ptr<ASFunction> added = native(&scriptListener<2>);
    smart_ptr<ASFunction> removed = native(&scriptListener<3>);
    s_added = added.get_ptr();
    s_removed = removed.get_ptr();
    // The first script listener adds one and removes another while the dispatch runs.
    smart_ptr<ASFunction> changer = native([](const FunctionCall&) {
        g_trace.push_back("changer");
        s_target->addEventListener(String("go"), s_added, false, 0, false);
        s_target->removeEventListener(String("go"), s_removed, false);
    });
    target->addEventListener(String("go"), changer.get_ptr(), false, 10, false);
    target->addEventListener(String("go"), removed.get_ptr(), false, 0, false);

    // A Lua listener that removes the next Lua listener and adds a new one: the running
    // walk goes over the list as it was.
    const int later = handler("record('lua later')");
    const int fresh = handler("record('lua fresh')");
    lua_pushinteger(L, later);
    lua_setglobal(L, "later");
    lua_pushinteger(L, fresh);
    lua_setglobal(L, "fresh");
    static int s_later;
    static int s_fresh;
    s_later = later;
    s_fresh = fresh;
    lua_register(L, "change", [](lua_State*) -> int {
        // The handler removed here is the one next in line, with priority 5 after this one's 10,
        // so it is still waiting when its entry goes.
        s_target->removeEventListener(String("go"), s_later, false);
        s_target->addEventListener(String("go"), s_fresh, false, 0);
        return 0;
    });
    target->addEventListener(String("go"), handler("record('lua changer') change()"), false, 10);
    target->addEventListener(String("go"), later, false, 5);

    target->dispatchEvent(event("go"));
    // Both lists behave alike: "lua later" and s3 still run although removed a moment before, and
    // "lua fresh" and s2 do not run although already added.
    EXPECT_EQ((std::vector<std::string>{"lua changer", "lua later", "changer", "s3 1 t"}), g_trace);
    EXPECT_FALSE(isReferenced(later));  // its last entry went, and the walk is over

    g_trace.clear();
    // Both changers run again in this round and add their listeners once more, but those additions
    // also wait, so "lua fresh" appears a single time.
    target->dispatchEvent(event("go"));
    EXPECT_EQ((std::vector<std::string>{"lua changer", "lua fresh", "changer", "s2 1 t"}), g_trace);
}

// Handler references are counted per listed entry.
TEST_F(EventDispatcher, ASurvivingEntryKeepsItsHandlerReference) {
    smart_ptr<Notified> a = new Notified(player(), nullptr, "a");
    smart_ptr<Notified> b = new Notified(player(), nullptr, "b");
    // One handler is listed twice, so its count is 2. Removing it once leaves 1: the function must
    // still be referenced, and the dispatch must run it exactly once.
    const int twice = handler("record('twice')");
    a->addEventListener(String("go"), twice, false, 0);
    a->addEventListener(String("go"), twice, false, 0);
    a->removeEventListener(String("go"), twice, false);
    EXPECT_TRUE(isReferenced(twice));
    a->dispatchEvent(event("go"));
    EXPECT_EQ((std::vector<std::string>{"twice"}), g_trace);

    // Naming a handler that only another dispatcher lists releases nothing.
    const int shared = handler("record('b')");
    b->addEventListener(String("go"), shared, false, 0);
    a->removeEventListener(String("go"), shared, false);
    EXPECT_TRUE(isReferenced(shared));
    g_trace.clear();
    b->dispatchEvent(event("go"));
    EXPECT_EQ((std::vector<std::string>{"b"}), g_trace);

    // A handler nobody lists is released as before.
    const int loose = handler("record('loose')");
    // The type has no listeners at all, yet the call still releases the handler. A caller that
    // passes an id for removal can count on it not being leaked.
    a->removeEventListener(String("nothing"), loose, false);
    EXPECT_FALSE(isReferenced(loose));

    // The last entry releases; so does the end of a dispatcher.
    a->removeEventListener(String("go"), twice, false);
    EXPECT_FALSE(isReferenced(twice));
    EXPECT_EQ(0, LuaHandlerCounts::count(twice));
    // The entry for shared was never removed by name, so its release must come from the end of b.
    // The test drops its own pointer and also clears the player's heap before looking.
    b = nullptr;
    player()->clearHeap();
    EXPECT_FALSE(isReferenced(shared));
}

TEST_F(EventDispatcher, TheObjectHearsOfFirstAndLastLuaListeners) {
    smart_ptr<Notified> target = new Notified(player(), nullptr, "t");
    // Empty bodies are enough, since nothing is dispatched here; only the notices count.
    const int first = handler("");
    const int second = handler("");
    target->addEventListener(String("enterFrame"), first, false, 0);
    target->addEventListener(String("enterFrame"), second, false, 0);
    target->removeEventListener(String("enterFrame"), first, false);
    target->removeEventListener(String("enterFrame"), first, false);  // not listed: no notice
    target->removeEventListener(String("enterFrame"), second, false);
    smart_ptr<ASFunction> script = native(&scriptListener<1>);
    target->addEventListener(String("enterFrame"), script.get_ptr(), false, 0, false);
    target->removeEventListener(String("enterFrame"), script.get_ptr(), false);  // never notifies
    // Four changes to the Lua list give four notices. Both additions report true. Removing first,
    // with second still listed, reports false, and removing second, which empties the list,
    // reports true. The value is therefore not simply "added" or "removed".
    EXPECT_EQ((std::vector<std::string>{"enterFrame=true", "enterFrame=true", "enterFrame=false", "enterFrame=true"}),
              target->notices);
    EXPECT_FALSE(target->hasEventListener(String("enterFrame")));
}

TEST_F(EventDispatcher, LuaOnlyDispatchesByType) {
    smart_ptr<Notified> target = new Notified(player(), nullptr, "t");
    target->addEventListener(String("tap"), handler("record(e:describe()) record(e:mouse())"), false, 0);
    // This listener has the same type as the Lua one and must leave no line, which shows that the
    // Lua-only dispatch passes over the script list.
    smart_ptr<ASFunction> script = native(&scriptListener<1>);
    target->addEventListener(String("tap"), script.get_ptr(), false, 0, false);
    target->addEventListener(String("shown"), handler("record(e:describe())"), false, 0);

    target->dispatchLuaMouseEvent("tap", Point(1.5f, 2), Point(30, 40), true);
    target->dispatchLuaEvent("shown");
    target->dispatchLuaEvent("unheard");
    // The mouse variant sets the target, hence "t t"; the plain variant leaves it empty, hence "t
    // none". The point values and the pressed button come through as "1.5,2 30,40 1", and a type
    // without listeners adds nothing.
    EXPECT_EQ((std::vector<std::string>{"tap 1 t t", "1.5,2 30,40 1 0", "shown 1 t none"}), g_trace);
}

TEST_F(EventDispatcher, ScriptNativesAndQueries) {
    smart_ptr<ASClass> cls = ASEventDispatcher::createClass(player());
    EXPECT_STREQ("EventDispatcher", cls->getName().c_str());
    smart_ptr<ASObject> made = cls->newOp(player());
    ASSERT_TRUE(made->is(AS_EVENT_DISPATCHER));
    ASValue method;
    ASSERT_TRUE(cls->findBuiltinMethod(String("addEventListener"), &method));

    auto* dispatcher = static_cast<ASEventDispatcher*>(made.get_ptr());
    ASEnvironment env(player(), 8);
    const ASValue self(made.get_ptr());
    auto call = [&](NativeFunction function, std::vector<ASValue> args) {
        const int size = env.getStackSize();
        // Arguments are pushed from last to first, so the first one ends on top and getTopIndex()
        // points at it. For ("go", listener, true) the order is true, listener, "go". The old
        // stack size is restored afterwards, so calls don't pile up.
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i) env.push(args[i]);
        ASValue result;
        function(FunctionCall(&result, made.get_ptr(), &self, &env, static_cast<int>(args.size()), env.getTopIndex()));
        env.setStackSize(size);
        return result;
    };
    smart_ptr<ASFunction> listener = native(&scriptListener<1>);
    const ASValue listenerValue(static_cast<ASObject*>(listener.get_ptr()));
    call(&ASEventDispatcher::addEventListener, {ASValue("go"), listenerValue, ASValue(true)});
    EXPECT_FALSE(call(&ASEventDispatcher::hasEventListener, {ASValue("go")}).toBool());  // capture is not counted
    EXPECT_TRUE(dispatcher->hasCaptureEventListener(String("go")));
    // Without the third argument the listener goes on the ordinary list, beside the capture entry
    // made above.
    call(&ASEventDispatcher::addEventListener, {ASValue("go"), listenerValue});
    EXPECT_TRUE(call(&ASEventDispatcher::hasEventListener, {ASValue("go")}).toBool());
    dispatcher->addEventListener(String("lua"), handler(""), false, 0);
    // The script-side query sees script listeners only, while the C++ method on the next line
    // counts Lua ones too.
    EXPECT_FALSE(call(&ASEventDispatcher::hasEventListener, {ASValue("lua")}).toBool());
    EXPECT_TRUE(dispatcher->hasEventListener(String("lua")));

    // A number and an object that is not an event are both refused with false, before a listener
    // is run.
    EXPECT_FALSE(call(&ASEventDispatcher::dispatchEvent, {ASValue(5)}).toBool());
    EXPECT_FALSE(call(&ASEventDispatcher::dispatchEvent, {self}).toBool());
    ASEvent* go = event("go");
    EXPECT_TRUE(call(&ASEventDispatcher::dispatchEvent, {ASValue(static_cast<ASObject*>(go))}).toBool());
    // One line, although the listener is registered twice: the capture entry does not run in the
    // target phase. The name reads "object" because this dispatcher is not a Character.
    EXPECT_EQ((std::vector<std::string>{"s1 1 object"}), g_trace);
    EXPECT_EQ(made.get_ptr(), go->getTarget());

    call(&ASEventDispatcher::removeEventListener, {ASValue("go"), listenerValue});
    EXPECT_FALSE(call(&ASEventDispatcher::hasEventListener, {ASValue("go")}).toBool());

    // An event with a live target keeps it on another dispatcher.
    smart_ptr<ASEventDispatcher> other = new ASEventDispatcher(player());
    other->dispatchEvent(go);
    EXPECT_EQ(made.get_ptr(), go->getTarget());
}

namespace {

int g_nativeCalls = 0;
// Adds the data value rather than 1, so the sum tells which registration ran: 1 for the first, 10
// for the second, 11 for both.
void countingCallback(ASEvent*, void* data) { g_nativeCalls += *static_cast<int*>(data); }

}  // namespace

TEST_F(EventDispatcher, BoundWeakAndNativeListeners) {
    smart_ptr<ASEventDispatcher> target = new ASEventDispatcher(player());
    // A bound method is stored as method plus owner; it runs with the owner as this.
    smart_ptr<ASObject> owner = new ASObject(player());
    static ASObject* s_seenThis;
    smart_ptr<ASFunction> body = native([](const FunctionCall& call) { s_seenThis = call.thisPtr; });
    smart_ptr<AS3Function> method = new AS3Function(nullptr, 0, player());
    // The override makes calls to the method run the C++ body, so the test needs no bytecode.
    method->setNativeOverride(ASValue(body.get_ptr()));
    smart_ptr<AS3FunctionBinding> bound = new AS3FunctionBinding(player(), method.get_ptr(), owner.get_ptr());
    target->addEventListener(String("go"), bound.get_ptr(), false, 0, true);
    // A weak plain function never runs and leaves at the next collection.
    smart_ptr<ASFunction> weakPlain = native(&scriptListener<7>);
    target->addEventListener(String("go"), weakPlain.get_ptr(), false, 0, true);
    target->dispatchEvent(event("go"));
    EXPECT_EQ(owner.get_ptr(), s_seenThis);
    EXPECT_TRUE(g_trace.empty());

    // One collection done by hand: everything is marked, target is marked alive again, and then
    // the waiting garbage is cleared. The marking has to come before thisAlive(), or it would undo
    // it.
    player()->setAsGarbage();
    target->thisAlive();
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    EXPECT_TRUE(target->hasEventListener(String("go")));  // the bound one: its owner lives
    target->removeEventListener(String("go"), bound.get_ptr(), false);
    // Also proves that the weak plain function has left, as its entry was never removed by name
    // and would still be counted here.
    EXPECT_FALSE(target->hasEventListener(String("go")));

    // Native listeners with one callback stand for one listener.
    int one = 1;
    int ten = 10;
    smart_ptr<ASFunction> first = new ASNativeEventListenerFunction(player(), &countingCallback, &one);
    smart_ptr<ASFunction> second = new ASNativeEventListenerFunction(player(), &countingCallback, &ten);
    target->addEventListener(String("tick"), first.get_ptr(), false, 0, false);
    target->addEventListener(String("tick"), second.get_ptr(), false, 0, false);
    target->dispatchEvent(event("tick"));
    // The second registration replaced the first, data included, so the sum is 10 and not 11.
    // Removing by first then removes the entry made with second.
    EXPECT_EQ(10, g_nativeCalls);
    target->removeEventListener(String("tick"), first.get_ptr(), false);
    EXPECT_FALSE(target->hasEventListener(String("tick")));
}

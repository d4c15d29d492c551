// The ActionScript 3 engine of a player: the packages it registers, the class manager's
// rules, the shared event objects with nested dispatch, events that programs make and
// dispatch, and the loader queue.

#include <gtest/gtest.h>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASEventDispatcher.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASLoader.h"
#include "swf/runtime/Root.h"
#include "swf/vm/AS3FunctionBinding.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASLoaderManager.h"
#include "swf/vm/ASPackage.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "tests/swf/vm/AS3ProgramFixture.h"
#include "tests/swf/vm/AbcTestSupport.h"
#include "tests/swf/vm/ShapeBlocks.h"

using namespace swf;

namespace {

// The tests share the fixture's player and reach its engine through the accessor. Those about the
// loader queue build a manager of their own, so they decide when it advances and when it goes
// away.
class AS3EngineTest : public swftest::AbcFixture {
protected:
    AS3Engine& engine() { return player()->getAS3Engine(); }
};

// What a listener saw of the event it was given.
struct Seen {
    // Copied into a string rather than kept as a pointer into the event, because a shared event
    // changes its type when it is handed out for another dispatch.
    std::string type;
    // Held without a reference, for comparing addresses while the test still keeps the dispatchers
    // alive.
    ASObject* target = nullptr;
    bool propagate = false;
    int phase = -1;
};
// A native listener is a plain function with nowhere to keep state of its own, so its records go
// here. They last beyond a single test, so a test has to clear them before it dispatches.
std::vector<Seen> g_seen;
// The object dispatchInner sends its event to. It is not owned: the test sets it before
// dispatching and resets it before its dispatcher goes away.
ASEventDispatcher* g_innerTarget = nullptr;

// Relies on argument 0 being an event object: the cast is unchecked, so this may be registered
// only as an event listener.
void recordEvent(const FunctionCall& call) {
    ASEvent* event = static_cast<ASEvent*>(call.arg(0).toObject());
    g_seen.push_back({event->getType().c_str(), event->getTarget(), event->getPropagate(), event->getPhase()});
}

// Dispatches the shared mouse event again, on another object, from inside a listener.
void dispatchInner(const FunctionCall& call) {
    // Records the outer event before the inner dispatch changes the shared object, which gives the
    // order outer, inner, outer in the list.
    recordEvent(call);
    // This is the very object the outer dispatch is still using. Asking for it again gives it the
    // type "inner", so the outer dispatch depends on its state being saved and put back.
    ASMouseEvent* inner = call.env->getPlayer()->getAS3Engine().getMouseEvent(String("inner"));
    g_innerTarget->dispatchEvent(inner);
}

// A loader whose completions are counted.
class CountingLoader : public ASLoader {
public:
    explicit CountingLoader(Player* player) : ASLoader(player) {}
    // Can queue a further request from inside its own completion, which happens while the manager
    // is still working through its queue. The base class gets its call in either case.
    void loadComplete(TextureHandle texture) override {
        ++completions;
        lastTexture = texture;
        if (queueAnother) {
            // Cleared before the request is queued, because that request completes on this same
            // loader. If the flag stayed set, each completion would queue another without end.
            queueAnother = false;
            // Made with new and never deleted here: process() hands the request to the manager,
            // which frees it.
            auto* request = new ASLoaderManager::Request();
            request->m_fileName = "again.ppm";
            request->m_loader = this;
            // A ready request fetches no picture, so its file name need not exist in the test's
            // host.
            request->m_ready = true;
            manager->process(request);
        }
        // The texture is passed on to the base class because this override releases nothing
        // itself, and the tests count the references still held afterwards.
        ASLoader::loadComplete(texture);
    }
    int completions = 0;
    TextureHandle lastTexture = nullptr;
    bool queueAnother = false;
    // Not owned, and must be set before queueAnother is, since the completion uses it without a
    // check.
    ASLoaderManager* manager = nullptr;
};

// Builds a request for process(), which takes it over. Pass ready as false to have a picture
// fetched, or as true to go straight to the completion with a null texture.
ASLoaderManager::Request* request(const char* name, ASLoader* loader, bool ready) {
    auto* made = new ASLoaderManager::Request();
    made->m_fileName = name;
    made->m_loader = loader;
    made->m_ready = ready;
    return made;
}

}  // namespace

TEST_F(AS3EngineTest, InitRegistersThePackagesAndTheirClasses) {
    const char* packages[] = {"",          "flash.events", "flash.display", "flash.text",    "flash.utils",
                              "flash.net", "flash.geom",   "flash.filters", "flash.media",   "flash.xml",
                              "tovek.extensions"};
    for (const char* name : packages) EXPECT_NE(nullptr, engine().findPackage(String(name), false)) << name;
    // With false as the last argument a lookup makes nothing, so asking for an unknown package
    // yields null and leaves the engine as it was.
    EXPECT_EQ(nullptr, engine().findPackage(String("flash.nothing"), false));

    ASClass* event = engine().findClass(String("flash.events"), String("Event"), false);
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(event, engine().findClass(String("flash.events"), String("MouseEvent"), false)->getSuperClass());
    EXPECT_TRUE(event->findBuiltinMethod(String("stopPropagation"), nullptr));
    // The method belongs to Event, but MouseEvent answers for it too, because a subclass takes
    // over the native methods of its super class when it is made.
    EXPECT_TRUE(engine().findClass(String("flash.events"), String("MouseEvent"), false)
                    ->findBuiltinMethod(String("stopPropagation"), nullptr));
    EXPECT_NE(nullptr, engine().findClass(String("flash.events"), String("EventDispatcher"), false));
    EXPECT_EQ(nullptr, engine().findClass(String("flash.events"), String("event"), false));  // exact names

    struct Row {
        const char* name;
        bool allocator;
        bool primitive;
    };
    // The two flags are independent: Object and Array can be created but are not primitive, while
    // Class and Function exist as classes that the engine cannot create by name.
    const Row rows[] = {{"Class", false, false},  {"Object", true, false}, {"Function", false, false},
                        {"String", true, true},   {"Number", true, true},  {"int", true, true},
                        {"uint", true, true},     {"Boolean", true, true}, {"Array", true, false}};
    for (const Row& row : rows) {
        ASClass* cls = engine().findClass(String(), String(row.name), false);
        ASSERT_NE(nullptr, cls) << row.name;
        EXPECT_EQ(row.allocator, cls->getAllocator() != nullptr) << row.name;
        EXPECT_EQ(row.primitive, cls->isPrimitive()) << row.name;
    }
    // createObject gives null both for a class that exists without an allocator and for a name
    // that is not registered, so a caller cannot tell the two apart from the result.
    EXPECT_EQ(nullptr, engine().createObject(String(), String("Class")));  // no allocator
    EXPECT_EQ(nullptr, engine().createObject(String("flash.events"), String("Nothing")));
    ASObject* plain = engine().createObject(String(), String("Object"));
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(engine().findClass(String(), String("Object"), false), plain->getClass());
    ASObject* list = engine().createObject(String(), String("Array"));
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->is(AS_ARRAY));
    EXPECT_STREQ("[package ]", engine().findPackage(String(), false)->toString());
    EXPECT_STREQ("[package flash.events]", engine().findPackage(String("flash.events"), false)->toString());
}

TEST_F(AS3EngineTest, SharedEventsAreResetAndHandedOutAgain) {
    ASMouseEvent* down = engine().getMouseEvent(String("mouseDown"));
    ASSERT_NE(nullptr, down);
    // The target, the phase and the stop flags are all moved off their starting values, so the
    // checks below can tell a reset event from one merely handed out again.
    down->setTarget(player()->getGlobal());
    down->setPhase(ASEventPhase::BUBBLING);
    down->stopImmediatePropagation();
    ASMouseEvent* click = engine().getMouseEvent(String("click"));
    // down and click are one object, so asking for the second event wiped what was set through the
    // first. A caller that keeps such a pointer sees it change with the next request.
    EXPECT_EQ(down, click);
    EXPECT_STREQ("click", click->getType().c_str());
    EXPECT_TRUE(click->getPropagate());
    EXPECT_FALSE(click->isStoppedImmediately());
    EXPECT_EQ(ASEventPhase::TARGET, click->getPhase());
    EXPECT_EQ(nullptr, click->getTarget());

    ASEvent* frame = engine().getEvent(String("enterFrame"));
    ASSERT_NE(nullptr, frame);
    EXPECT_NE(static_cast<ASEvent*>(click), frame);
    // A plain event starts without propagation, a mouse event with it.
    EXPECT_FALSE(frame->getPropagate());
    EXPECT_TRUE(frame->is(AS_EVENT));
    EXPECT_FALSE(frame->is(AS_MOUSE_EVENT));
    // Each class has its own, of its own kind; only the keyboard one bubbles.
    struct Shared {
        ASEvent* event;
        int typeId;
        bool bubbles;
    };
    const Shared shared[] = {{engine().getTimerEvent(String("timer")), AS_TIMER_EVENT, false},
                             {engine().getKeyboardEvent(String("keyDown")), AS_KEYBOARD_EVENT, true},
                             {engine().getNetStatusEvent(String("netStatus")), AS_NET_STATUS_EVENT, false}};
    for (const Shared& row : shared) {
        ASSERT_NE(nullptr, row.event) << row.typeId;
        EXPECT_TRUE(row.event->is(row.typeId));
        EXPECT_EQ(row.bubbles, row.event->getPropagate()) << row.typeId;
    }
    // Read after the net status event was requested: the type survives because each of these
    // classes has its own shared object.
    EXPECT_STREQ("keyDown", shared[1].event->getType().c_str());

    // The root's collection keeps them.
    smart_ptr<Root> root = new Root(player());
    // A weak pointer does not keep the event alive, so it would turn null if the collection freed
    // it.
    weak_ptr<ASEvent> kept(frame);
    root->beginCollection();
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    EXPECT_EQ(player()->getEpoch(), frame->getEpoch());
    EXPECT_EQ(player()->getEpoch(), click->getEpoch());
    EXPECT_NE(nullptr, kept.get_ptr());
}

TEST_F(AS3EngineTest, ANestedDispatchOfTheSharedEventLeavesTheOuterOneItsState) {
    g_seen.clear();
    smart_ptr<ASEventDispatcher> outer = new ASEventDispatcher(player());
    smart_ptr<ASEventDispatcher> inner = new ASEventDispatcher(player());
    g_innerTarget = inner.get_ptr();
    smart_ptr<ASFunction> first = new ASCppFunction(player(), &dispatchInner);
    smart_ptr<ASFunction> second = new ASCppFunction(player(), &recordEvent);
    // The priorities fix the order: dispatchInner, with 2, runs before recordEvent, with 1. The
    // second listener thus sees the event after the nested dispatch has come and gone.
    outer->addEventListener(String("outer"), first, false, 2, false);
    outer->addEventListener(String("outer"), second, false, 1, false);
    inner->addEventListener(String("inner"), second, false, 0, false);

    ASMouseEvent* event = engine().getMouseEvent(String("outer"));
    // A mouse event is handed out with propagation on, so turning it off makes the outer state
    // differ from the inner one. Otherwise the last record would look right even if nothing had
    // been restored.
    event->setPropagate(false);
    outer->dispatchEvent(event);
    ASSERT_EQ(3u, g_seen.size());
    EXPECT_EQ("outer", g_seen[0].type);
    EXPECT_EQ("inner", g_seen[1].type);
    EXPECT_EQ(inner.get_ptr(), g_seen[1].target);
    EXPECT_TRUE(g_seen[1].propagate);
    // The outer dispatch goes on with its own type, target and flags.
    EXPECT_EQ("outer", g_seen[2].type);
    EXPECT_EQ(outer.get_ptr(), g_seen[2].target);
    EXPECT_FALSE(g_seen[2].propagate);
    EXPECT_STREQ("outer", event->getType().c_str());
    // Every state saved for the nested dispatch has been taken back, so nothing piles up on the
    // shared object.
    EXPECT_EQ(0, event->getSavedStateCount());
    g_innerTarget = nullptr;
}

TEST_F(AS3EngineTest, TheLoaderQueueFetchesPicturesAndCompletesEveryRequestOnTheNextAdvance) {
    m_host.addTexture("pic.ppm", 4, 2);
    ASLoaderManager manager(player());
    smart_ptr<CountingLoader> picture = new CountingLoader(player());
    smart_ptr<CountingLoader> movie = new CountingLoader(player());
    manager.process(request("pic.ppm", picture.get_ptr(), false));
    manager.process(request("movie.swf", movie.get_ptr(), true));
    EXPECT_EQ(2, manager.getQueueSize());
    // Waiting requests do not make the manager busy; the queue size is what tells that work is
    // left.
    EXPECT_FALSE(manager.isBusy());
    EXPECT_EQ(0, picture->completions);  // not before the advance
    manager.advance();
    EXPECT_EQ(0, manager.getQueueSize());
    EXPECT_EQ(1, picture->completions);
    EXPECT_NE(nullptr, picture->lastTexture);  // a picture fetched its texture
    EXPECT_EQ(0, m_host.callerReferences(picture->lastTexture));  // and the loader gave it back
    EXPECT_EQ(1, movie->completions);
    EXPECT_EQ(nullptr, movie->lastTexture);  // a ready request fetched none

    // A request whose loader died is freed without a call; its texture goes back.
    smart_ptr<CountingLoader> gone = new CountingLoader(player());
    // The picture is fetched when the request is queued, before its loader goes away, so there is
    // a texture to give back although no completion will ever receive it.
    manager.process(request("pic.ppm", gone.get_ptr(), false));
    weak_ptr<CountingLoader> watch(gone.get_ptr());
    // Lets go of the references held by the player's heap. The test's own pointer is then the last
    // one, and clearing it destroys the loader.
    player()->clearHeap();
    gone = nullptr;
    // Shows that a queued request does not keep its loader alive. The test stops here otherwise,
    // as the advance below would then check the wrong case.
    ASSERT_EQ(nullptr, watch.get_ptr());
    manager.advance();
    EXPECT_EQ(0, manager.getQueueSize());
    EXPECT_EQ(0, m_host.cachedTextures());

    // Requests queued by a completion are completed in the same pass.
    picture->queueAnother = true;
    picture->manager = &manager;
    manager.process(request("pic.ppm", picture.get_ptr(), true));
    manager.advance();
    // One completion from the first part, one for the request just queued and one for the request
    // made inside it: 1 + 1 + 1 = 3, with a single advance.
    EXPECT_EQ(3, picture->completions);
    EXPECT_EQ(0, manager.getQueueSize());
}

TEST_F(AS3EngineTest, LoaderFileNamesStayInsideThePackageAndTheQueueFreesWhatItHolds) {
    m_host.addTexture("pic.ppm", 4, 2);
    smart_ptr<CountingLoader> loader = new CountingLoader(player());
    {
        // The inner block ends the manager's life before the last checks, which look at what its
        // destruction did.
        ASLoaderManager manager(player());
        manager.process(request("../../outside.ppm", loader.get_ptr(), false));
        EXPECT_TRUE(logged("outside the resource package"));
        // The refused name still leaves a request in the queue. Its loader is completed with a
        // null texture instead of waiting for a call that never comes.
        manager.advance();
        EXPECT_EQ(1, loader->completions);
        EXPECT_EQ(nullptr, loader->lastTexture);

        // Queued and never advanced: freed with the manager, without a call.
        manager.process(request("pic.ppm", loader.get_ptr(), false));
        // The texture is already cached here, before any advance, so the manager holds something
        // that it has to give back when it is destroyed.
        EXPECT_EQ(1, m_host.cachedTextures());
    }
    EXPECT_EQ(1, loader->completions);
    EXPECT_EQ(0, m_host.cachedTextures());
}

TEST_F(AS3EngineTest, ClassManagerRules) {
    // Packages: made on demand, then found again.
    ASPackage* made = engine().findPackage(String("game.ui"), true);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, engine().findPackage(String("game.ui"), false));
    engine().registerPackage(made);  // the same package again changes nothing
    EXPECT_EQ(made, engine().findPackage(String("game.ui"), false));

    // A second class of one name replaces the first, which loses the package's reference.
    smart_ptr<ASClass> first = new ASClass(player(), String("Button"), &ASObject::newOp, ASValue());
    smart_ptr<ASClass> second = new ASClass(player(), String("Button"), &ASObject::newOp, ASValue());
    made->registerClass(first);
    // Read after the registration, so the count includes the package's reference. Replacing the
    // class must lower it by exactly one.
    const int held = first->getRefCount();
    made->registerClass(second);
    EXPECT_EQ(second.get_ptr(), made->findClass(String("Button"), false));
    EXPECT_EQ(held - 1, first->getRefCount());
    EXPECT_EQ(nullptr, made->findClass(String("button"), false));

    // A class is found before a package function of the same name.
    made->registerFunction(String("Button"), ASValue(1));
    made->registerFunction(String("helper"), ASValue(2));
    ASValue found;
    EXPECT_TRUE(made->getMemberByName(StringI("Button"), &found));
    EXPECT_EQ(second.get_ptr(), found.toObject());
    EXPECT_TRUE(made->getMemberByName(StringI("helper"), &found));
    EXPECT_EQ(2.0, found.toNumber());
    EXPECT_TRUE(made->hasFunction(String("helper")));
    EXPECT_FALSE(made->getMemberByName(StringI("missing"), &found));

    // Global strings: unique ones are shared, the others always new.
    const int a = engine().registerGlobalString(String("a-name"), true);
    EXPECT_EQ(a, engine().registerGlobalString(String("a-name"), true));
    const int b = engine().registerGlobalString(String("a-name"), false);
    EXPECT_NE(a, b);
    // The second, unshared string of the same text does not displace the first: a shared request
    // still finds index a and not b.
    EXPECT_EQ(a, engine().registerGlobalString(String("a-name"), true));
    EXPECT_STREQ("a-name", engine().getGlobalString(b).c_str());
    // An index that names no string gives an empty text, so callers get something they can read.
    EXPECT_STREQ("", engine().getGlobalString(-1).c_str());

    // Native classes: initialising one only sets its flag; a subclass copies the super
    // class's native methods as they were.
    first->builtinMethod(String("one"), ASValue(1));
    first->builtinMethod(String("two"), ASValue(2));
    first->builtinMethod(String("three"), ASValue(3));
    smart_ptr<ASClass> sub = new ASClass(player(), first, String("Sub"), &ASObject::newOp, ASValue(), nullptr);
    // Added after the subclass was made, so the subclass keeps the three methods it copied and
    // never learns of this one. Native methods therefore have to be registered before a class is
    // derived.
    first->builtinMethod(String("later"), ASValue(4));
    EXPECT_EQ(3, sub->getBuiltinMethodCount());
    EXPECT_FALSE(sub->findBuiltinMethod(String("later"), nullptr));
    sub->initialize();
    EXPECT_TRUE(sub->isInitialized());
    EXPECT_EQ(0, sub->getChain().size());
    smart_ptr<ASClass> lone = new ASClass(player(), String("Lone"), nullptr, ASValue());
    EXPECT_EQ(nullptr, lone->getSuperClass());
    EXPECT_EQ(0, lone->getBuiltinMethodCount());
    // A subclass outlives its super class; the dead weak reference is let go.
    first = nullptr;
    made->registerClass(new ASClass(player(), String("Button"), nullptr, ASValue()));
    second = nullptr;
    // Drops the heap's references, the last to keep the super class. The subclass then reports
    // null instead of a dangling pointer.
    player()->clearHeap();
    EXPECT_EQ(nullptr, sub->getSuperClass());
}

TEST_F(AS3EngineTest, APlayerWithBlocksAndInstancesGoesAwayCleanly) {
    swftest::ShapeBlocks blocks;
    // A player apart from the fixture's own, so that it can be destroyed in the middle of the
    // test.
    smart_ptr<Player> other = new Player();
    smart_ptr<abc_def> first = new abc_def(other.get_ptr(), String("first"));
    ASSERT_TRUE(first->read(blocks.first.data(), int(blocks.first.size()), other.get_ptr()));
    smart_ptr<abc_def> second = new abc_def(other.get_ptr(), String("second"));
    ASSERT_TRUE(second->read(blocks.second.data(), int(blocks.second.size()), other.get_ptr()));
    ASClassManager& manager = other->getAS3Engine();
    // Instances must exist when the player goes, so that objects, classes and functions are all
    // torn down together.
    ASSERT_NE(nullptr, manager.createObject(String("game"), String("Square")));
    ASSERT_NE(nullptr, manager.createObject(String("game"), String("Widget")));
    other = nullptr;
    // The blocks outlive the player; their classes and functions are gone with it.
    EXPECT_EQ(nullptr, first->getPlayer());
    EXPECT_EQ(nullptr, first->getClassManager());
    // A block whose player is gone answers with null, as it has no class manager left to ask.
    EXPECT_EQ(nullptr, first->createObject(String("game"), String("Shape")));
    first = nullptr;
    second = nullptr;
}

TEST_F(AS3EngineTest, ABoundMethodRunsWithItsObject) {
    swftest::ShapeBlocks blocks;
    smart_ptr<abc_def> block = readBlock(blocks.first);
    ASSERT_NE(nullptr, block);
    AS3Function* method = block->getMethod(swftest::ShapeBlocks::kShapeArea);
    swftest::CallLog::reset();
    // The override runs in place of the method's bytecode and logs its this and its arguments,
    // which is all the test needs to see of the call.
    method->setNativeOverride(swftest::native(&swftest::recordingNative, player()));
    // A plain object is enough as the owner, because only its address is compared.
    smart_ptr<ASObject> owner = new ASObject(player());
    smart_ptr<AS3FunctionBinding> bound = new AS3FunctionBinding(player(), method, owner.get_ptr());
    EXPECT_TRUE(bound->is(AS_3_FUNCTION_BINDING) && bound->is(AS_FUNCTION));
    // A binding is a function but not an AS3 function, so code must not cast it to one on the
    // strength of AS_FUNCTION alone.
    EXPECT_FALSE(bound->is(AS_3_FUNCTION));
    ASValue call;
    EXPECT_TRUE(bound->getMemberByName(StringI("call"), &call));
    ASEnvironment env(player(), 8);
    // Arguments travel on the environment's stack: the call below is given their count, 1, and the
    // index of the first, which for a single argument is the top.
    env.push(ASValue("argument"));
    ASValue result;
    // A different this is passed on purpose: the log must show the owner, so the binding puts its
    // own object in place of the one the caller supplies.
    const ASValue otherThis(player()->getGlobal());
    (*bound)(FunctionCall(&result, player()->getGlobal(), &otherThis, &env, 1, env.getTopIndex()));
    EXPECT_EQ(owner.get_ptr(), swftest::CallLog::instance().thisObject);
    EXPECT_EQ((std::vector<std::string>{"argument"}), swftest::CallLog::instance().args);
    EXPECT_EQ("done", swftest::text(result));
    const std::string expected = std::string(method->toString()) + " (binding)";
    EXPECT_STREQ(expected.c_str(), bound->toString());
}

namespace {

typedef testsupport::AbcAssembler A;

class AS3EventProgram : public swftest::AS3ProgramFixture {
protected:
    void SetUp() override {
        // The base has to be set up first, since the registration below needs the player and its
        // engine.
        AS3ProgramFixture::SetUp();
        // game.adopt(parent, child): the child becomes the parent's.
        player()->getAS3Engine().findPackage(String("game"), true)->registerFunction(
            String("adopt"), ASValue(new ASCppFunction(player(), &adopt)));
    }

    static void adopt(const FunctionCall& call) {
        ASObject* parent = call.arg(0).toObject();
        ASObject* child = call.arg(1).toObject();
        // Both casts depend on these type checks. Null or an object of another kind is ignored
        // without a message, so a wrong call shows only as missing bubbling.
        if (parent && child && parent->is(AS_DISPLAY_OBJECT_CONTAINER) && child->is(AS_CHARACTER))
            static_cast<ASDisplayObjectContainer*>(parent)->addChild(static_cast<Character*>(child));
    }

    // A listener that traces the text, then, when asked, stops the event at once.
    int listener(swftest::AS3Program& program, const char* text, bool stop) {
        // The one parameter is the event, which the body finds in local 1, after this in local 0.
        const int method = program.method(1);
        A code;
        program.push(code, swftest::Literal::str(text));
        program.trace(code);
        if (stop) code.getLocal(1).op(A::kCallPropVoid, {program.name("stopImmediatePropagation"), 0});
        code.op(A::kReturnVoid);
        program.body(method, code);
        return method;
    }

    // Emits a call of addEventListener on the object in the given local. Only the type and the
    // function are passed, so the listeners share the default priority and run in the order they
    // were added.
    static void listen(swftest::AS3Program& program, A& code, int target, const char* type, int method) {
        code.getLocal(target);
        program.push(code, swftest::Literal::str(type));
        code.op(A::kNewFunction, {method}).op(A::kCallPropVoid, {program.name("addEventListener"), 2});
    }
};

}  // namespace

TEST_F(AS3EventProgram, StopImmediatePropagationEndsTheDispatchAndTheBubbling) {
    swftest::AS3Program program;
    const int sprite = program.packageName("flash.display", "Sprite");
    const int event = program.packageName("flash.events", "Event");
    const int mouseEvent = program.packageName("flash.events", "MouseEvent");
    const int adopt = program.packageName("game", "adopt");
    const int first = listener(program, "first", true);
    const int second = listener(program, "second", false);
    const int above = listener(program, "parent", false);
    const int plainFirst = listener(program, "click 1", false);
    const int plainSecond = listener(program, "click 2", false);
    const int plainAbove = listener(program, "click parent", false);

    A code;
    code.getLocal(0).op(A::kPushScope);
    // Local 1 becomes the parent and local 2 the child. findpropstrict supplies the object on
    // which constructprop looks up the class.
    code.op(A::kFindPropStrict, {sprite}).op(A::kConstructProp, {sprite, 0}).setLocal(1);
    code.op(A::kFindPropStrict, {sprite}).op(A::kConstructProp, {sprite, 0}).setLocal(2);
    // Has to come before the dispatches: without a parent the events would have nowhere to bubble
    // to, and the listeners on local 1 would stay silent.
    code.op(A::kFindPropStrict, {adopt}).getLocal(1).getLocal(2).op(A::kCallPropVoid, {adopt, 2});
    listen(program, code, 2, "ping", first);
    listen(program, code, 2, "ping", second);
    listen(program, code, 1, "ping", above);
    listen(program, code, 2, "click", plainFirst);
    listen(program, code, 2, "click", plainSecond);
    listen(program, code, 1, "click", plainAbove);
    // new Event("ping", true): it would bubble, but the first listener stops it.
    code.getLocal(2).op(A::kFindPropStrict, {event});
    program.push(code, swftest::Literal::str("ping"));
    code.op(A::kPushTrue).op(A::kConstructProp, {event, 2}).op(A::kCallPropVoid, {program.name("dispatchEvent"), 1});
    // new MouseEvent(MouseEvent.CLICK) reaches both listeners and bubbles by default.
    code.getLocal(2).op(A::kFindPropStrict, {mouseEvent});
    // Reads the event type from the class itself; its value has to match the "click" that the
    // listeners were added with, or none of them would run.
    code.op(A::kGetLex, {mouseEvent}).op(A::kGetProperty, {program.name("CLICK")});
    code.op(A::kConstructProp, {mouseEvent, 1}).op(A::kCallPropVoid, {program.name("dispatchEvent"), 1});
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    // The stopped "ping" leaves only its first text: neither the second listener on the same
    // object nor the parent's runs. The click, which nothing stops, reaches both listeners of the
    // child and then the parent.
    EXPECT_EQ((std::vector<std::string>{"first", "click 1", "click 2", "click parent"}), tracedTexts());
}

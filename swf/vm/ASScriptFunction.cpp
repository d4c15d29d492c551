/*
 * Runs ActionScript 2 functions on the stack machine of an environment. A call picks the
 * environment, pushes a frame of locals and, for a DefineFunction2 body, a block of registers,
 * executes the code range in the shared buffer, and then cuts the frames, registers and stack back
 * to their earlier sizes. Those sizes are recorded before anything is added, so nested calls in
 * one environment stack up and unwind in order. The script method "call" enters the same path
 * through a temporary environment of its own.
 */
#include "swf/vm/ASScriptFunction.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/Character.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ActionCodes.h"
#include "swf/vm/ActionRun.h"

namespace swf {

namespace {

// The arguments a call really has on its stack: a count from a movie may claim more.
int availableArguments(const FunctionCall& call) {
    // Arguments lie downwards on the stack from firstArg to index 0, so firstArg + 1 of them can
    // exist. With nargs 5 and firstArg 2 only 3 are used. The result is also 0 without an
    // environment, which callers rely on.
    if (call.nargs <= 0 || !call.env) return 0;
    const int onStack = call.firstArg + 1;
    if (onStack <= 0) return 0;
    return call.nargs < onStack ? call.nargs : onStack;
}

// Argument i as a plain value: a bound property is read out here, before the value goes
// into a frame slot or register whose array its getter's script may move.
ASValue argumentAt(const FunctionCall& call, int index) {
    ASValue value(call.arg(index));
    return value;
}

ASObject* rootMovieOf(Player* player) {
    Root* root = player ? player->getRoot() : nullptr;
    return root ? root->getRootMovie() : nullptr;
}

// The depth the super walk gives up at: the field is 8 bits, and a prototype chain made
// by a script may be a cycle.
constexpr int kMaxSuperDepth = 127;

}  // namespace

ASScriptFunction::ASScriptFunction(Player* player, const ActionBuffer* body, int startPc,
                                   const array<WithStackEntry>& withStack)
    : ASFunction(player), m_withStack(withStack), m_start(startPc) {
    if (body) m_buffer = *body;
    setInstance(this);
}

ASScriptFunction::~ASScriptFunction() = default;

bool ASScriptFunction::is(int typeId) const { return typeId == AS_S_FUNCTION || ASFunction::is(typeId); }

bool ASScriptFunction::getMemberByName(const StringI& name, ASValue* result) {
    if (get_builtin(BUILTIN_SCRIPT_FUNCTION_METHOD, name, result)) return true;
    return ASObject::getMemberByName(name, result);
}

Character* ASScriptFunction::getTarget() const { return m_target.get_ptr(); }

void ASScriptFunction::setTarget(Character* target) { m_target = target; }

void ASScriptFunction::addParameter(int registerNumber, const String& name) {
    arg_spec parameter;
    parameter.m_register = registerNumber;
    parameter.m_name = name;
    m_parameters.push_back(parameter);
}

void ASScriptFunction::clearRefs(int epoch) {
    ASFunction::clearRefs(epoch);
    for (WithStackEntry& entry : m_withStack) {
        ASObject* object = entry.m_object.get_ptr();
        // Objects last marked before the given epoch are let go, but the with-stack entry itself
        // stays, so the stack keeps its depth.
        if (object && object->getEpoch() < epoch) entry.m_object = nullptr;
    }
}

void ASScriptFunction::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    if (ASObject* prototype = m_prototype.get_ptr()) prototype->thisAlive();
    for (const WithStackEntry& entry : m_withStack) {
        if (ASObject* object = entry.m_object.get_ptr()) object->thisAlive();
    }
    endMark();
}

// Prefers the defining clip's environment, then that of the this object, then the caller's. The
// result is null when none of them exists, and the call then does nothing.
ASEnvironment* ASScriptFunction::chooseEnvironment(const FunctionCall& call) const {
    ASEnvironment* env = call.env;
    if (call.thisPtr) {
        if (ASEnvironment* own = call.thisPtr->getEnvironment()) env = own;
    }
    // A function runs in the environment of the clip that defined it while that clip is
    // on a display list, in the caller's once it was taken off.
    Character* target = m_target.get_ptr();
    if (!target || !target->is(AS_CHARACTER)) return env;
    // Depth 0 alone does not mean taken off: a character with no parent and the id -1 still counts
    // as in place.
    const bool takenOff = target->getDepth() == 0 && (target->getParent() || target->getId() != -1);
    if (takenOff) return env;
    ASEnvironment* own = target->getEnvironment();
    return own ? own : env;
}

// Needs a this object. The first call climbs the prototype chain while each level's own member of
// the called name is this very function, and stops at the first level where it is not. If the
// first prototype holds the function and the second does not, the depth is 1 and the second is
// super. Later calls skip that many levels without comparing.
ASValue ASScriptFunction::findSuper(const FunctionCall& call) {
    ASValue result;
    ASObject* prototype = call.thisPtr->get_proto();
    if (m_superDepth < 0) {
        const StringI name(call.name);
        int depth = 0;
        while (prototype) {
            result.setObject(prototype);
            const ASValue* member = prototype->findOwnMember(name);
            if (!member || member->toObject() != this || depth == kMaxSuperDepth) break;
            prototype = prototype->get_proto();
            ++depth;
        }
        m_superDepth = static_cast<int8_t>(depth);
        return result;
    }
    for (int i = 0; i < m_superDepth && prototype; ++i) prototype = prototype->get_proto();
    result.setObject(prototype);
    return result;
}

void ASScriptFunction::setUpFunction2(const FunctionCall& call, ASEnvironment* env, const ASValue& thisValue,
                                      int argc) {
    array<ASValue>& registers = env->getLocalRegisters();
    // Register 0 is the last entry and higher numbers lie below it. With 10 entries before the
    // call and a count of 3, the array has 14 entries, top is 13, register 1 is entry 12 and
    // register 3 is entry 10.
    const int top = registers.size() - 1;
    // Register r of this call is the entry at top - r; r runs from 0 to the count.
    auto set = [&](int number, const ASValue& value) {
        // Register numbers come from the movie, so a number outside the call's own block is
        // dropped rather than written into a caller's registers.
        if (number >= 1 && number <= m_registerCount) registers[top - number] = value;
    };

    // Declared parameters without an argument are left unset; surplus arguments can be reached
    // only through the arguments array.
    const int declared = m_parameters.size() < argc ? m_parameters.size() : argc;
    for (int i = 0; i < declared; ++i) {
        const arg_spec& parameter = m_parameters[i];
        if (parameter.m_register != 0)
            set(parameter.m_register, argumentAt(call, i));
        else
            env->addLocal(parameter.m_name, argumentAt(call, i));
    }

    const uint16_t flags = m_function2Flags;
    // Preloaded values take consecutive registers in the fixed order this, arguments, super, root,
    // parent, global, and a value whose flag is clear uses no number. With only this and root
    // flagged, this goes to register 1 and root to register 2. They are written after the
    // parameters, so they win a shared register.
    int next = 1;
    if (flags & FUNCTION2_PRELOAD_THIS) set(next++, thisValue);
    if (!(flags & FUNCTION2_SUPPRESS_THIS)) env->addLocal(String("this"), thisValue);

    smart_ptr<ASArray> arguments;
    if (!(flags & FUNCTION2_SUPPRESS_ARGUMENTS) || (flags & FUNCTION2_PRELOAD_ARGUMENTS)) {
        arguments = createArray(env->getPlayer());
        for (int i = 0; arguments && i < argc; ++i) arguments->push(argumentAt(call, i));
    }
    const ASValue argumentsValue(arguments.get_ptr());
    if (flags & FUNCTION2_PRELOAD_ARGUMENTS) set(next++, argumentsValue);
    if (!(flags & FUNCTION2_SUPPRESS_ARGUMENTS)) env->addLocal(String("arguments"), argumentsValue);

    if (flags & FUNCTION2_PRELOAD_SUPER) {
        if (call.thisPtr) set(next, findSuper(call));
        // The number is used up even without a this object, so that root, parent and global stay
        // in the registers the body expects.
        ++next;
    }
    if (!(flags & FUNCTION2_SUPPRESS_SUPER) && call.thisPtr)
        env->addLocal(String("super"), ASValue(call.thisPtr->get_proto()));
    if (flags & FUNCTION2_PRELOAD_ROOT) set(next++, ASValue(rootMovieOf(env->getPlayer())));
    if (flags & FUNCTION2_PRELOAD_PARENT) {
        ASValue parent = env->getVariable(String("_parent"), array<WithStackEntry>());
        settleValue(parent);
        set(next++, parent);
    }
    if (flags & FUNCTION2_PRELOAD_GLOBAL) set(next, ASValue(getGlobal()));
}

void ASScriptFunction::operator()(const FunctionCall& call) {
    // The body may drop the last outside reference to the function, its clip or the this object,
    // so all three are held until the call ends.
    smart_ptr<ASScriptFunction> self(this);
    smart_ptr<Character> target(m_target.get_ptr());
    smart_ptr<ASObject> thisObject(call.thisPtr);

    ASEnvironment* env = chooseEnvironment(call);
    if (!env) return;

    ASValue thisValue;
    if (call.thisPtr) {
        ASObject* redirect = call.thisPtr->getInstance();
        thisValue.setObject(redirect ? redirect : call.thisPtr);
    } else if (call.env) {
        thisValue.setObject(call.env->get_target());
    }

    const int argc = availableArguments(call);
    array<ASEnvironment::FrameSlot>& frames = env->getLocalFrames();
    // Taken before the first local is added, so the resize at the end removes everything this call
    // put into the frame.
    const int frameCount = frames.size();
    env->addLocal(String(), ASValue());

    array<ASValue>& registers = env->getLocalRegisters();
    const int registerBase = registers.size();
    if (m_isFunction2) {
        registers.resize(registerBase + m_registerCount + 1);
        setUpFunction2(call, env, thisValue, argc);
    } else {
        const int declared = m_parameters.size() < argc ? m_parameters.size() : argc;
        for (int i = 0; i < declared; ++i) env->addLocal(m_parameters[i].m_name, argumentAt(call, i));
        env->setLocal(String("this"), thisValue);
        if (call.thisPtr) env->addLocal(String("super"), ASValue(call.thisPtr->get_proto()));
    }

    // Values the body leaves on the stack, or takes from below its start, must not shift the
    // caller's stack, so its size is restored.
    const int stackSize = env->getStackSize();
    m_buffer.execute(env, m_start, m_length, call.result, m_withStack, m_isFunction2, m_registerCount);
    if (env->getStackSize() != stackSize) env->setStackSize(stackSize);
    frames.resize(frameCount);
    if (m_isFunction2) registers.resize(registerBase);
}

void ASScriptFunctionCall(const FunctionCall& call) {
    if (call.nargs < 1 || !call.thisPtr) return;
    ASObject* function = call.thisPtr->getInstance();
    if (!function || !function->is(AS_S_FUNCTION)) return;
    smart_ptr<ASObject> hold(function);

    const int argc = availableArguments(call);
    // Passing this test also proves that call.env is set, because the count is 0 without it; the
    // next line depends on that.
    if (argc < 1) return;
    ASEnvironment env(call.env->getPlayer(), 1000);
    // Pushed from last to first so that the first real argument ends on top. For f.call(o, a, b)
    // the count is 3: b is pushed, then a, and the function gets 2 arguments starting at the top
    // index.
    for (int i = argc - 1; i >= 1; --i) env.push(argumentAt(call, i));
    const ASValue& first = call.arg(0);
    const ASValue innerThis(first.isObject() ? first.toObject() : nullptr);
    const ASValue result =
        call_method(ASValue(function), &env, innerThis, argc - 1, env.getTopIndex(), "call");
    if (call.result) *call.result = result;
}

void registerScriptFunctionMethods() {
    static bool s_registered = false;
    if (s_registered) return;
    s_registered = true;
    static const StandardMethod kMethods[] = {{"call", &ASScriptFunctionCall}};
    addStandardMethods(BUILTIN_SCRIPT_FUNCTION_METHOD, kMethods, 1);
}

}  // namespace swf

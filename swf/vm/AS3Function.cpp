/*
 * Represents one bytecode method, from parsing to running. read takes the signature and readBody
 * the limits, code, exception records and traits; a call then builds an AS3Frame from those limits
 * and passes it to execute. The remaining methods look up names, match exceptions and move call
 * operands for the interpreter. Names, types and constants come from the block, which may be gone,
 * so its users test getBlock() first and give up without it.
 */
#include "swf/vm/AS3Function.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/ChainDepth.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/vm/AS3Frame.h"
#include "swf/vm/AS3FunctionBinding.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASClassManager.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/AbcCursor.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ExceptInfo.h"
#include "swf/vm/ObjectInfo.h"

namespace swf {

AS3Function::AS3Function(abc_def* block, int methodIndex, Player* player)
    : ASFunction(player, WithoutPrototype()), m_block(block), m_methodIndex(methodIndex) {}

AS3Function::~AS3Function() = default;

abc_def* AS3Function::getBlock() const { return m_block.get_ptr(); }

bool AS3Function::is(int typeId) const { return typeId == AS_3_FUNCTION || ASFunction::is(typeId); }

// The built-in table is asked first, so its call method wins over a member of the same name.
bool AS3Function::getMemberByName(const StringI& name, ASValue* result) {
    if (get_builtin(BUILTIN_AS3_FUNCTION_METHOD, name, result)) return true;
    return ASObject::getMemberByName(name, result);
}

void AS3Function::operator()(const FunctionCall& call) {
    // A native override replaces the body completely: no frame is built and execute is not
    // reached. It is held during the call in case the call replaces m_nativeOverride.
    if (ASFunction* native = m_nativeOverride.toFunction()) {
        smart_ptr<ASFunction> hold(native);
        (*native)(call);
        return;
    }
    // The running code may drop the last outside reference to this method. Declared before the
    // frame, hold is destroyed after it, so the method outlives its registers and stacks.
    smart_ptr<AS3Function> hold(this);
    AS3Frame frame(*this, call);
    execute(frame.m_registers, frame.m_operandStack, frame.m_scopeStack, call.result, call.env);
}

bool AS3Function::read(AbcCursor& cursor) {
    abc_def* block = getBlock();
    if (!block) {
        cursor.fail("a method without its block");
        return false;
    }
    const int multinames = block->getMultinameCount();
    const int strings = block->getStringCount();
    // The first argument of readCount is the fewest bytes one entry can take, so a count the
    // remaining data cannot hold fails before the loop. The reads follow the order of the data and
    // cannot be swapped.
    const int parameters = cursor.readCount(1, "a parameter count past the end");
    m_returnType = cursor.readIndex(multinames, true, "a return type past the multiname pool");
    for (int i = 0; i < parameters && !cursor.failed(); ++i)
        m_paramTypes.push_back(cursor.readIndex(multinames, true, "a parameter type past the multiname pool"));
    m_name = cursor.readIndex(strings, true, "a method name past the string pool");
    m_flags = static_cast<uint8_t>(cursor.readU8());
    if (m_flags & HAS_OPTIONAL) {
        const int options = cursor.readCount(2, "an option count past the end");
        // AS3Frame subtracts the option count from the parameter count to find the first optional
        // one; 3 options for 2 parameters would give -1.
        if (options > parameters) cursor.fail("more optional values than parameters");
        for (int i = 0; i < options && !cursor.failed(); ++i) {
            option_detail option;
            option.m_index = cursor.readU30();
            option.m_kind = static_cast<uint8_t>(cursor.readU8());
            // Checked at load because AS3Frame hands the kind and index to getConstant without a
            // check of its own.
            block->checkConstant(cursor, option.m_kind, option.m_index);
            m_options.push_back(option);
        }
    }
    if (m_flags & HAS_PARAM_NAMES) {
        for (int i = 0; i < parameters && !cursor.failed(); ++i)
            m_paramNames.push_back(cursor.readIndex(strings, true, "a parameter name past the string pool"));
    }
    return !cursor.failed();
}

bool AS3Function::readBody(AbcCursor& cursor) {
    abc_def* block = getBlock();
    if (!block) {
        cursor.fail("a method body without its block");
        return false;
    }
    if (m_hasBody) {
        cursor.fail("a second body for one method");
        return false;
    }
    // Set before parsing, so a body that fails halfway still counts as the method's one body.
    m_hasBody = true;
    m_maxStack = cursor.readU30();
    m_localCount = cursor.readU30();
    m_initScopeDepth = cursor.readU30();
    m_maxScopeDepth = cursor.readU30();
    // These numbers size the frame of each call, so they are capped here, at load.
    cursor.checkAtMost(m_maxStack, abc_def::kMaxFrameSize, "an operand stack too large");
    cursor.checkAtMost(m_localCount, abc_def::kMaxFrameSize, "a register file too large");
    cursor.checkAtMost(m_initScopeDepth, abc_def::kMaxFrameSize, "a scope depth too large");
    cursor.checkAtMost(m_maxScopeDepth, abc_def::kMaxFrameSize, "a scope stack too large");

    const int codeLength = cursor.readCount(1, "a code length past the end");
    // Stops before m_code is sized from a count that failed.
    if (cursor.failed()) return false;
    m_code.resize(codeLength);
    cursor.readBytes(m_code.data(), codeLength);

    // An exception record takes five integers, a trait at least two bytes.
    const int exceptions = cursor.readCount(5, "an exception count past the end");
    for (int i = 0; i < exceptions && !cursor.failed(); ++i) {
        smart_ptr<except_info> record = new except_info();
        if (record->read(cursor, *block, codeLength)) m_exceptions.push_back(record);
    }
    const int traits = cursor.readCount(2, "a trait count past the end");
    for (int i = 0; i < traits && !cursor.failed(); ++i) {
        smart_ptr<traits_info> trait = new traits_info();
        if (trait->read(cursor, *block)) m_traits.push_back(trait);
    }
    return !cursor.failed();
}

// Returns where the member was found, not its value: the value's own object, or else the first
// class on its class chain that has it. The step limit ends the walk even if the chain loops.
ASObject* AS3Function::getPropertyOwner(ASValue& value, int globalIndex, const String& name) {
    ASValue found;
    if (value.getMemberAt(globalIndex, name, &found)) return value.toObject();
    ASObject* object = value.toObject();
    ASClass* cls = object ? object->getClass() : nullptr;
    int steps = 0;
    for (; cls && steps < ChainDepthGuard::kMaxDepth; cls = cls->getSuperClass(), ++steps) {
        if (cls->getMemberAt(globalIndex, name, &found)) return cls;
    }
    return nullptr;
}

namespace {

// A script global's class slot holds the class registered when the block was read, before
// the script's initialiser makes it; a class found through the slot is initialised first,
// as the package's lookup initialises it.
ASObject* initialiseClassSlot(ASObject* owner, int globalIndex) {
    // Each path returns the owner unchanged; initialising the class is only a side effect. Owners
    // other than script globals are passed straight through.
    ObjectInfo* info = owner->getObjectInfo();
    if (!info || info->getType() != ObjectInfo::SCRIPT) return owner;
    ASValue value;
    if (!owner->getSlot(info->getSlotIndex(globalIndex), &value)) return owner;
    ASObject* found = value.toObject();
    if (found && found->is(AS_CLASS) && !static_cast<ASClass*>(found)->isInitialized()) {
        smart_ptr<ASObject> hold(found);
        static_cast<ASClass*>(found)->initialize();
    }
    return owner;
}

}  // namespace

ASObject* AS3Function::findPropStrict(ScopeStack& scopes, int multinameIndex, const String& name) {
    abc_def* block = getBlock();
    if (!block) return nullptr;
    const int global = block->getGlobalNameIndex(multinameIndex);
    // From the innermost scope outwards, so a nearer name hides one further out.
    for (int i = scopes.size() - 1; i >= 0; --i) {
        ASValue scope(scopes[i].get_ptr());
        if (ASObject* owner = getPropertyOwner(scope, global, name)) return initialiseClassSlot(owner, global);
    }
    // Methods capture no scope: the script's globals come after the scope stack, the
    // method's own record first.
    const int script = block->getScriptOf(m_methodIndex);
    if (ASObject* own = block->getScriptGlobal(script, true)) {
        ASValue scope(own);
        if (ASObject* owner = getPropertyOwner(scope, global, name)) return initialiseClassSlot(owner, global);
    }
    if (ASObject* holder = block->findScriptGlobalHolding(global, script)) return initialiseClassSlot(holder, global);
    ASClassManager* manager = block->getClassManager();
    ASPackage* package = manager ? manager->findPackage(block->getMultiNamespace(multinameIndex), false) : nullptr;
    if (!package) return nullptr;
    // A class is tried before a function of the same name and is returned itself; for a function
    // the package holding it is returned.
    if (ASClass* cls = package->findClass(name, true)) return cls;
    return package->hasFunction(name) ? package : nullptr;
}

void AS3Function::getProperty(ASValue& value, int globalIndex, const String& name, ASValue* result, bool bind) {
    if (!result) return;
    if (!value.getMemberAt(globalIndex, name, result)) result->setUndefined();
    if (result->isProperty()) {
        // The accessor's result goes into a separate value, since *result still holds the property
        // being read.
        ASValue got;
        result->getProperty(value, &got);
        *result = got;
    }
    // callProperty passes false because it gives call_method the receiver itself. With true, a
    // bytecode method is wrapped together with its receiver, so it can be called later without
    // losing it.
    if (!bind) return;
    ASObject* found = result->toObject();
    if (!found || !found->is(AS_3_FUNCTION)) return;
    result->setObject(new AS3FunctionBinding(getPlayer(), static_cast<AS3Function*>(found), value.toObject()));
}

// Tries the object's class chain first, then the value's own tests against the class and its
// constructor, and last the top-level Function, Object and Class, which match by the kind of
// value. A null class matches nothing, so a handler whose type is not found is passed over.
bool AS3Function::isInstanceOf(ASValue& value, ASClass* cls) {
    if (!cls) return false;
    ASObject* object = value.toObject();
    ASClass* objectClass = object ? object->getClass() : nullptr;
    if (objectClass && objectClass->isInstanceOf(cls)) return true;
    if (value.isInstanceOf(cls) || value.isInstanceOf(cls->getConstructor())) return true;

    abc_def* block = getBlock();
    ASClassManager* manager = block ? block->getClassManager() : nullptr;
    if (!manager) return false;
    static const String s_top;
    if (value.isFunction() && cls == manager->findClass(s_top, String("Function"), true)) return true;
    if (value.isObject() && cls == manager->findClass(s_top, String("Object"), true)) return true;
    return object && object->is(AS_CLASS) && cls == manager->findClass(s_top, String("Class"), true);
}

except_info* AS3Function::getExceptionHandlerInfo(ASValue& exception, int position) {
    abc_def* block = getBlock();
    ASClassManager* manager = block ? block->getClassManager() : nullptr;
    if (!manager) return nullptr;
    // The first record that fits wins, so table order decides between overlapping ranges. Both
    // ends count: a record from 10 to 20 covers positions 10 and 20 but not 21. Type 0 is matched
    // as Object.
    for (const smart_ptr<except_info>& record : m_exceptions) {
        ASClass* handler = record->m_type == 0
                               ? manager->findClass(String(), String("Object"), true)
                               : manager->findClass(block->getMultiNamespace(record->m_type),
                                                    block->getMultinameName(record->m_type), true);
        if (position < record->m_from || position > record->m_to) continue;
        if (isInstanceOf(exception, handler)) return record.get_ptr();
    }
    return nullptr;
}

// On a match the exception is pushed for the handler and the target position returned. Otherwise
// it is left pending in env, if there is one, and -1 tells the caller to stop.
int AS3Function::getExceptionTarget(ASValue& exception, int position, OperandStack& stack, ASEnvironment* env) {
    if (except_info* record = getExceptionHandlerInfo(exception, position)) {
        stack.push_back(exception);
        return record->m_target;
    }
    if (env) env->getPendingValue() = exception;
    return -1;
}

void AS3Function::prepareCall(ASValue& callee, ASEnvironment& env, array<ASValue>& stack, int argc) {
    if (argc < 0) argc = 0;
    // Operands the stack does not hold read as undefined.
    const int base = stack.size() - argc - 1;
    static const ASValue s_undefined;
    const ASValue& receiver = base >= 0 ? stack[base] : s_undefined;
    env.push(receiver);
    for (int i = argc - 1; i >= 0; --i) {
        const int at = base + 1 + i;
        env.push(at >= 0 ? stack[at] : s_undefined);
    }
    // Copied before the resize, because receiver may refer to an element the resize removes.
    callee = receiver;
    stack.resize(base > 0 ? base : 0);
}

void as3FunctionCall(const FunctionCall& call) {
    if (call.nargs <= 0) return;
    ASObject* self = call.thisPtr;
    if (!self || !self->is(AS_FUNCTION)) return;
    ASEnvironment env(self->getPlayer(), call.nargs - 1);
    // Argument 0 is the this value, so the rest move down by one: f.call(o, 1, 2) pushes 2, then
    // 1, and calls f with two arguments. A first argument that is not an object gives a null this.
    for (int i = call.nargs - 1; i >= 1; --i) env.push(call.arg(i));
    const ASValue& first = call.arg(0);
    const ASValue thisValue = first.isObject() ? first : ASValue(nullptr);
    *call.result = call_method(ASValue(self), &env, thisValue, call.nargs - 1, env.getTopIndex(), "call");
}

// The static flag makes later calls do nothing. The count passed to addStandardMethods must grow
// with kMethods.
void registerAS3FunctionMethods() {
    static bool s_registered = false;
    if (s_registered) return;
    s_registered = true;
    static const StandardMethod kMethods[] = {{"call", &as3FunctionCall}};
    addStandardMethods(BUILTIN_AS3_FUNCTION_METHOD, kMethods, 1);
}

}  // namespace swf

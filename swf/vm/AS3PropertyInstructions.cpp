// Name lookup, property access, slots and the instructions that make objects. A
// multiname of kind MultinameL takes its name from the operand stack: a string key names
// the member, any other key goes through the object's key operations.

#include "swf/core/ASObject.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/AS3FunctionBinding.h"
#include "swf/vm/AS3Interpreter.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASClassManager.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ScriptScope.h"

namespace swf {

namespace {

// The slots of an activation made by newactivation.
constexpr int kActivationSlots = 32;

}  // namespace

// Without lex the owner itself is pushed, null when nothing answers to the name. With lex the
// owner stays off the stack and its member is pushed instead, a method coming back bound to that
// owner.
bool AS3Interpreter::findProperty(bool lex) {
    int name = 0;
    if (!readU30(name)) return false;
    const String& text = nameOf(name);
    ASValue owner(m_method.findPropStrict(m_scopes, name, text));
    if (!lex) return push(owner);
    ASValue value;
    m_method.getProperty(owner, globalOf(name), text, &value, true);
    return push(value);
}

bool AS3Interpreter::getProperty() {
    int name = 0;
    if (!readU30(name)) return false;
    ASValue value;
    if (!isRuntimeName(name)) {
        if (!need(1)) return false;
        // The receiver stays on the stack during the read and is replaced afterwards, so the depth
        // does not change.
        m_method.getProperty(top(), globalOf(name), nameOf(name), &value, true);
        top() = value;
        return true;
    }
    // The key lies on top of the receiver. Only the key is popped, and the result overwrites the
    // receiver: object, "x" becomes the value of x. A receiver without an object, or an undefined
    // key, gives undefined.
    if (!need(2)) return false;
    const ASValue key = top();
    pop();
    ASObject* object = top().toObject();
    if (object && !key.isUndefined()) {
        if (key.isString()) {
            const String& member = key.toString();
            m_method.getProperty(top(), object->getMemberIndex(member), member, &value, true);
        } else {
            smart_ptr<ASObject> hold(object);
            object->getMemberByKey(key, &value);
        }
    }
    top() = value;
    return true;
}

bool AS3Interpreter::setProperty() {
    int name = 0;
    if (!readU30(name)) return false;
    const bool runtime = isRuntimeName(name);
    if (!need(runtime ? 3 : 2)) return false;
    // The operands come off in reverse order of pushing: value, runtime key if there is one,
    // receiver. They are copied because each pop shrinks the stack, which would leave a reference
    // pointing at a removed entry.
    const ASValue value = top();
    pop();
    ASValue key;
    if (runtime) {
        key = top();
        pop();
    }
    const ASValue receiver = top();
    pop();
    ASObject* object = receiver.toObject();
    // Nothing is stored when the receiver has no object, but its operands are already consumed and
    // the method goes on.
    if (!object) return true;

    if (!runtime) {
        object->setMemberAt(globalOf(name), nameOf(name), value);
    } else if (key.isString() || key.isUndefined()) {
        // An undefined key names the member "undefined".
        const String& member = key.toString(m_scratch);
        object->setMemberAt(object->getMemberIndex(member), member, value);
    } else {
        object->setMemberByKey(key, value);
    }
    return true;
}

bool AS3Interpreter::deleteProperty() {
    int name = 0;
    if (!readU30(name)) return false;
    const bool runtime = isRuntimeName(name);
    if (!need(runtime ? 2 : 1)) return false;
    ASValue key;
    if (runtime) {
        key = top();
        pop();
    }
    // The receiver's entry is kept for the answer, so a static name leaves the depth unchanged and
    // a runtime name lowers it by one. Without an object the answer is false.
    const ASValue receiver = top();
    ASObject* object = receiver.toObject();
    bool deleted = false;
    if (object) {
        if (runtime && key.isString())
            deleted = object->deleteMember(asStringI(key.toString()));
        else if (runtime && key.isObject())
            deleted = object->deleteMemberByKey(key);
        else
            // A static name, and a runtime key of another kind: the multiname's own name.
            deleted = object->deleteMember(asStringI(nameOf(name)));
    }
    top().setBool(deleted);
    return true;
}

bool AS3Interpreter::getSlot() {
    int slot = 0;
    if (!readU30(slot) || !need(1)) return false;
    ASObject* object = top().toObject();
    ASValue value;
    // Only an object that refuses the index ends the method; a receiver without an object reads as
    // undefined.
    if (object && !object->getSlot(slot, &value)) return fault("a slot past the object's slots");
    top() = value;
    return true;
}

bool AS3Interpreter::setSlot() {
    int slot = 0;
    if (!readU30(slot) || !need(2)) return false;
    const ASValue value = top();
    pop();
    const ASValue receiver = top();
    pop();
    ASObject* object = receiver.toObject();
    // As in getSlot, a receiver without an object is no fault: the value is dropped.
    if (object && !object->setSlot(slot, value)) return fault("a slot past the object's slots");
    return true;
}

// Register 0 can be read without a check because execute gives an empty register file one entry
// before the run starts.
bool AS3Interpreter::newFunction() {
    int index = 0;
    if (!readU30(index)) return false;
    AS3Function* method = m_block.getMethod(index);
    if (!method) return fault("a method past the method table");
    // Passes on the script of the running method. getglobalscope finds its global through the
    // script of a method's index, so the new function needs one too.
    m_block.adoptMethod(index, m_block.getScriptOf(m_method.getMethodIndex()));
    // Bound to register 0's object; no scope is captured.
    return push(ASValue(new AS3FunctionBinding(m_player, method, m_registers[0].toObject())));
}

bool AS3Interpreter::newObject() {
    int count = 0;
    if (!readU30(count) || !need(2LL * count)) return false;
    const ASValue made(new ASObject(m_player));
    ASObject* object = made.toObject();
    // Reserves half as many places again as there are pairs, so 4 pairs reserve 6. The earlier
    // need call bounds the count by the stack size, which keeps the product small.
    object->reserveMembers(count * 3 / 2);
    static const StringI s_noName;
    // The last pair first, so of a repeated name the first pair's value stays.
    for (int i = 0; i < count; ++i) {
        // Both references point into the operand stack, so the drop has to come after the member
        // is stored.
        const ASValue& value = top();
        const ASValue& nameValue = second();
        // Names that are not strings all share this one default name, so such pairs in one literal
        // end up as a single member.
        const StringI& member = nameValue.isString() ? asStringI(nameValue.toString()) : s_noName;
        const as_standard_member id = getStandardMemberID(member);
        // A standard member is tried by its id first; a name without an id, or one the object does
        // not take that way, is stored by name.
        if (id == M_INVALID_MEMBER || !object->setStandardMember(id, value)) object->setMemberByName(member, value);
        drop(2);
    }
    return push(made);
}

bool AS3Interpreter::newArray() {
    int count = 0;
    if (!readU30(count) || !need(count)) return false;
    const ASValue made(createArray(m_player));
    // The deepest value becomes element 0.
    if (ASArray* elements = static_cast<ASArray*>(made.toObject())) {
        // With 5 values on the stack and a count of 3, entries 2, 3 and 4 are appended in that
        // order. They are dropped together afterwards, so the indexes stay valid during the loop.
        for (int i = m_stack.size() - count; i < m_stack.size(); ++i) elements->push(m_stack[i]);
    }
    drop(count);
    return push(made);
}

// The slot count is fixed and does not depend on the traits the body declares. The scope is only
// pushed as a value; name lookup sees it once the bytecode moves it to the scope stack.
bool AS3Interpreter::newActivation() {
    const ASValue made(new ScriptScope(m_player));
    made.toObject()->resizeSlots(kActivationSlots);
    return push(made);
}

bool AS3Interpreter::newClass() {
    int index = 0;
    if (!readU30(index) || !need(1)) return false;
    instance_info* instance = m_block.getInstanceInfo(index);
    if (!instance) return fault("a class past the class table");
    // The base class operand is not used: the class was linked when the block was read.
    pop();
    // Stays null without a class manager or when the lookup finds nothing; null is then pushed, so
    // the depth stays right for the code that follows.
    ASClass* cls = nullptr;
    if (m_manager) {
        const String package = m_block.getMultiNamespace(instance->m_name);
        cls = m_manager->findClass(package, m_block.getMultinameName(instance->m_name), true);
    }
    return push(ASValue(cls));
}

// Makes no object: the innermost script scope already on the scope stack serves as the catch
// scope, and null is pushed when there is none. The operand is read only to move past it.
bool AS3Interpreter::newCatch() {
    if (!skipU30()) return false;
    for (int i = m_scopes.size() - 1; i >= 0; --i) {
        ASObject* scope = m_scopes[i].get_ptr();
        if (scope && scope->is(AS_SCRIPT_SCOPE)) return push(ASValue(scope));
    }
    return push(ASValue(nullptr));
}

}  // namespace swf

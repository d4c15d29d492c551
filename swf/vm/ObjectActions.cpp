// The interpreter's actions on objects and their members: Delete and Delete2, the array
// and object literals, enumeration, member reads and writes, the instance tests and
// Extends.

#include <cmath>

#include "swf/core/ASObject.h"
#include "swf/core/FunctionCall.h"
#include "swf/lib/ASArray.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/StandardMember.h"
#include "swf/runtime/StaticString.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/ASFunction.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/ActionRun.h"

namespace swf {

namespace {

// Objects made by the literals and by new join the collector's current epoch.
void stamp(Player* player, ASObject* object) {
    if (player && object) object->setEpoch(player->getEpoch());
}

// The member through its standard id first, then by name.
bool readMember(ASObject* object, const StringI& name, ASValue* result) {
    // A standard id that the object does not answer is no failure: the lookup falls through to the
    // plain name, so both routes must miss before the member counts as absent.
    const as_standard_member id = getStandardMemberID(name);
    if (id != M_INVALID_MEMBER && object->getStandardMember(id, result)) return true;
    return object->getMemberByName(name, result);
}

// Mirrors readMember: the name route is taken only when there is no standard id or the object
// declines it, so a value is never written twice.
void writeMember(ASObject* object, const StringI& name, const ASValue& value) {
    const as_standard_member id = getStandardMemberID(name);
    if (id != M_INVALID_MEMBER && object->setStandardMember(id, value)) return;
    object->setMemberByName(name, value);
}

// NaN is a number but no usable key, so it goes by its text like any other name.
bool isKey(const ASValue& key) { return key.isNumber() && !std::isnan(key.toNumber()); }

}  // namespace

// Takes the name from the top and the object below it. Only the name is dropped; the object's slot
// is then overwritten with the result, which is why a smart pointer holds the object meanwhile.
void doDelete(ActionRun& run) {
    run.require(2);
    String buffer;
    const String name(run.top(0).toString(buffer));
    smart_ptr<ASObject> object(run.top(1).toObject());
    run.drop(1);
    bool deleted = false;
    if (object) {
        const StringI& member = asStringI(name);
        ASValue existing;
        if (readMember(object.get_ptr(), member, &existing)) {
            // The member stays, holding undefined: an enumeration still lists it.
            const int depth = run.stackSize();
            // The depth is saved before the write and restored after it, so that nothing the write
            // leaves on the stack can shift the slot that receives the result.
            writeMember(object.get_ptr(), member, ASValue());
            run.env->setStackSize(depth);
            deleted = true;
        }
    }
    run.top(0).setBool(deleted);
}

// Deletes a variable by name alone and replaces the name with the result. A local variable is
// tried before a member of the current target, so a local hides a member of the same name. A
// variable that already holds undefined gives false, and so does a name found by neither lookup.
void doDelete2(ActionRun& run) {
    run.require(1);
    String buffer;
    const String name(run.top(0).toString(buffer));
    const ASValue value = run.env->getVariableRaw(name, run.withStack);
    bool deleted = false;
    if (!value.isUndefined()) {
        const int local = run.env->find_local(name, true);
        ASValue existing;
        if (local >= 0) {
            run.env->getLocalFrames()[local].m_value.setUndefined();
            deleted = true;
        } else if (run.env->getMember(asStringI(name), &existing)) {
            const int depth = run.stackSize();
            run.env->setMember(asStringI(name), ASValue());
            run.env->setStackSize(depth);
            deleted = true;
        }
    }
    run.top(0).setBool(deleted);
}

void doInitArray(ActionRun& run) {
    ASValue result;
    const ASValue nullThis(nullptr);
    // With -1 for the count and the first argument the constructor takes its elements
    // from the stack itself.
    ASArray::ctor(FunctionCall(&result, nullptr, &nullThis, run.env, -1, -1, "array"));
    stamp(run.player, result.toObject());
    run.env->push(result);
}

void doInitObject(ActionRun& run) {
    run.require(1);
    // The limit is the number of whole pairs under the count: with 8 values on the stack, (8 - 1)
    // / 2 allows 3 pairs.
    const int count = run.takeCount(run.top(0), (run.stackSize() - 1) / 2);
    run.drop(1);
    smart_ptr<ASObject> object(new ASObject(run.player));
    String buffer;
    // Pairs come off from the top, value above name, so the last pair pushed is written first.
    // When a name occurs twice, the pair pushed earlier is written later and its value stays.
    for (int i = 0; i < count; ++i) {
        const String name(run.top(1).toString(buffer));
        const ASValue value(run.top(0));
        writeMember(object.get_ptr(), asStringI(name), value);
        run.drop(2);
    }
    stamp(run.player, object.get_ptr());
    run.env->push(object.get_ptr());
}

void doEnumerate(ActionRun& run, bool fromVariable) {
    run.require(1);
    ASValue source;
    if (fromVariable) {
        String buffer;
        const String name(run.top(0).toString(buffer));
        source = run.env->getVariable(name, run.withStack);
        settleValue(source);
    } else {
        source = run.top(0);
    }
    // The operand leaves the stack before the enumeration starts; the copy in source and the smart
    // pointer keep the object alive until it ends.
    run.drop(1);
    smart_ptr<ASObject> object(source.toObject());
    ActionBuffer::enumerate(run.env, object.get_ptr());
}

// Replaces an owner and a key with the member's value. For an object, a numeric key goes straight
// to getMemberByKey, and any other key is looked up by name with __resolve as the last resort. An
// owner that is no object is asked through the value itself.
void doGetMember(ActionRun& run) {
    run.require(2);
    // Owner and key are copied because the lookups below can call script code while their stack
    // slots are in use.
    const ASValue owner(run.top(1));
    const ASValue key(run.top(0));
    ASValue result;
    String buffer;
    if (ASObject* object = owner.toObject()) {
        if (isKey(key)) {
            object->getMemberByKey(key, &result);
        } else {
            const StringI& name = asStringI(key.toString(buffer));
            if (!readMember(object, name, &result)) {
                static const StringI s_resolve("__resolve");
                ASValue resolver;
                ASObject* function = object->getMember(s_resolve, &resolver) ? resolver.toObject() : nullptr;
                // The type test must come before the cast below, since a script can store any
                // value under __resolve.
                if (function && function->is(AS_FUNCTION)) {
                    smart_ptr<ASObject> hold(function);
                    const int depth = run.stackSize();
                    ASValue found;
                    (*static_cast<ASFunction*>(function))(
                        FunctionCall(&found, object, &owner, run.env, 1, run.env->getTopIndex(), "__resolve"));
                    // The key is still on top of the stack during the call and serves as its
                    // single argument, so it may be dropped only afterwards. Restoring the depth
                    // first makes that drop hit the key.
                    run.env->setStackSize(depth);
                    result = found;
                }
            }
        }
    } else {
        owner.getMember(key.toString(buffer), &result);
        if (result.isProperty()) {
            ASValue value;
            // The getter runs with the original value as its owner and writes to a separate
            // variable, because result is itself the property being read.
            result.getProperty(owner, &value);
            result = value;
        }
    }
    settleValue(result);
    run.drop(1);
    run.top(0) = result;
}

// The stack holds the object, the key and the value, with the value on top. If the owner is no
// object the write is skipped without a fault, yet all three operands are still removed.
void doSetMember(ActionRun& run) {
    run.require(3);
    smart_ptr<ASObject> object(run.top(2).toObject());
    if (object) {
        const ASValue key(run.top(1));
        const ASValue value(run.top(0));
        const int depth = run.stackSize();
        if (isKey(key)) {
            object->setMemberByKey(key, value);
        } else {
            String buffer;
            writeMember(object.get_ptr(), asStringI(key.toString(buffer)), value);
        }
        // Must come before the drop below, which counts from the top and would otherwise remove
        // leftovers of the write instead of the operands.
        run.env->setStackSize(depth);
    }
    run.drop(3);
}

void doInstanceOf(ActionRun& run) {
    run.require(2);
    // The constructor is on top and the tested value under it. The answer is computed before it
    // overwrites that value's slot.
    const bool result = run.top(1).isInstanceOf(run.top(0).toFunction());
    run.top(1).setBool(result);
    run.drop(1);
}

// The operand order is the reverse of doInstanceOf: the object is on top and the class under it.
// Both are held by smart pointers because their slots are dropped or overwritten; a failed test
// gives null.
void doCastOp(ActionRun& run) {
    run.require(2);
    smart_ptr<ASObject> object(run.top(0).toObject());
    smart_ptr<ASFunction> function(run.top(1).toFunction());
    run.drop(1);
    if (object && object->isInstanceOf(function.get_ptr()))
        run.top(0).setObject(object.get_ptr());
    else
        run.top(0).setObject(nullptr);
}

void doExtends(ActionRun& run) {
    run.require(2);
    const ASValue baseValue(run.top(0));
    smart_ptr<ASObject> base(baseValue.toObject());
    smart_ptr<ASObject> derivedClass(run.top(1).toObject());
    // Both operands go before the check, so the stack is the same whether or not the action
    // faults. Nothing is pushed in their place.
    run.drop(2);
    if (!base || !derivedClass) {
        run.fault(FAULT_NOT_OBJECT, "error: Extends at %d needs two objects\n", run.pc);
        return;
    }
    static const StringI s_prototype("prototype");
    ASValue prototype;
    readMember(base.get_ptr(), s_prototype, &prototype);
    settleValue(prototype);
    smart_ptr<ASObject> derived(new ASObject(run.player));
    // The new object becomes the subclass's prototype and has the base's prototype as its own, so
    // a member missing on the subclass is next sought on the base.
    derived->set_proto(prototype.toObject());
    derived->setCtor(baseValue);
    const int depth = run.stackSize();
    writeMember(derivedClass.get_ptr(), s_prototype, ASValue(derived.get_ptr()));
    run.env->setStackSize(depth);
}

}  // namespace swf

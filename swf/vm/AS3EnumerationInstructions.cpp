// for..in and for each..in: hasnext2 walks an object's own member table in table order,
// keeping the name of the current member in the index register (the compiler starts the
// loop with the number 0); nextname and nextvalue read that member. Slots, traits and
// prototypes are not visited, nor are members that enumeration skips (DONT_ENUM).

#include <cmath>

#include "swf/core/ASObject.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/AS3Interpreter.h"

namespace swf {

namespace {

// The slot of the first enumerable entry at or after `from`, or -1.
int nextEnumerable(const MemberTable* members, int from) {
    if (!members) return -1;
    for (int slot = from; slot <= members->sizeMask(); ++slot) {
        const MemberTable::Entry& entry = members->entry_at(slot);
        if (!entry.isEmpty() && !(entry.second.getFlags() & ASValue::DONT_ENUM)) return slot;
    }
    return -1;
}

// The slot of the member of that name (compared without case), or -1.
int memberSlot(const MemberTable* members, const String& name) {
    return members ? members->find_index(StringIPointer(&asStringI(name))) : -1;
}

}  // namespace

bool AS3Interpreter::hasNext2() {
    int objectRegister = 0;
    int indexRegister = 0;
    if (!readU30(objectRegister) || !readU30(indexRegister)) return false;
    ASValue* objectValue = reg(objectRegister);
    ASValue* index = objectValue ? reg(indexRegister) : nullptr;
    if (!index) return false;
    ASObject* object = objectValue->toObject();
    if (!object) return push(ASValue(false));

    const MemberTable* members = object->getMemberTable();
    int slot = -1;
    if (index->isNumber() && !std::isnan(index->toNumber())) {
        slot = nextEnumerable(members, 0);
    } else {
        String buffer;
        const int current = memberSlot(members, index->toString(buffer));
        // A name no longer there ends the loop.
        if (current < 0) return push(ASValue(false));
        slot = nextEnumerable(members, current + 1);
    }
    if (slot < 0) {
        index->setString("");
        return push(ASValue(false));
    }
    index->setString(*members->entry_at(slot).first.pointer);
    return push(ASValue(true));
}

bool AS3Interpreter::nextNameOrValue(bool value) {
    if (!need(2)) return false;
    const ASValue index = top();
    pop();
    const ASValue receiver = top();
    ASObject* object = receiver.toObject();
    ASValue result;
    if (object) {
        String buffer;
        const MemberTable* members = object->getMemberTable();
        const int slot = memberSlot(members, index.toString(buffer));
        if (!value) {
            result.setString(slot >= 0 ? *members->entry_at(slot).first.pointer : String());
        } else if (slot >= 0) {
            const ASValue& member = members->entry_at(slot).second;
            if (member.isProperty())
                member.getProperty(receiver, &result);
            else
                result = member;
        }
    }
    top() = result;
    return true;
}

}  // namespace swf

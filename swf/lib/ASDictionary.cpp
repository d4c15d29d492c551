/*
 * Reduces each key to a text and leaves the storing of entries to ASObject, with m_keys as a side
 * table that holds the object keys under the same texts. Setting by key adds to the side table and
 * deleting by key removes from it. Marking then drops keys whose entry has gone. All of this works
 * only while each operation derives its text through keyText.
 */
#include "swf/lib/ASDictionary.h"

#include <cinttypes>
#include <cstdio>

#include "swf/core/FunctionCall.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

ASDictionary::ASDictionary(Player* player) : ASObject(player) {}

ASDictionary::~ASDictionary() = default;

String ASDictionary::keyText(const ASValue& key) {
    if (key.isObject()) {
        // Room for "0x", two hexadecimal digits per byte and the terminator, 19 characters with
        // 8-byte addresses.
        char text[2 + 2 * sizeof(uintptr_t) + 1];
        std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(key.toObject()));
        return String(text);
    }
    String buffer;
    // Key types merge here: the number 1 and the string "1" reach the same entry.
    return String(key.toString(buffer));
}

bool ASDictionary::getMemberByKey(const ASValue& key, ASValue* result) {
    const String text = keyText(key);
    const StringI& name = asStringI(text);
    const as_standard_member member = getStandardMemberID(name);
    // A text that names a standard member goes there first and falls back to the member table only
    // if it is not accepted.
    if (member != M_INVALID_MEMBER && getStandardMember(member, result)) return true;
    return getMemberByName(name, result);
}

bool ASDictionary::setMemberByKey(const ASValue& key, const ASValue& value) {
    const String text = keyText(key);
    const StringI& name = asStringI(text);
    if (ASObject* object = key.toObject()) m_keys[text] = object;
    const as_standard_member member = getStandardMemberID(name);
    if (member != M_INVALID_MEMBER && setStandardMember(member, value)) return true;
    return setMemberByName(name, value);
}

bool ASDictionary::deleteMemberByKey(const ASValue& key) {
    const String text = keyText(key);
    auto held = m_keys.find(text);
    // The text is a separate copy, so the entry can still be deleted after the hold on the key is
    // released.
    if (!held.isEnd()) m_keys.erase(held);
    return deleteMember(asStringI(text));
}

void ASDictionary::clearRefs(int epoch) {
    ASObject::clearRefs(epoch);
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
        ASObject* object = it->second.get_ptr();
        // The slot is emptied, not erased, which leaves the iteration undisturbed; the next mark
        // removes it.
        if (object && object->getEpoch() < epoch) it->second = nullptr;
    }
}

void ASDictionary::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    // Keys whose entry went another way (a delete by name) are let go here.
    array<String> gone;
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
        ASObject* object = it->second.get_ptr();
        if (object && findOwnMember(asStringI(it->first)))
            object->thisAlive();
        else
            gone.push_back(it->first);
    }
    // Erasing waits until the walk is over, because removing an element could upset the iterator.
    for (int i = 0; i < gone.size(); ++i) m_keys.erase(m_keys.find(gone[i]));
    endMark();
}

ASObject* ASDictionary::newOp(Player* player) { return new ASDictionary(player); }

void ASDictionary::init(const FunctionCall&) {}

ASClass* ASDictionary::createClass(Player* player) {
    return new ASClass(player, String("Dictionary"), &newOp, nativeFunctionValue(player, &init));
}

}  // namespace swf

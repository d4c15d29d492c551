#include "swf/lib/ASArray.h"

#include "swf/core/TypeIds.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

ASArray::ASArray(Player* player) : ASObject(player) {}

ASArray::~ASArray() = default;

bool ASArray::is(int typeId) const { return typeId == AS_ARRAY || ASObject::is(typeId); }

void ASArray::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    for (const ASValue& value : m_values) {
        if (ASObject* object = value.toObject()) object->thisAlive();
    }
    endMark();
}

void ASArray::clearRefs(int epoch) {
    ASObject::clearRefs(epoch);
    for (ASValue& value : m_values) {
        ASObject* object = value.toObject();
        if (object && object->getEpoch() < epoch) value.setUndefined();
    }
}

void ASArray::push(const ASValue& value) { m_values.push_back(value); }

ASObject* ASArray::newOp(Player* player) { return new ASArray(player); }

ASClass* ASArray::createClass(Player* player) {
    return new ASClass(player, String("Array"), &newOp, nativeFunctionValue(player, &ASObject::init));
}

}  // namespace swf

#include "swf/lib/ASArray.h"

#include "swf/core/TypeIds.h"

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

}  // namespace swf

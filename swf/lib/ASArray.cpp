#include "swf/lib/ASArray.h"

#include <cmath>

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS2Integer.h"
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

void ASArray::ctor(const FunctionCall& call) {
    smart_ptr<ASArray> created(new ASArray(call.env ? call.env->getPlayer() : nullptr));
    const ASValue thisValue(created.get_ptr());
    init(FunctionCall(call.result, created.get_ptr(), &thisValue, call.env, call.nargs, call.firstArg, call.name));
    call.result->setObject(created.get_ptr());
}

void ASArray::init(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_ARRAY)) return;
    ASArray* self = static_cast<ASArray*>(call.thisPtr);

    if (call.nargs == -1 && call.firstArg == -1) {
        ASEnvironment* env = call.env;
        if (!env) return;
        int count = as2::toInt32(env->pop().toNumber());
        // The count comes from the movie: it takes no more values than the stack holds.
        if (count < 0) count = 0;
        if (count > env->getStackSize()) count = env->getStackSize();
        for (int i = 0; i < count; ++i) self->push(env->pop());
        return;
    }

    if (call.nargs == 1 && call.arg(0).isNumber() && !std::isnan(call.arg(0).toNumber())) {
        const int count = as2::toInt32(call.arg(0).toNumber());
        if (count > 0) self->m_values.resize(self->m_values.size() + count);
        return;
    }

    for (int i = 0; i < call.nargs; ++i) self->push(call.arg(i));
}

ASArray* createArray(Player* player) {
    if (!player || !player->isAS3()) return new ASArray(player);
    ASObject* made = player->getAS3Engine().createObject(String(), String("Array"));
    return made && made->is(AS_ARRAY) ? static_cast<ASArray*>(made) : nullptr;
}

ASObject* arrayInit(Player* player) {
    struct Constant {
        const char* name;
        int value;
    };
    static const Constant kConstants[] = {
        {"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4}, {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16},
    };
    ASCppFunction* constructor = new ASCppFunction(player, &ASArray::ctor);
    for (const Constant& constant : kConstants) constructor->builtinMember(StringI(constant.name), ASValue(constant.value));
    return constructor;
}

ASObject* ASArray::newOp(Player* player) { return new ASArray(player); }

ASClass* ASArray::createClass(Player* player) {
    return new ASClass(player, String("Array"), &newOp, nativeFunctionValue(player, &ASArray::init));
}

}  // namespace swf

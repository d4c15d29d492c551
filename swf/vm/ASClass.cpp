#include "swf/vm/ASClass.h"

#include <cstdio>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/ChainDepth.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/ObjectInfo.h"

namespace swf {

ASClass::ASClass(Player* player, const String& name, Allocator allocator, const ASValue& constructor)
    : ASFunction(player), m_name(name), m_allocator(allocator), m_constructor(constructor.toFunction()) {}

ASClass::ASClass(Player* player, ASClass* superClass, const String& name, Allocator allocator,
                 const ASValue& constructor, instance_info* record)
    : ASClass(player, name, allocator, constructor) {
    m_instanceInfo = record;
    m_superClass = superClass;
    if (superClass && superClass->m_builtinMethods) {
        for (auto it = superClass->m_builtinMethods->begin(); it != superClass->m_builtinMethods->end(); ++it)
            builtinMethod(it->first, it->second);
    }
}

ASClass::~ASClass() { destruct(m_builtinMethods); }

bool ASClass::is(int typeId) const { return typeId == AS_CLASS || ASFunction::is(typeId); }

const char* ASClass::toString() {
    static char s_text[128];
    std::snprintf(s_text, sizeof s_text, "<class %s>", m_name.c_str());
    return s_text;
}

bool ASClass::getMemberByName(const StringI& name, ASValue* result) {
    if (static_cast<const String&>(name) == m_name) {
        result->setObject(this);
        return true;
    }
    return ASObject::getMemberByName(name, result);
}

void ASClass::clearRefs(int epoch) {
    ASFunction::clearRefs(epoch);
    ASFunction* constructor = m_constructor.get_ptr();
    if (constructor && constructor->getEpoch() < epoch) m_constructor = nullptr;
}

void ASClass::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    if (ASObject* prototype = m_prototype.get_ptr()) prototype->thisAlive();
    if (ASFunction* constructor = m_constructor.get_ptr()) constructor->thisAlive();
    endMark();
}

void ASClass::operator()(const FunctionCall& call) {
    if (!call.env) return;
    const ASValue constructor(m_constructor.get_ptr());
    const ASValue thisValue(call.thisPtr);
    *call.result =
        call_method(constructor, call.env, thisValue, call.nargs, call.env->getTopIndex(), m_name.c_str());
}

ASObject* ASClass::newOp(Player* player) { return m_allocator ? m_allocator(player) : nullptr; }

void ASClass::setPackage(ASPackage* package) { m_package = package; }

void ASClass::initializeInstance(ASObject* object) {
    if (!object) return;
    object->setClass(this);
    object->setObjectInfo(m_instanceInfo);
}

void ASClass::addInterface(ASClass* interfaceClass) {
    if (interfaceClass) m_interfaces.push_back(weak_ptr<ASClass>(interfaceClass));
}

void ASClass::builtinMethod(const String& name, const ASValue& function) {
    if (!m_builtinMethods) m_builtinMethods = new (malloc_internal(sizeof(string_hash<ASValue>), MemHint_None)) string_hash<ASValue>();
    (*m_builtinMethods)[name] = function;
}

bool ASClass::findBuiltinMethod(const String& name, ASValue* result) const {
    if (!m_builtinMethods) return false;
    const int index = m_builtinMethods->find_index(name);
    if (index < 0) return false;
    if (result) *result = m_builtinMethods->entry_at(index).second;
    return true;
}

bool ASClass::isInstanceOf(const ASClass* other) const {
    if (!other) return false;
    // Super links are weak and set by scripts' classes; a cycle ends the walk.
    int steps = 0;
    for (const ASClass* cls = this; cls && steps < ChainDepthGuard::kMaxDepth; cls = cls->getSuperClass(), ++steps) {
        if (cls == other) return true;
        for (const weak_ptr<ASClass>& link : cls->m_interfaces) {
            int faceSteps = 0;
            for (const ASClass* face = link.get_ptr(); face && faceSteps < ChainDepthGuard::kMaxDepth;
                 face = face->getSuperClass(), ++faceSteps) {
                if (face == other) return true;
            }
        }
    }
    return false;
}

}  // namespace swf

#include "swf/vm/ASPackage.h"

#include <cstdio>

#include "swf/core/TypeIds.h"
#include "swf/vm/ASClass.h"

namespace swf {

ASPackage::ASPackage(Player* player, const String& name) : ASObject(player), m_name(name) {}

ASPackage::~ASPackage() = default;

bool ASPackage::is(int typeId) const { return typeId == AS_PACKAGE || typeId == AS_OBJECT; }

const char* ASPackage::toString() {
    static char s_text[256];
    std::snprintf(s_text, sizeof s_text, "[package %s]", m_name.c_str());
    return s_text;
}

bool ASPackage::getMemberByName(const StringI& name, ASValue* result) {
    const String& key = name;
    if (ASClass* cls = findClass(key, true)) {
        result->setObject(cls);
        return true;
    }
    const int index = m_members.find_index(key);
    if (index < 0) return false;
    if (result) *result = m_members.entry_at(index).second;
    return true;
}

void ASPackage::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    for (auto it = m_classes.begin(); it != m_classes.end(); ++it) {
        if (ASClass* cls = it->second.get_ptr()) cls->thisAlive();
    }
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (ASObject* object = it->second.toObject()) object->thisAlive();
    }
    endMark();
}

void ASPackage::registerClass(ASClass* cls) {
    if (!cls) return;
    cls->setPackage(this);
    m_classes[cls->getName()] = cls;
}

void ASPackage::registerPrimitiveClass(ASClass* cls) {
    if (!cls) return;
    cls->setPrimitive(true);
    registerClass(cls);
}

void ASPackage::registerFunction(const String& name, const ASValue& value) { m_members[name] = value; }

ASClass* ASPackage::findClass(const String& name, bool) {
    smart_ptr<ASClass> found;
    return m_classes.get(name, &found) ? found.get_ptr() : nullptr;
}

bool ASPackage::hasFunction(const String& name) const { return m_members.find_index(name) >= 0; }

}  // namespace swf

/*
 * Keeps two name tables, one of classes and one of package-level values, and answers lookups from
 * them. Registering a class stores a strong reference and points the class back at this package.
 * Reads through the package object try the classes first, so a class hides a function of the same
 * name, and marking walks both tables.
 */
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
    // A name too long for the buffer is cut, and the text still ends with a zero.
    std::snprintf(s_text, sizeof s_text, "[package %s]", m_name.c_str());
    return s_text;
}

bool ASPackage::getMemberByName(const StringI& name, ASValue* result) {
    if (ASClass* cls = findClass(name, true)) {
        if (result) result->setObject(cls);
        return true;
    }
    const int index = m_members.find_index(name);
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
    // Holds the class across the table write, since a newly made class may have no other owner
    // yet.
    smart_ptr<ASClass> hold(cls);
    m_classes[cls->getName()] = cls;
    cls->setPackage(this);
}

void ASPackage::registerPrimitiveClass(ASClass* cls) {
    if (!cls) return;
    cls->setPrimitive(true);
    registerClass(cls);
}

smart_ptr<ASClass> ASPackage::unregisterClassOf(const String& name, const instance_info* record) {
    auto it = m_classes.find(name);
    // Comparing the instance record as well as the name protects a class that another block
    // registered under the same name.
    if (it == m_classes.end() || !record || !it->second || it->second->getInstanceInfo() != record) return nullptr;
    // The caller's reference keeps the class alive past the table's change.
    smart_ptr<ASClass> removed = it->second;
    m_classes.erase(it);
    return removed;
}

void ASPackage::registerFunction(const String& name, const ASValue& value) { m_members[name] = value; }

ASClass* ASPackage::findClass(const String& name, bool initialise) {
    const int index = m_classes.find_index(name);
    if (index < 0) return nullptr;
    smart_ptr<ASClass> cls = m_classes.entry_at(index).second;
    if (!cls) return nullptr;
    // A class without an instance record is returned as it is. The local smart pointer keeps the
    // class alive while initialize runs, even if its table entry changes meanwhile.
    if (initialise && !cls->isInitialized() && cls->getInstanceInfo()) cls->initialize();
    return cls.get_ptr();
}

bool ASPackage::hasFunction(const String& name) const { return m_members.find_index(name) >= 0; }

bool ASPackage::findFunction(const String& name, ASValue* result) const { return m_members.get(name, result); }

}  // namespace swf

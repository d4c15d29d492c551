/*
 * Resolves classes through packages kept by name, makes instances of them, and hands out indices
 * into one list of strings. m_globalStringIndex and m_privateStrings both store positions in
 * m_globalStrings, so that list only grows until clearClasses empties all three together.
 */
#include "swf/vm/ASClassManager.h"

#include "swf/core/ASObject.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"

namespace swf {

ASClassManager::ASClassManager() = default;

ASClassManager::~ASClassManager() { clearClasses(); }

void ASClassManager::clearClasses() {
    m_globalStringIndex.clear();
    m_privateStrings.clear();
    m_globalStrings.resize(0);
    m_globalStrings.reserve(0);
    m_packages.clear();
    m_player = nullptr;
}

void ASClassManager::init(Player* player) { m_player = player; }

void ASClassManager::registerPackage(ASPackage* package) const {
    if (!package) return;
    const int index = m_packages.find_index(package->getName());
    if (index >= 0) {
        smart_ptr<ASPackage>& slot = m_packages.entry_at(index).second;
        // Registering the same package again leaves the slot alone.
        if (slot.get_ptr() != package) slot = package;
        return;
    }
    m_packages.add(package->getName(), smart_ptr<ASPackage>(package));
}

ASPackage* ASClassManager::findPackage(const String& name, bool create) const {
    const int index = m_packages.find_index(name);
    if (index >= 0) return m_packages.entry_at(index).second.get_ptr();
    if (!create) return nullptr;
    // The local reference keeps the package alive until the table holds it; after the return only
    // the table does.
    smart_ptr<ASPackage> package = new ASPackage(getPlayer(), name);
    registerPackage(package.get_ptr());
    return package.get_ptr();
}

ASClass* ASClassManager::findClass(const String& package, const String& name, bool initialise) const {
    // A lookup must not create a package, or each unknown name would leave an empty one behind.
    ASPackage* found = findPackage(package, false);
    return found ? found->findClass(name, initialise) : nullptr;
}

ASObject* ASClassManager::createObject(const String& package, const String& name) {
    // Without a player there is no heap to hold the object.
    Player* player = getPlayer();
    if (!player) return nullptr;
    // Initialising here fills the chain that initializeInstance needs below.
    smart_ptr<ASClass> cls = findClass(package, name, true);
    if (!cls) return nullptr;
    ASObject* object = cls->newOp(player);
    if (!object) return nullptr;
    cls->initializeInstance(object);
    return object;
}

int ASClassManager::registerGlobalString(const String& s, bool unique) {
    if (unique) {
        int index = -1;
        // In an empty table, a unique "x" gets 0 and gets 0 again. Added as not unique it gets 1,
        // which the index map never learns, so a later unique "x" still gets 0.
        if (m_globalStringIndex.get(s, &index)) return index;
    }
    const int index = m_globalStrings.size();
    m_globalStrings.push_back(s);
    if (unique) m_globalStringIndex[s] = index;
    return index;
}

int ASClassManager::registerPrivateString(uint64_t contentKey, int ordinal, const String& s) {
    array<int>& indices = m_privateStrings[contentKey];
    // The text is compared as well, so two contents with the same key cannot take over each
    // other's names.
    if (ordinal >= 0 && ordinal < indices.size() && m_globalStrings[indices[ordinal]] == s) return indices[ordinal];
    const int index = registerGlobalString(s, false);
    // Only the next ordinal in order is remembered. With two indices stored, ordinal 2 is added,
    // while ordinal 5 gets a new string index that is not kept.
    if (ordinal == indices.size()) indices.push_back(index);
    return index;
}

const String& ASClassManager::getGlobalString(int index) const {
    // Static because a reference is returned, which must outlive the call.
    static const String s_empty;
    return index >= 0 && index < m_globalStrings.size() ? m_globalStrings[index] : s_empty;
}

}  // namespace swf

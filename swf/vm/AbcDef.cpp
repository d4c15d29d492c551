/*
 * Holds the tables of one ActionScript 3 bytecode block and ties them to the player's class
 * manager. Getters answer an index outside a table with a neutral value, so callers need no range
 * checks of their own. Names are resolved through multinames to a namespace and a text, and
 * registering the classes uses that to place each instance record in a package. Classes whose name
 * is already taken are noted, and their methods are released later. Destruction takes the block's
 * classes out of their packages before its methods and script globals are let go.
 */
#include "swf/vm/AbcDef.h"

#include "swf/core/ASValue.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/AbcCursor.h"
#include "swf/vm/MetadataInfo.h"

namespace swf {

namespace {

// The getters return references, so their fallbacks for a bad index must outlive the call.
const PermanentString s_noString;
const array<int> s_noNamespaceSet;

const namespac& noNamespace() {
    static const namespac s_none;
    return s_none;
}

const multiname& noMultiname() {
    static const multiname s_none;
    return s_none;
}

bool isNamespaceKind(int kind) {
    return kind == constant::Namespace || kind == constant::PrivateNs ||
           (kind >= constant::PackageNamespace && kind <= constant::StaticProtectedNs);
}

}  // namespace

abc_def::abc_def(Player* player, const String& name) : m_player(player), m_name(name) {
    if (player) player->getAS3Engine().registerABC(this);
}

abc_def::~abc_def() {
    // References are first moved into one list and the tables emptied, so no object is destroyed
    // while a table is being changed. The classes go first, because unregistering them compares
    // the instance records that this block still owns.
    array<smart_ptr<ASObject>> dropped;
    unregisterClasses(dropped);
    for (smart_ptr<AS3Function>& method : m_methods) dropped.push_back(smart_ptr<ASObject>(method.get_ptr()));
    for (smart_ptr<ASObject>& global : m_scriptGlobals) dropped.push_back(global);
    m_methods.resize(0);
    m_scriptGlobals.resize(0);
    releaseDropped(dropped);
}

void abc_def::releaseDropped(array<smart_ptr<ASObject>>& dropped) {
    // The player is given the list before it is emptied. If the player is already gone, emptying
    // the list simply drops the references.
    if (Player* player = getPlayer()) player->releaseUnheld(dropped);
    dropped.resize(0);
}

ASClassManager* abc_def::getClassManager() const {
    Player* player = getPlayer();
    return player ? &player->getAS3Engine() : nullptr;
}

int abc_def::getInt(int index) const { return index >= 0 && index < m_ints.size() ? m_ints[index] : 0; }

uint32_t abc_def::getUInt(int index) const { return index >= 0 && index < m_uints.size() ? m_uints[index] : 0; }

double abc_def::getDouble(int index) const {
    return index >= 0 && index < m_doubles.size() ? m_doubles[index] : 0.0;
}

const PermanentString& abc_def::getString(int index) const {
    return index >= 0 && index < m_strings.size() ? m_strings[index] : s_noString;
}

const namespac& abc_def::getNamespace(int index) const {
    return index >= 0 && index < m_namespaces.size() ? m_namespaces[index] : noNamespace();
}

const array<int>& abc_def::getNamespaceSet(int index) const {
    return index >= 0 && index < m_namespaceSets.size() ? m_namespaceSets[index] : s_noNamespaceSet;
}

const multiname& abc_def::getMultiname(int index) const {
    return index >= 0 && index < m_multinames.size() ? m_multinames[index] : noMultiname();
}

// A result of -1 means the index is outside the remapping table, which is empty until
// createGlobalStringRemapping has run.
int abc_def::getGlobalNameIndex(int multinameIndex) const {
    return multinameIndex >= 0 && multinameIndex < m_globalNames.size() ? m_globalNames[multinameIndex] : -1;
}

const String& abc_def::getMultinameName(int multinameIndex) const {
    return getString(getMultiname(multinameIndex).m_name);
}

AS3Function* abc_def::getMethod(int index) const {
    return index >= 0 && index < m_methods.size() ? m_methods[index].get_ptr() : nullptr;
}

instance_info* abc_def::getInstanceInfo(int index) const {
    return index >= 0 && index < m_instances.size() ? m_instances[index].get_ptr() : nullptr;
}

class_info* abc_def::getClassInfo(int index) const {
    return index >= 0 && index < m_classes.size() ? m_classes[index].get_ptr() : nullptr;
}

script_info* abc_def::getScriptInfo(int index) const {
    return index >= 0 && index < m_scripts.size() ? m_scripts[index].get_ptr() : nullptr;
}

// Validates a constant while the block is being read, so the failure is recorded in the cursor
// with its position. Index 0 passes for every pool, even an empty one.
bool abc_def::checkConstant(AbcCursor& cursor, int kind, int index) const {
    switch (kind) {
    case constant::Utf8:
        return cursor.checkIndex(index, m_strings.size(), true, "a string constant past the pool");
    case constant::Int:
        return cursor.checkIndex(index, m_ints.size(), true, "an integer constant past the pool");
    case constant::UInt:
        return cursor.checkIndex(index, m_uints.size(), true, "an unsigned constant past the pool");
    case constant::Double:
        return cursor.checkIndex(index, m_doubles.size(), true, "a double constant past the pool");
    default:
        if (isNamespaceKind(kind))
            return cursor.checkIndex(index, m_namespaces.size(), true, "a namespace constant past the pool");
        // The other kinds carry no pool index.
        return !cursor.failed();
    }
}

void abc_def::getConstant(constant::kind kind, int index, ASValue* out) const {
    if (!out) return;
    switch (kind) {
    case constant::Utf8:
        out->setString(getString(index));
        break;
    case constant::Int:
        out->setDouble(getInt(index));
        break;
    case constant::UInt:
        // Both integer pools become doubles, which hold every 32-bit value exactly; the unsigned
        // 4294967295 stays positive.
        out->setDouble(getUInt(index));
        break;
    case constant::Double:
        out->setDouble(getDouble(index));
        break;
    case constant::False:
        out->setBool(false);
        break;
    case constant::True:
        out->setBool(true);
        break;
    case constant::Null:
        out->setObject(nullptr);
        break;
    default:
        out->setUndefined();
        break;
    }
}

// The meaning of m_ns depends on the kind. For Multiname and MultinameA it is a namespace index,
// with 0 standing for not resolved, and then the first namespace of the set is used. For the L
// kinds it is a position inside the set. With the set {4, 7}, an L name with m_ns 1 gives 7, while
// a Multiname with m_ns 0 gives 4.
int abc_def::namespaceIndexOf(int multinameIndex) const {
    const multiname& name = getMultiname(multinameIndex);
    switch (name.m_kind) {
    case multiname::Multiname:
    case multiname::MultinameA: {
        if (name.m_ns > 0) return name.m_ns;
        const array<int>& set = getNamespaceSet(name.m_nsSet);
        return set.size() > 0 ? set[0] : 0;
    }
    case multiname::MultinameL:
    case multiname::MultinameLA: {
        const array<int>& set = getNamespaceSet(name.m_nsSet);
        return name.m_ns >= 0 && name.m_ns < set.size() ? set[name.m_ns] : 0;
    }
    default:
        return name.m_ns;
    }
}

const namespac& abc_def::getMultiNamespaceInfo(int multinameIndex) const {
    return getNamespace(namespaceIndexOf(multinameIndex));
}

// Finds which namespace of a set a class name belongs to by asking the packages in set order; the
// first that has the class wins. The answer depends on the classes registered so far.
const String& abc_def::getMultiNamespace(int multinameIndex) {
    if (multinameIndex <= 0 || multinameIndex >= m_multinames.size()) return getString(getNamespace(0).m_name);
    multiname& name = m_multinames[multinameIndex];
    if (name.m_kind != multiname::Multiname && name.m_kind != multiname::MultinameA)
        return getString(getMultiNamespaceInfo(multinameIndex).m_name);
    if (name.m_ns > 0) return getString(getNamespace(name.m_ns).m_name);

    ASClassManager* manager = getClassManager();
    if (!manager) return m_topLevelName;
    const String& className = getString(name.m_name);
    const array<int>& set = getNamespaceSet(name.m_nsSet);
    for (int ns : set) {
        // Neither lookup has side effects: no package is created and no class is initialised
        // merely by asking.
        ASPackage* package = manager->findPackage(getString(getNamespace(ns).m_name), false);
        if (!package || !package->findClass(className, false)) continue;
        // The match is stored in the multiname, so later calls skip the search and
        // namespaceIndexOf agrees with it. A search that finds nothing is not stored, so a class
        // registered later can still be found.
        name.m_ns = ns;
        return getString(getNamespace(ns).m_name);
    }
    return m_topLevelName;
}

// Gives each multiname a player-wide number for its text. Names in a private namespace get a
// number of their own, so equal texts in two private namespaces do not collide; other names share
// one number per text. The player must still be alive, since the manager comes from it.
void abc_def::createGlobalStringRemapping() {
    ASClassManager* manager = getClassManager();
    m_globalNames.resize(m_multinames.size());
    int privateNames = 0;
    for (int m = 0; m < m_multinames.size(); ++m) {
        const multiname& name = m_multinames[m];
        const String& text = getString(name.m_name);
        int global = -1;
        if (name.m_nsSet == 0) {
            const int nsIndex = namespaceIndexOf(m);
            if (nsIndex > 0 && m_namespaces[nsIndex].m_kind == constant::PrivateNs) {
                namespac& ns = m_namespaces[nsIndex];
                // A private name is registered once per namespace and string index. If two
                // multinames point to the same pair, the second takes the stored number and the
                // running count does not advance.
                if (!ns.m_privateNames.get(name.m_name, &global)) {
                    global = manager->registerPrivateString(m_contentKey, privateNames++, text);
                    ns.m_privateNames[name.m_name] = global;
                }
            }
        } else {
            // For a namespace set, the first namespace that already holds a private name for this
            // string supplies the number; without one the name is treated as public.
            for (int ns : getNamespaceSet(name.m_nsSet)) {
                if (getNamespace(ns).m_privateNames.get(name.m_name, &global)) break;
            }
        }
        if (global < 0) global = manager->registerGlobalString(text, true);
        m_globalNames[m] = global;
    }
}

// Creates the classes in table order, so a super class or interface from the same block is found
// only if its record comes earlier. The list of registered classes runs parallel to the instance
// records, and a duplicate leaves its entry null.
void abc_def::registerClasses() {
    ASClassManager* manager = getClassManager();
    Player* player = getPlayer();
    m_registeredClasses.resize(m_instances.size());
    for (int i = 0; i < m_instances.size(); ++i) {
        instance_info* instance = m_instances[i].get_ptr();
        const String packageName = getMultiNamespace(instance->m_name);
        const String& className = getMultinameName(instance->m_name);
        ASPackage* package = manager->findPackage(packageName, true);
        smart_ptr<ASPackage> holdPackage(package);
        // The class registered first keeps the name. The index of the newcomer is noted so that
        // clearUnusedClasses can release its methods.
        if (package->findClass(className, true)) {
            m_duplicateClasses.push_back(i);
            continue;
        }

        // A super class that is not found leaves the class without one, and without an
        // allocator: it cannot make instances (newOp says so).
        ASClass* superClass = nullptr;
        if (instance->m_superName != 0)
            superClass = manager->findClass(getMultiNamespace(instance->m_superName),
                                            getMultinameName(instance->m_superName), false);
        ASClass::Allocator allocator = superClass ? superClass->getAllocator() : nullptr;
        smart_ptr<ASClass> cls = new ASClass(player, superClass, className, allocator, ASValue(), instance);
        package->registerClass(cls.get_ptr());
        m_registeredClasses[i] = cls.get_ptr();
        for (int face : instance->m_interfaces) {
            ASClass* faceClass = manager->findClass(getMultiNamespace(face), getMultinameName(face), false);
            // An interface that is not found is left out, and the class is registered all the
            // same.
            if (faceClass) cls->addInterface(faceClass);
        }
    }
}

void abc_def::unregisterClasses(array<smart_ptr<ASObject>>& dropped) {
    for (int i = 0; i < m_registeredClasses.size() && i < m_instances.size(); ++i) {
        ASClass* registered = m_registeredClasses[i].get_ptr();
        if (!registered) continue;
        // Every class goes on the list, even one that no longer has a package, so that the caller
        // decides when the last reference falls.
        dropped.push_back(smart_ptr<ASObject>(registered));
        ASPackage* package = registered->getPackage();
        if (!package) continue;
        smart_ptr<ASPackage> hold(package);
        // The record is passed along with the name, so if another block's class now holds that
        // name, it stays in the package.
        smart_ptr<ASClass> removed = package->unregisterClassOf(registered->getName(), m_instances[i].get_ptr());
        if (removed && removed.get_ptr() != registered) dropped.push_back(smart_ptr<ASObject>(removed.get_ptr()));
    }
    m_registeredClasses.resize(0);
}

// Releases the constructor and the method traits of classes that lost their name to an earlier
// class, since no class was made from their records. Run it after registerClasses, which fills the
// list it works from.
void abc_def::clearUnusedClasses() {
    array<smart_ptr<ASObject>> dropped;
    auto drop = [&](int methodIndex) {
        if (methodIndex < 0 || methodIndex >= m_methods.size() || !m_methods[methodIndex]) return;
        dropped.push_back(smart_ptr<ASObject>(m_methods[methodIndex].get_ptr()));
        // The slot is emptied rather than removed, because methods are addressed by index and the
        // others must keep theirs. getMethod then returns null for it.
        m_methods[methodIndex] = nullptr;
    };
    for (int index : m_duplicateClasses) {
        instance_info* instance = getInstanceInfo(index);
        if (!instance) continue;
        for (const smart_ptr<traits_info>& trait : instance->getTraits()) {
            if (trait->isMethodKind()) drop(trait->m_index);
        }
        drop(instance->m_init);
    }
    m_duplicateClasses.resize(0);
    m_duplicateClasses.reserve(0);
    releaseDropped(dropped);
}

ASObject* abc_def::createObject(const String& package, const String& name) {
    ASClassManager* manager = getClassManager();
    return manager ? manager->createObject(package, name) : nullptr;
}

instance_info* abc_def::findInstance(const String& package, const String& name) {
    ASClassManager* manager = getClassManager();
    ASClass* cls = manager ? manager->findClass(package, name, true) : nullptr;
    // The result is null both for an unknown class and for one that has no instance record.
    return cls ? cls->getInstanceInfo() : nullptr;
}

AS3Function* abc_def::getClassConstructor(const String& package, const String& name) {
    instance_info* instance = findInstance(package, name);
    abc_def* block = instance ? instance->getBlock() : nullptr;
    // The constructor index counts in the method table of the block that defines the class, which
    // may be a different block from this one.
    return block ? block->getMethod(instance->m_init) : nullptr;
}

// The last script of a block is its entry point, and its initialiser is the method to run. The
// result is null for a block without scripts.
AS3Function* abc_def::getEntryScript() const {
    if (m_scripts.size() == 0) return nullptr;
    return getMethod(m_scripts.back()->m_init);
}

// Marks what the block itself keeps alive, its methods and script globals. Emptied method slots
// and globals not yet made are null and are skipped.
void abc_def::alive() {
    for (const smart_ptr<AS3Function>& method : m_methods) {
        if (method) method->thisAlive();
    }
    for (const smart_ptr<ASObject>& global : m_scriptGlobals) {
        if (global) global->thisAlive();
    }
}

}  // namespace swf

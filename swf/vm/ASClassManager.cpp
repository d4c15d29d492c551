#include "swf/vm/ASClassManager.h"

#include "swf/vm/ASClass.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASPackage.h"

namespace swf {

ASClassManager::ASClassManager() = default;

ASClassManager::~ASClassManager() { clearClasses(); }

void ASClassManager::init(Player* player) { m_player = player; }

void ASClassManager::registerPackage(ASPackage* package) const {
    if (!package) return;
    m_packages[package->getName()] = package;
}

ASPackage* ASClassManager::findPackage(const String& name, bool create) const {
    smart_ptr<ASPackage> found;
    if (m_packages.get(name, &found)) return found.get_ptr();
    if (!create) return nullptr;
    ASPackage* package = new ASPackage(getPlayer(), name);
    registerPackage(package);
    return package;
}

ASClass* ASClassManager::findClass(const String& package, const String& name, bool initialise) const {
    ASPackage* found = findPackage(package, false);
    return found ? found->findClass(name, initialise) : nullptr;
}

void ASClassManager::clearClasses() {
    m_packages.clear();
    m_player = nullptr;
}

}  // namespace swf

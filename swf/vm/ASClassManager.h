#pragma once
// The ActionScript 3 packages of one player by name. Every lookup of a class by package
// and name goes through it: the bytecode reader registers what it reads, native code
// creates objects of named classes and binds symbol classes. Names compare exactly.

#include "swf/core/SmartPtr.h"
#include "swf/core/StringHash.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class ASClass;
class ASPackage;
class Player;

class ASClassManager {
public:
    ASClassManager();
    ASClassManager(const ASClassManager&) = delete;
    ASClassManager& operator=(const ASClassManager&) = delete;
    virtual ~ASClassManager();

    // Keeps the player weakly.
    virtual void init(Player* player);
    // Null once the player is gone.
    Player* getPlayer() const { return m_player.get_ptr(); }

    // Replaces (and releases) a package of the same name.
    void registerPackage(ASPackage* package) const;
    // The package of that name; when there is none, null, or with `create` a new empty
    // package, registered.
    ASPackage* findPackage(const String& name, bool create) const;
    ASClass* findClass(const String& package, const String& name, bool initialise) const;

    const string_hash<smart_ptr<ASPackage>>& getPackages() const { return m_packages; }

protected:
    // The packages go; the player is let go.
    void clearClasses();

private:
    weak_ptr<Player> m_player;
    mutable string_hash<smart_ptr<ASPackage>> m_packages;
};

}  // namespace swf

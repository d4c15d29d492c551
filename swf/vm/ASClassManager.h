#pragma once
// The ActionScript 3 packages of one player by name, and the global string table that the
// player's bytecode blocks share: the names of their multinames, interned so that equal
// public names of every block share one index (private names get indices of their own,
// which a block of the very same bytes, such as a movie loaded again, gets once more).

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Hash.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/StringHash.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class ASClass;
class ASObject;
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
    // A new instance of the named class (initialised first) with the initial values of
    // the instance traits of its whole chain; no constructor runs. Null when the class
    // is unknown or cannot make instances, and once the player is gone. The player's heap
    // holds the object.
    ASObject* createObject(const String& package, const String& name);

    // The global string index of s. With `unique` an equal string already entered as
    // unique is reused; without, s is always appended.
    int registerGlobalString(const String& s, bool unique);
    // The global string index of the ordinal-th private name that a block of this content
    // registers: the one an earlier block of the same content got, else a new one
    // (appended like a string that is not unique).
    int registerPrivateString(uint64_t contentKey, int ordinal, const String& s);
    const String& getGlobalString(int index) const;
    int getGlobalStringCount() const { return m_globalStrings.size(); }

    const string_hash<smart_ptr<ASPackage>>& getPackages() const { return m_packages; }

protected:
    // The packages and global strings go; the player is let go.
    void clearClasses();

private:
    weak_ptr<Player> m_player;
    mutable string_hash<smart_ptr<ASPackage>> m_packages;
    array<String> m_globalStrings;
    string_hash<int> m_globalStringIndex;
    // Per block content: the private names' indices in the order the block registered them.
    hash<uint64_t, array<int>> m_privateStrings;
};

}  // namespace swf

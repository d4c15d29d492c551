#pragma once
// One ActionScript 3 bytecode block of a movie, read into memory: the constant pool
// (integers, unsigned integers, doubles, strings, namespaces, namespace sets, multinames),
// the methods as function objects, the instance, class and script records with their
// traits, and the method bodies. Reading it registers every class it defines with the
// player's class manager, interns every multiname's name into the manager's global string
// table and builds the slot maps of its scripts; it then serves the class initialiser,
// the function objects and the interpreter.
//
// A block is outside input. Every count is checked against the bytes left and every
// index against the table it points into; a block that fails a check, or ends early, is
// refused with one line of the error log and keeps nothing. Classes are registered only
// once the whole block has been read, so a refused block registers nothing; a block that
// ends takes the classes it registered out of their packages, and its methods and script
// globals that nothing else holds go with it, without waiting for a collection.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Hash.h"
#include "swf/core/RefCounted.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/WeakPtr.h"
#include "swf/vm/AbcNames.h"
#include "swf/vm/ObjectInfo.h"

namespace swf {

class AS3Function;
class ASClass;
class ASClassManager;
class ASObject;
class ASValue;
class AbcCursor;
class Player;
class Stream;
class metadata_info;

class abc_def : public RefCounted {
public:
    // The largest slot id, register file, operand stack or scope stack a block may ask
    // for: objects and frames are sized by them.
    static constexpr int kMaxSlotId = 0xFFFF;
    static constexpr int kMaxFrameSize = 0xFFFF;

    // Registers the block with the player's engine (weakly).
    abc_def(Player* player, const String& name);
    ~abc_def() override;

    // Reads the block from the stream's position to the end of the innermost open tag.
    // The methods are made for `methodPlayer` (the movie's player). False, with a line of
    // the error log, when the block is refused.
    bool read(Stream* stream, Player* methodPlayer);
    // The same over the block's bytes.
    bool read(const unsigned char* data, int size, Player* methodPlayer);

    // Null once the player is gone.
    Player* getPlayer() const { return m_player.get_ptr(); }
    const String& getName() const { return m_name; }
    // The player's engine, or null once the player is gone.
    ASClassManager* getClassManager() const;

    // The pools. Out-of-range indices read as the defaults of entry 0.
    int getIntCount() const { return m_ints.size(); }
    int getUIntCount() const { return m_uints.size(); }
    int getDoubleCount() const { return m_doubles.size(); }
    int getStringCount() const { return m_strings.size(); }
    int getNamespaceCount() const { return m_namespaces.size(); }
    int getNamespaceSetCount() const { return m_namespaceSets.size(); }
    int getMultinameCount() const { return m_multinames.size(); }
    int getInt(int index) const;
    uint32_t getUInt(int index) const;
    double getDouble(int index) const;
    const PermanentString& getString(int index) const;
    const namespac& getNamespace(int index) const;
    const array<int>& getNamespaceSet(int index) const;
    const multiname& getMultiname(int index) const;

    // The global string index of a multiname's name (-1 for an index outside the pool),
    // and the name's text from the string pool.
    int getGlobalNameIndex(int multinameIndex) const;
    const String& getMultinameName(int multinameIndex) const;

    int getMethodCount() const { return m_methods.size(); }
    int getMetadataCount() const { return m_metadata.size(); }
    int getInstanceCount() const { return m_instances.size(); }
    int getClassCount() const { return m_classCount; }
    int getScriptCount() const { return m_scripts.size(); }
    // Null outside the tables, and for methods released as a duplicate class's.
    AS3Function* getMethod(int index) const;
    instance_info* getInstanceInfo(int index) const;
    class_info* getClassInfo(int index) const;
    script_info* getScriptInfo(int index) const;

    // Checks a default value's index against the pool its constant kind names.
    bool checkConstant(AbcCursor& cursor, int kind, int index) const;
    // A constant by its kind and pool index (see constant::kind); unknown kinds, and
    // the namespace kinds, give undefined.
    void getConstant(constant::kind kind, int index, ASValue* out) const;

    // The package in which the class a multiname names is looked up. A Multiname or
    // MultinameA without a resolved namespace searches its set for a registered package
    // holding a class of that name and remembers the namespace it found; "" when none.
    const String& getMultiNamespace(int multinameIndex);
    // The namespace a multiname stands for, picked the same way without any lookup.
    const namespac& getMultiNamespaceInfo(int multinameIndex) const;

    // Through the class manager.
    ASObject* createObject(const String& package, const String& name);
    instance_info* findInstance(const String& package, const String& name);
    AS3Function* getClassConstructor(const String& package, const String& name);
    // The initialiser of the last script, the block's entry point.
    AS3Function* getEntryScript() const;

    // Script globals. Every script record has a global object (ScriptGlobal), made on
    // first use with the record's traits; a record's initialiser runs on it at most once.
    // A method belongs to the record whose initialiser it is or whose traits reach it (a
    // class trait reaches the class's initialisers and the methods of its traits); a
    // function made by newfunction to the record of the method that made it.
    //
    // The record of a method, or -1.
    int getScriptOf(int methodIndex) const;
    // A function made by newfunction: it belongs to its maker's record unless it belongs
    // to one already.
    void adoptMethod(int methodIndex, int script);
    // The record's global, or null outside the records. With `initialise`, the record's
    // initialiser runs on it first unless it ran or runs already.
    ASObject* getScriptGlobal(int script, bool initialise);
    // The entry script's global, for the movie to run the entry script on: the entry
    // record counts as initialised from then on.
    ASObject* getEntryGlobal();
    // The global of a record, other than `exceptScript` of this block, whose traits hold
    // the global name index: this block's records first, then those of the engine's other
    // blocks in their order. The record is initialised first. Null when none holds it.
    ASObject* findScriptGlobalHolding(int globalName, int exceptScript);

    // The collector's mark of the methods still present.
    void alive();

    // Gives the object the traits of the record with their initial values.
    void initializeTraits(ASObject* object, ObjectInfo* info);
    // Maps the traits of `source` into the slot and member maps of `target`: with
    // `numbered`, the Slot, Const and Class traits with a slot id of their own; without,
    // the rest, numbered after the slots already mapped. The first mapping of a name wins.
    void initializeTraitsMapping(ObjectInfo* target, ObjectInfo* source, bool numbered);
    // A script or class record: numbered traits first, then the others.
    void initializeObjectInfo(ObjectInfo* target, ObjectInfo* source);
    // A class's instance record: the unnumbered instance traits of the whole chain, the
    // root class first.
    void initializeObjectInfo(ObjectInfo* target, ASClass* cls);

private:
    bool readBlock(AbcCursor& cursor, Player* methodPlayer);
    bool read_cpool(AbcCursor& cursor);
    bool readMultiname(AbcCursor& cursor, multiname& name);
    bool checkTypeNames(AbcCursor& cursor);
    // The pool index of the namespace a multiname stands for (0 for none).
    int namespaceIndexOf(int multinameIndex) const;
    void createGlobalStringRemapping();
    void registerClasses();
    // The classes this block registered, and those that replaced them for its records
    // (symbol classes), leave their packages; they are added to `dropped`.
    void unregisterClasses(array<smart_ptr<ASObject>>& dropped);
    void clearUnusedClasses();
    // Methods and globals this block let go of leave the player's heap at once when nothing
    // else holds them.
    void releaseDropped(array<smart_ptr<ASObject>>& dropped);
    // Gives every method reached from a script record that record.
    void assignMethodsToScripts();
    void assignMethod(int methodIndex, int script);
    // The global of this block's record holding the name, unless that is `exceptScript`.
    ASObject* findOwnScriptHolding(int globalName, int exceptScript);
    void refuse(const AbcCursor& cursor);
    void clear();

    weak_ptr<Player> m_player;
    String m_name;
    array<int> m_ints;
    array<uint32_t> m_uints;
    array<double> m_doubles;
    array<PermanentString> m_strings;
    array<namespac> m_namespaces;
    array<array<int>> m_namespaceSets;
    array<multiname> m_multinames;
    String m_topLevelName;
    array<int> m_globalNames;
    array<smart_ptr<AS3Function>> m_methods;
    array<smart_ptr<metadata_info>> m_metadata;
    array<smart_ptr<instance_info>> m_instances;
    array<smart_ptr<class_info>> m_classes;
    array<smart_ptr<script_info>> m_scripts;
    array<int> m_duplicateClasses;
    // Per instance record: the class registered for it (null for a duplicate).
    array<weak_ptr<ASClass>> m_registeredClasses;
    // Per script record: its global (null until first used) and whether its initialiser
    // ran or runs.
    array<smart_ptr<ASObject>> m_scriptGlobals;
    array<uint8_t> m_scriptsStarted;
    // Per method: its script record, or -1.
    array<int> m_methodScripts;
    // The first script record whose traits hold a global name index.
    hash<int, int> m_nameScripts;
    // The instance count, known before the class records are read.
    int m_classCount = 0;
    // A hash of the block's bytes: blocks of the same bytes share their private names.
    uint64_t m_contentKey = 0;
};

}  // namespace swf

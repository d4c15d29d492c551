#pragma once
// The base of every script-visible object: named members (case-insensitive, interned
// names) in a hash table, a constructor and a prototype for ActionScript 2, a class, an
// object-info record and a slot array for ActionScript 3, a weak reference to its player
// and the collector's epoch stamp. An object made for a live player enters the player's
// heap at birth and is kept alive there until the collector finds it unreachable.
//
// Member reads look, in order, at the built-in methods of every object, the own members,
// the ActionScript 3 class's built-in methods and the prototype chain; a property found
// this way is bound to the object the read started on.

#include <climits>

#include "swf/core/ASObjectInterface.h"
#include "swf/core/ASValue.h"
#include "swf/core/FixedArray.h"
#include "swf/core/Hash.h"
#include "swf/core/SmartPtr.h"
#include "swf/runtime/StandardMember.h"
#include "swf/core/StringHashFunctors.h"
#include "swf/core/StringPointer.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class ASClass;
class ASEnvironment;
class ASFunction;
class ASProperty;
class ObjectInfo;
class Player;
class Root;
struct EventId;
struct FunctionCall;

// Interned names to values, compared without regard to case.
typedef hash<StringIPointer, ASValue, string_pointer_hash_functor> MemberTable;

class ASObject : public ASObjectInterface {
public:
    explicit ASObject(Player* player);
    ~ASObject() override;
    ASObject(const ASObject&) = delete;
    ASObject& operator=(const ASObject&) = delete;

    // The object protocol, in slot order.
    bool is(int typeId) const override;
    virtual const char* toString();
    virtual double toNumber();
    virtual bool toBool();
    virtual const char* _typeof();
    virtual ASObject* construct();
    virtual bool setStandardMember(as_standard_member member, const ASValue& value);
    virtual bool getStandardMember(as_standard_member member, ASValue* result);
    // Removes an own member whatever its flags; the prototype is not touched.
    virtual bool deleteMember(const StringI& name);
    // The result pointer must not be null; it is left as it was when nothing is found.
    virtual bool getMemberByName(const StringI& name, ASValue* result);
    // Always true. A READ_ONLY member keeps its value (the notification still runs); a
    // member holding a property runs the property's setter.
    virtual bool setMemberByName(const StringI& name, const ASValue& value);
    virtual bool getMemberByKey(const ASValue& key, ASValue* result);
    virtual bool setMemberByKey(const ASValue& key, const ASValue& value);
    virtual bool deleteMemberByKey(const ASValue& key);
    // Calls the ActionScript 2 handler of a clip event; false in ActionScript 3 movies.
    virtual bool onEvent(const EventId& id);
    // Pushes the names of the enumerable own members in member-table order.
    virtual void enumerate(ASEnvironment* env);
    // Drops every reference to an object stamped before the epoch.
    virtual void clearRefs(int epoch);
    // The collector's mark.
    virtual void thisAlive();
    virtual void copyTo(ASObject* target);
    // Prints the members and the prototype chain to standard output.
    virtual void dump(String& indent);
    virtual void dump();
    virtual ASEnvironment* getEnvironment();
    virtual void advance(float deltaSeconds);
    // Told that a member is about to be set.
    virtual void notifySetMember(const String& name, const ASValue& value);
    virtual ASObject* get_proto() const;

    // The standard member when the name is one and the object answers it, else by name.
    bool getMember(const StringI& name, ASValue* result);
    // The standard member when the name is one and the object takes it, else by name.
    bool setMember(const StringI& name, const ASValue& value);
    // Stores a built-in method or constant that enumeration skips (flag DONT_ENUM).
    void builtinMember(const StringI& name, const ASValue& value);
    // The own member of that name, or null.
    ASValue* findOwnMember(const StringI& name) const;
    const MemberTable* getMemberTable() const { return m_members; }
    // Sizes an empty member table for `count` entries ahead of a run of stores (the
    // table's growth decides the order in which the members are enumerated).
    void reserveMembers(int count);

    bool getCtor(ASValue* result) const;
    void setCtor(const ASValue& value);
    ASFunction* getConstructor() const { return m_ctor.get_ptr(); }
    void set_proto(ASObject* prototype);
    ASObject* getInstance() const { return m_instance.get_ptr(); }
    void setInstance(ASObject* instance) { m_instance = instance; }

    // ActionScript 3: the trait index of a name (-1 without object info) and the members
    // reached through it, falling back to the standard member and the name.
    int getMemberIndex(const String& name) const;
    bool getMemberAt(int index, const String& name, ASValue* result);
    bool setMemberAt(int index, const String& name, const ASValue& value);
    void initProperty(int index, ASValue& value);
    ASProperty* getProperty(int index);
    // Slots by number; false for a number outside the slot array.
    bool getSlot(int slot, ASValue* result) const;
    bool setSlot(int slot, const ASValue& value);
    void resizeSlots(int count) { m_slots.resize(count); }
    int getSlotCount() const { return m_slots.size(); }

    ASClass* getClass() const;
    void setClass(ASClass* cls);
    ObjectInfo* getObjectInfo() const;
    void setObjectInfo(ObjectInfo* info);

    // Null once the player died (the reference is then cleared).
    Player* getPlayer() const { return m_player.get_ptr(); }
    ASObject* getGlobal() const;
    Root* getRoot() const;
    int getEpoch() const { return m_epoch; }
    void setEpoch(int epoch) { m_epoch = epoch; }
    // The player's heap teardown ends every object of the heap: one that is still held
    // (by a script's value, say) lives on, but what it borrowed from its player (names
    // and texts in the player's string cache) is gone, so scripts take it as ended. A
    // script's userdata of it holds null from now on.
    void endWithPlayer();
    bool hasEnded() const { return m_epoch == kEndedEpoch; }

    // Native code that keeps the object raises the pin count and lowers it when it lets
    // go. While the count is above 0 the object is a root of its player's collector: it
    // and what it reaches are marked with every collection and never swept, so its holder
    // never finds its references cut. Pinning during a sweep marks it at once.
    void pin();
    // Nothing when the object is not pinned.
    void unpin();
    int getPinCount() const { return m_pinCount; }

    // Resolves a target path ("a/b", "a.b", "/x" from the root movie, ".." and the like
    // through getStandardMember) to an object, or null.
    ASObject* findTarget(const char* path);
    ASObject* findTarget(const ASValue& target);
    bool isInstanceOf(const ASFunction* function) const;
    // A fresh prototype for an instance made by the constructor value (ActionScript 2 new).
    ASObject* createProto(const ASValue& constructor);

    // The natives of the class Object.
    static void ctor(const FunctionCall& call);
    static void init(const FunctionCall& call);
    static ASObject* newOp(Player* player);
    static void addProperty(const FunctionCall& call);
    // registerClass(name, constructor): the constructor of the instances of the symbol
    // exported under the name (found through the environment's target).
    static void registerClass(const FunctionCall& call);
    static void hasOwnProperty(const FunctionCall& call);

protected:
    // For thisAlive overrides: beginMark() stamps the object and answers whether its
    // references are to be marked now (false when it is already marked, its player is gone,
    // or marking runs so deep that the object waits in the player's queue); a true answer
    // is followed by the marks and then endMark().
    bool beginMark();
    void markReferences();
    void endMark();

private:
    // Below every epoch a player stamps, so the heap's last sweep takes the object too.
    static constexpr int kEndedEpoch = INT_MIN;

    MemberTable* table();
    ASObject* lookUpSegment(const char* name, int length);

    MemberTable* m_members = nullptr;
    smart_ptr<ASFunction> m_ctor;
    weak_ptr<ASObject> m_instance;
    smart_ptr<ASObject> m_proto;
    weak_ptr<Player> m_player;
    int m_epoch = 0;
    int m_pinCount = 0;
    weak_ptr<ASClass> m_class;
    weak_ptr<ObjectInfo> m_objectInfo;
    fixed_array<ASValue> m_slots;
};

}  // namespace swf

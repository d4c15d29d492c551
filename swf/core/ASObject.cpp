/*
 * Carries out member access, garbage-collector marking and prototype handling for script objects.
 * A read or write by name tries the standard member first and then the hash table, which is
 * created at the first store; access by trait index goes through the object info to a slot and
 * falls back to the name. Marking and clearing share the epoch stamp: thisAlive raises it to the
 * player's epoch on what is reachable, and clearRefs then cuts references to objects whose stamp
 * is lower. A marking pass must run beginMark, the marks and endMark in that order, the last two
 * only if the first answered true. Setters, getters and notifications can change the table during
 * a call, so entries are looked up again after them.
 */
#include "swf/core/ASObject.h"

#include <cstdio>
#include <cstring>

#include "platform/engine/ScriptEngine.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/core/ASEnvironment.h"
#include "swf/vm/ASFunction.h"
#include "swf/core/ASProperty.h"
#include "swf/core/ASString.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/core/CallMethod.h"
#include "swf/core/Character.h"
#include "swf/core/ChainDepth.h"
#include "swf/vm/EventId.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Nan.h"
#include "swf/vm/ObjectInfo.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/StaticString.h"
#include "swf/core/TypeIds.h"

namespace swf {

namespace {

// A null object is not older, so empty references are left alone. The comparison is strict: with
// epoch 5, a stamp of 4 is older and a stamp of 5 is not.
bool isOlder(const ASObject* object, int epoch) { return object && object->getEpoch() < epoch; }

// Clears what a value holds on objects stamped before the epoch.
void clearValueRefs(ASValue& value, int epoch) {
    if (value.getType() == ASValue::OBJECT) {
        if (isOlder(value.toObject(), epoch)) value.setUndefined();
        return;
    }
    // Only the target is dropped here; the value goes on holding its property.
    if (value.getType() == ASValue::PROPERTY && isOlder(value.getPropertyTarget(), epoch))
        value.setPropertyTarget(nullptr);
}

}  // namespace

ASObject::ASObject(Player* player) : m_player(player) {
    // Without a player the object enters no heap, and beginMark later gives it a stamp that no
    // epoch exceeds.
    if (player) player->registerObject(this);
}

ASObject::~ASObject() {
    // A pinned object is still listed with its player and known to the script engine, so both must
    // forget the pointer before the memory goes. The player may have died first, in which case
    // only the engine is told.
    if (m_pinCount > 0) {
        if (Player* player = getPlayer()) player->removePinned(this);
        // Scripts pin what they hold: a userdata of this object now holds null.
        engine::scriptObjectEnded(this);
    }
    if (!m_members) return;
    // The table was built by placement new in table(), so it is destroyed by hand and its memory
    // is returned with the same size that was asked for.
    m_members->~MemberTable();
    free_internal(m_members, sizeof(MemberTable));
    m_members = nullptr;
}

// Creates the table on first need. Code that only reads tests m_members instead, so that looking
// at an object without members allocates nothing.
MemberTable* ASObject::table() {
    if (!m_members) m_members = new (malloc_internal(sizeof(MemberTable), MemHint_None)) MemberTable();
    return m_members;
}

// The result points at the entry inside the table, so writing through it changes the member. Fetch
// it again after anything that may add or remove members.
ASValue* ASObject::findOwnMember(const StringI& name) const {
    if (!m_members) return nullptr;
    const int index = m_members->find_index(StringIPointer(&name));
    return index < 0 ? nullptr : &m_members->entry_at(index).second;
}

void ASObject::reserveMembers(int count) {
    // A table that already has entries keeps its capacity, so the enumeration order of existing
    // members does not shift.
    if (count <= 0 || (m_members && m_members->size() > 0)) return;
    table()->set_raw_capacity(count);
}

bool ASObject::is(int typeId) const { return typeId == AS_OBJECT; }

const char* ASObject::toString() {
    ASClass* cls = getClass();
    if (!cls) return "[object Object]";
    // One buffer serves every object, so the text lasts only until the next call that fills it.
    // The fixed parts and the terminator take 10 bytes, which leaves 246 for the class name; a
    // longer one is cut and loses the closing bracket.
    static char s_text[256];
    std::snprintf(s_text, sizeof s_text, "[object %s]", cls->getName().c_str());
    return s_text;
}

double ASObject::toNumber() {
    double value = 0;
    // Goes through the virtual toString, so a subclass that changes its text changes its number
    // too. Text that does not parse gives NaN.
    return ASString::toNumber(&value, toString()) ? value : getNAN();
}

bool ASObject::toBool() { return true; }

const char* ASObject::_typeof() { return "object"; }

ASObject* ASObject::construct() { return this; }

bool ASObject::setStandardMember(as_standard_member, const ASValue&) { return false; }

bool ASObject::getStandardMember(as_standard_member, ASValue*) { return false; }

bool ASObject::deleteMember(const StringI& name) {
    if (!m_members) return false;
    MemberTable::const_iterator it = static_cast<const MemberTable*>(m_members)->find(StringIPointer(&name));
    if (it.isEnd()) return false;
    m_members->erase(it);
    return true;
}

bool ASObject::getMemberByName(const StringI& name, ASValue* result) {
    // Asked before the own members, so a member stored under one of these names does not hide the
    // built-in when read by name.
    if (get_builtin(BUILTIN_OBJECT_METHOD, name, result)) return true;

    bool found = false;
    if (const ASValue* own = findOwnMember(name)) {
        *result = *own;
        found = true;
    } else {
        if (ASClass* cls = getClass()) {
            if (cls->findBuiltinMethod(name, result)) return true;
        }
        // Held for the whole lookup, because a standard member of the prototype may run code that
        // replaces m_proto.
        smart_ptr<ASObject> proto(m_proto.get_ptr());
        if (!proto) return false;
        // The prototype chain is walked by recursion; the guard ends a chain that is circular or
        // too long, and the name then counts as not found.
        ChainDepthGuard depth;
        if (depth.tooDeep()) return false;
        const as_standard_member id = getStandardMemberID(name);
        found = (id != M_INVALID_MEMBER && proto->getStandardMember(id, result)) || proto->getMemberByName(name, result);
    }
    // Rebinding happens at each level on the way out, so the outermost object wins: for a property
    // found on P, the prototype of A, the inner call binds it to P and the outer one then to A,
    // and the accessor sees A.
    if (found && result->getType() == ASValue::PROPERTY) result->setPropertyTarget(this);
    return found;
}

bool ASObject::setMemberByName(const StringI& name, const ASValue& given) {
    Player* player = getPlayer();
    // An object of no player (the built-in natives that every player shares) outlives the
    // players whose scripts write to it: its names go to the library's cache and its texts
    // are its own copies, never pointers into a player's string cache.
    const StringI* key = &name;
    if (!player)
        key = &getStaticString(name);
    else if (!name.isPermanent())
        key = &asStringI(*player->getStringCache().get(name));
    ASValue ownText;
    if (!player && given.getType() == ASValue::SHARED_STRING) {
        ownText.setString(given.toString().c_str());
        // Flags are carried over so that a text marked DONT_ENUM or READ_ONLY stays so in the
        // copy.
        ownText.setFlags(given.getFlags());
    }
    // ownText is a string only when the copy above was made; otherwise the given value is used
    // directly.
    const ASValue& value = ownText.isString() ? ownText : given;

    ASValue* own = findOwnMember(*key);
    if (!own) {
        notifySetMember(*key, value);
        // The notification is virtual and may itself have stored this member, so a second lookup
        // decides between overwriting and adding; adding blindly could enter the name twice.
        own = findOwnMember(*key);
        if (own)
            *own = value;
        else
            table()->add(StringIPointer(key), value);
        return true;
    }

    if (own->getType() == ASValue::PROPERTY) {
        ASValue property;
        // Read back through getMember to get a copy of the property bound to this object, which
        // the setter needs as its target. The entry itself is not replaced, and no notification is
        // sent.
        if (getMember(*key, &property) && property.getType() == ASValue::PROPERTY) property.setProperty(value);
        return true;
    }

    notifySetMember(*key, value);
    // The pointer from before the notification may be stale, since an override can delete the
    // member or make the table grow.
    own = findOwnMember(*key);
    if (!own) {
        table()->add(StringIPointer(key), value);
        return true;
    }
    if (!(own->getFlags() & ASValue::READ_ONLY)) *own = value;
    return true;
}

bool ASObject::getMemberByKey(const ASValue& key, ASValue* result) {
    // The key's text may be built in this buffer, and the name refers to it, so the buffer has to
    // outlive the lookup.
    String buffer;
    const StringI& name = asStringI(key.toString(buffer));
    return getMember(name, result);
}

bool ASObject::setMemberByKey(const ASValue& key, const ASValue& value) {
    String buffer;
    const StringI& name = asStringI(key.toString(buffer));
    return setMember(name, value);
}

bool ASObject::deleteMemberByKey(const ASValue& key) {
    String buffer;
    return deleteMember(asStringI(key.toString(buffer)));
}

bool ASObject::onEvent(const EventId& id) {
    Player* player = getPlayer();
    if (!player || player->isAS3()) return false;
    const StringI& name = id.get_function_name();
    if (name.length() == 0) return false;
    ASValue method;
    if (!getMember(name, &method)) return false;

    ASEnvironment env(player, 1000);
    const int count = id.getArgCount();
    // Arguments are pushed last to first, so the first one ends on top, where the top index passed
    // to call_method points. With two arguments the order is args[1], args[0]; with none, m_args
    // is not touched.
    for (int i = count - 1; i >= 0; --i) env.push((*id.m_args)[i]);
    call_method(method, &env, ASValue(this), count, env.getTopIndex(), "???");
    return true;
}

void ASObject::enumerate(ASEnvironment* env) {
    if (!m_members || !env) return;
    for (MemberTable::iterator it = m_members->begin(); it != m_members->end(); ++it) {
        if (it->second.getFlags() & ASValue::DONT_ENUM) continue;
        env->push(it->first.pointer);
    }
}

// Meant to run once marking has stamped everything reachable; earlier, it would cut references to
// live objects not yet visited. The class, object info, instance and player are weak references
// and need no clearing here.
void ASObject::clearRefs(int epoch) {
    if (m_members) {
        for (MemberTable::iterator it = m_members->begin(); it != m_members->end(); ++it)
            clearValueRefs(it->second, epoch);
    }
    for (int i = 0; i < m_slots.size(); ++i) clearValueRefs(m_slots[i], epoch);
    if (isOlder(m_proto.get_ptr(), epoch)) m_proto = nullptr;
    if (isOlder(m_ctor.get_ptr(), epoch)) m_ctor = nullptr;
}

bool ASObject::beginMark() {
    Player* player = getPlayer();
    if (!player) {
        // The highest possible stamp means isOlder is never true for an object without a player,
        // so no collection cuts references to it.
        m_epoch = INT_MAX;
        return false;
    }
    // Already stamped in this collection. This test is what ends the marking of reference cycles.
    if (m_epoch >= player->getEpoch()) return false;
    // The stamp is set only after the player lets the mark in. An object put off because of depth
    // keeps its old stamp, so its later visit passes the test above.
    if (!player->enterMark(this)) return false;
    m_epoch = player->getEpoch();
    return true;
}

void ASObject::markReferences() {
    const int epoch = m_epoch;
    if (m_members) {
        for (MemberTable::iterator it = m_members->begin(); it != m_members->end(); ++it) {
            ASObject* member = it->second.toObject();
            // Testing the stamp first spares a virtual call for members already marked. Slots,
            // prototype and constructor are called directly and rely on beginMark to turn repeats
            // away.
            if (isOlder(member, epoch)) member->thisAlive();
        }
    }
    for (int i = 0; i < m_slots.size(); ++i) {
        if (ASObject* slot = m_slots[i].toObject()) slot->thisAlive();
    }
    if (ASObject* proto = m_proto.get_ptr()) proto->thisAlive();
    if (ASFunction* ctor = m_ctor.get_ptr()) ctor->thisAlive();
}

void ASObject::endMark() {
    if (Player* player = getPlayer()) player->leaveMark();
}

void ASObject::thisAlive() {
    // False also means that endMark must not be called, as enterMark was not passed and leaveMark
    // would have nothing to match.
    if (!beginMark()) return;
    markReferences();
    endMark();
}

void ASObject::pin() {
    // Only the step from 0 to 1 registers the object. After two pins, one unpin leaves the count
    // at 1 and the object stays a root.
    if (++m_pinCount > 1) return;
    Player* player = getPlayer();
    if (!player) return;
    player->addPinned(this);
    // While a collection is under way the roots may already have been walked, so a newly pinned
    // object would keep an old stamp and could be swept unless it is marked here.
    if (player->getSweepState() != Player::SWEEP_IDLE) thisAlive();
}

void ASObject::endWithPlayer() {
    m_epoch = kEndedEpoch;
    // The pin count is left as it is, so holders can still call unpin once for each pin they made.
    if (m_pinCount > 0) engine::scriptObjectEnded(this);
}

void ASObject::unpin() {
    if (m_pinCount <= 0) return;
    if (--m_pinCount > 0) return;
    if (Player* player = getPlayer()) player->removePinned(this);
}

void ASObject::copyTo(ASObject* target) {
    if (!target || target == this) return;
    // Walked by slot and read afresh each step: the target's setters may run scripts that
    // change this table.
    for (int i = 0; m_members && i <= m_members->sizeMask(); ++i) {
        const MemberTable::Entry& entry = m_members->entry_at(i);
        if (entry.isEmpty()) continue;
        const StringI& name = asStringI(*entry.first.pointer);
        // Copied out of the entry, since storing it in the target may run a script that moves or
        // removes that entry.
        const ASValue value(entry.second);
        target->setMember(name, value);
    }
}

void ASObject::dump(String& indent) {
    ChainDepthGuard depth;
    if (depth.tooDeep()) return;
    indent += "  ";
    // Points into indent's buffer, so it may be used only until the prototype's dump, which
    // appends to the same string.
    const char* pad = indent.c_str();
    std::printf("%s*** object 0x%p ***\n", pad, static_cast<void*>(this));
    if (m_members) {
        for (MemberTable::iterator it = m_members->begin(); it != m_members->end(); ++it) {
            const char* name = it->first.pointer->c_str();
            const ASValue& value = it->second;
            if (value.getType() == ASValue::PROPERTY) {
                ASProperty* property = value.toProperty();
                std::printf("%s%s: <ASProperty 0x%p, target 0x%p, getter 0x%p, setter 0x%p>\n", pad, name,
                            static_cast<void*>(property), static_cast<void*>(value.getPropertyTarget()),
                            static_cast<void*>(property ? property->getGetter() : nullptr),
                            static_cast<void*>(property ? property->getSetter() : nullptr));
            } else if (ASObject* object = value.toObject()) {
                const char* kind = "ASObject";
                if (object->is(AS_S_FUNCTION))
                    kind = "ASScriptFunction";
                else if (object->is(AS_3_FUNCTION))
                    kind = "as_3_function";
                else if (object->is(AS_FUNCTION))
                    kind = "ASCppFunction";
                std::printf("%s%s: <%s 0x%p>\n", pad, name, kind, static_cast<void*>(object));
            } else {
                std::printf("%s%s: %s\n", pad, name, value.toCStr());
            }
        }
    }
    if (ASObject* proto = m_proto.get_ptr()) proto->dump(indent);
    // Takes off the two spaces added above, so the caller gets its indent back unchanged. The
    // early return for depth comes before they are added.
    indent.resize(indent.length() - 2);
}

void ASObject::dump() {
    String indent;
    dump(indent);
}

ASEnvironment* ASObject::getEnvironment() { return nullptr; }

void ASObject::advance(float) {}

void ASObject::notifySetMember(const String&, const ASValue&) {}

ASObject* ASObject::get_proto() const { return m_proto.get_ptr(); }

bool ASObject::getMember(const StringI& name, ASValue* result) {
    const as_standard_member id = getStandardMemberID(name);
    if (id != M_INVALID_MEMBER && getStandardMember(id, result)) return true;
    return getMemberByName(name, result);
}

bool ASObject::setMember(const StringI& name, const ASValue& value) {
    const as_standard_member id = getStandardMemberID(name);
    if (id != M_INVALID_MEMBER && setStandardMember(id, value)) return true;
    return setMemberByName(name, value);
}

void ASObject::builtinMember(const StringI& name, const ASValue& value) {
    // Works on a copy because the caller's value is const and must keep its own flags.
    ASValue hidden(value);
    hidden.setFlags(ASValue::DONT_ENUM);
    setMember(name, hidden);
}

bool ASObject::getCtor(ASValue* result) const {
    if (!m_ctor) return false;
    result->setObject(m_ctor.get_ptr());
    return true;
}

void ASObject::setCtor(const ASValue& value) { m_ctor = value.toFunction(); }

void ASObject::set_proto(ASObject* prototype) { m_proto = prototype; }

int ASObject::getMemberIndex(const String& name) const {
    ObjectInfo* info = getObjectInfo();
    return info ? info->getMemberIndex(name) : -1;
}

bool ASObject::getMemberAt(int index, const String& name, ASValue* result) {
    ObjectInfo* info = getObjectInfo();
    if (info && index >= 0) {
        const int slot = info->getSlotIndex(index);
        if (slot >= 0 && slot < m_slots.size()) {
            const ASValue& value = m_slots[slot];
            if (ASProperty* property = value.toProperty()) {
                // The getter may overwrite this very slot; the extra reference keeps the property
                // alive until the call returns.
                smart_ptr<ASProperty> hold(property);
                property->get(this, result);
            } else {
                *result = value;
            }
            return true;
        }
    }
    // Reached when there is no object info, the index is negative, or the slot lies outside the
    // array. With 4 slots, an index that maps to slot 5 is resolved by name.
    return getMember(asStringI(name), result);
}

bool ASObject::setMemberAt(int index, const String& name, const ASValue& value) {
    ObjectInfo* info = getObjectInfo();
    if (info && index >= 0) {
        const int slot = info->getSlotIndex(index);
        if (slot >= 0 && slot < m_slots.size()) {
            if (ASProperty* property = m_slots[slot].toProperty()) {
                // Held for the same reason as in getMemberAt: a setter can replace the slot that
                // owns the property.
                smart_ptr<ASProperty> hold(property);
                property->set(this, value);
            } else {
                m_slots[slot] = value;
            }
            return true;
        }
    }
    return setMember(asStringI(name), value);
}

// Does nothing when the index leads to no existing slot, so the slot array must be sized before
// properties are set up.
void ASObject::initProperty(int index, ASValue& value) {
    ObjectInfo* info = getObjectInfo();
    if (!info || index < 0) return;
    const int slot = info->getSlotIndex(index);
    if (slot < 0 || slot >= m_slots.size()) return;
    // Stored unbound, then bound: assigning a bound property would run its getter.
    m_slots[slot] = value;
    m_slots[slot].setPropertyTarget(this);
}

ASProperty* ASObject::getProperty(int index) {
    ObjectInfo* info = getObjectInfo();
    if (!info || index < 0) return nullptr;
    const int slot = info->getSlotIndex(index);
    if (slot < 0 || slot >= m_slots.size()) return nullptr;
    return m_slots[slot].toProperty();
}

bool ASObject::getSlot(int slot, ASValue* result) const {
    if (slot < 0 || slot >= m_slots.size()) return false;
    *result = m_slots[slot];
    return true;
}

bool ASObject::setSlot(int slot, const ASValue& value) {
    if (slot < 0 || slot >= m_slots.size()) return false;
    m_slots[slot] = value;
    return true;
}

ASClass* ASObject::getClass() const { return m_class.get_ptr(); }

void ASObject::setClass(ASClass* cls) { m_class = cls; }

ObjectInfo* ASObject::getObjectInfo() const { return m_objectInfo.get_ptr(); }

void ASObject::setObjectInfo(ObjectInfo* info) { m_objectInfo = info; }

ASObject* ASObject::getGlobal() const {
    Player* player = getPlayer();
    return player ? player->getGlobal() : nullptr;
}

Root* ASObject::getRoot() const {
    Player* player = getPlayer();
    return player ? player->getRoot() : nullptr;
}

ASObject* ASObject::lookUpSegment(const char* name, int length) {
    const StringI segment(name, length);
    ASValue value;
    if (!getMember(segment, &value)) return nullptr;
    return value.toObject();
}

// For "/a/b" the leading slash moves to the root movie, "a" is looked up there, and "b" is looked
// up in the result. A null path, a missing root movie or a segment that names no object gives
// null.
ASObject* ASObject::findTarget(const char* path) {
    if (!path) return nullptr;
    // Each segment hands the rest of the path to the object it names, as a recursive
    // resolution would, but in a loop: paths come from movies.
    ASObject* current = this;
    // Keeps the current object alive while its members are read, because a getter run by the
    // lookup may drop the last other reference to it.
    smart_ptr<ASObject> hold;
    const char* rest = path;
    for (;;) {
        // An empty path names the starting object, and a path ending in a separator, such as "a/",
        // names the object before it.
        if (*rest == 0) return current;
        if (*rest == '/') {
            Root* root = current->getRoot();
            Character* movie = root ? root->getRootMovie() : nullptr;
            if (!movie) return nullptr;
            current = movie;
            hold = current;
            ++rest;
            continue;
        }
        // A slash takes precedence over a dot: in "a.b/c" the first segment is "a.b", looked up
        // whole. Dots separate only when no slash is left in the rest.
        const char* split = std::strchr(rest, '/');
        if (!split) {
            split = std::strchr(rest, '.');
            // Two dots in a row are not separators, so ".." reaches lookUpSegment as one name.
            if (split && split[1] == '.') split = nullptr;
        }
        if (!split) return current->lookUpSegment(rest, static_cast<int>(std::strlen(rest)));
        ASObject* next = current->lookUpSegment(rest, static_cast<int>(split - rest));
        if (!next) return nullptr;
        current = next;
        hold = current;
        rest = split + 1;
    }
}

ASObject* ASObject::findTarget(const ASValue& target) {
    if (target.isString()) return findTarget(target.toCStr());
    return target.toObject();
}

bool ASObject::isInstanceOf(const ASFunction* function) const {
    // Covers the recursion through both constructors and prototypes, either of which can form a
    // loop.
    ChainDepthGuard depth;
    if (depth.tooDeep()) return false;

    // Without a constructor of its own the object counts as made by the Object native.
    const ASFunction* ctor = m_ctor.get_ptr();
    if (!function) return false;
    if (is(AS_FUNCTION) && static_cast<const ASFunction*>(this) == function) return true;

    // Script functions match by identity, while natives are compared below by the function they
    // wrap, so two ASCppFunction objects around one native count as the same constructor.
    if (ctor == function && (function->is(AS_S_FUNCTION) || function->is(AS_3_FUNCTION))) return true;
    if (function->is(AS_C_FUNCTION)) {
        const NativeFunction wanted = static_cast<const ASCppFunction*>(function)->getNative();
        if (!ctor && wanted == &ASObject::ctor) return true;
        if (ctor && ctor->is(AS_C_FUNCTION) && static_cast<const ASCppFunction*>(ctor)->getNative() == wanted)
            return true;
    }
    if (ctor && ctor->isInstanceOf(function)) return true;
    if (ctor && function->is(AS_CLASS)) {
        const ASFunction* classCtor = static_cast<const ASClass*>(function)->getConstructor();
        // A class without a constructor passes null here, which the test near the top answers with
        // false.
        if (ctor->isInstanceOf(classCtor)) return true;
    }
    ASClass* cls = getClass();
    if (cls && cls->getInstanceInfo()) {
        ASClass* other = function->getClass();
        if (other && cls->isInstanceOf(other)) return true;
    }
    const ASObject* proto = m_proto.get_ptr();
    // Each prototype is asked the full set of questions, so a constructor recorded on any level of
    // the chain counts, as far as the depth guard allows.
    return proto && proto->isInstanceOf(function);
}

ASObject* ASObject::createProto(const ASValue& constructor) {
    smart_ptr<ASObject> prototype(new ASObject(getPlayer()));
    prototype->setInstance(getInstance());
    // From here m_proto shares ownership, which keeps the prototype alive after the local
    // reference ends and the raw pointer is returned.
    m_proto = prototype.get_ptr();

    if (ASObject* ctorObject = constructor.toObject()) {
        static const StringI s_prototype("prototype");
        ASValue protoValue;
        // The standard member is asked first; the lookup by name serves constructors that do not
        // answer it.
        if (!ctorObject->getStandardMember(M_PROTOTYPE, &protoValue)) ctorObject->getMemberByName(s_prototype, &protoValue);
        smart_ptr<ASObject> source(protoValue.toObject());
        if (source) {
            // The prototype's members are copied onto the instance itself and may overwrite its
            // own, so those are saved first and put back afterwards. If the instance has x = 1 and
            // the prototype x = 5, the copy makes x 5 and the loop below restores 1.
            MemberTable saved;
            if (m_members) saved = *m_members;
            source->copyTo(this);
            for (MemberTable::iterator it = saved.begin(); it != saved.end(); ++it) {
                const StringI& name = asStringI(*it->first.pointer);
                const ASValue& old = it->second;
                ASValue current;
                if (!getMember(name, &current)) continue;
                // The prototype brought a property under this name: the saved plain value is
                // handed to its setter, so that the property is not replaced by the value.
                if (current.getType() == ASValue::PROPERTY && old.getType() != ASValue::PROPERTY)
                    current.setProperty(old);
                else if (current != old)
                    setMember(name, old);
            }
            // Gives the new prototype the constructor of the object it was copied from, so
            // isInstanceOf, following the prototype chain, also finds the parent's constructor.
            if (ASFunction* sourceCtor = source->getConstructor()) prototype->m_ctor = sourceCtor;
        }
    }
    // Recorded even when the constructor has no prototype object to copy from.
    setCtor(constructor);
    return prototype.get_ptr();
}

}  // namespace swf

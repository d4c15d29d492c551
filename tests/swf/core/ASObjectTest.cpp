// Script objects: member rules, prototypes, paths, instance tests and clip events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/core/ASProperty.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/core/CallMethod.h"
#include "swf/vm/EventId.h"
#include "swf/vm/ObjectInfo.h"
#include "swf/runtime/PropertyNumbers.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/StaticString.h"
#include "swf/core/TypeIds.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::enumerated;
using swftest::get;
using swftest::native;
using swftest::set;
using swftest::tagGetter;
using swftest::text;

namespace {

// Logs the name of each notified store in order, duplicates included, so a test can tell a store
// that was reported from one that was not.
class NotifyingObject : public ASObject {
public:
    explicit NotifyingObject(Player* player) : ASObject(player) {}
    void notifySetMember(const String& name, const ASValue&) override { notified.push_back(name.c_str()); }
    std::vector<std::string> notified;
};

// A native function is a plain function pointer with no captured state, so the setter leaves its
// argument in a global. Tests clear it before use, so that a value from an earlier test cannot
// satisfy a check, and again when they finish.
ASValue g_setterSaw;
void storingSetter(const FunctionCall& call) { g_setterSaw = call.arg(0); }

class ASObjectRules : public swftest::PlayerFixture {};

}  // namespace

TEST_F(ASObjectRules, NamesIgnoreCaseAndAreInterned) {
    smart_ptr<ASObject> object = new ASObject(player());
    set(object, "Score", ASValue(1));
    for (const char* spelling : {"score", "SCORE", "sCoRe", "Score"}) EXPECT_EQ(1.0, get(object, spelling).toNumber()) << spelling;
    set(object, "SCORE", ASValue(2));
    // The second store used a different spelling. A table that told case apart would hold two
    // entries here.
    ASSERT_EQ(1, object->getMemberTable()->size());
    EXPECT_EQ(2.0, get(object, "score").toNumber());
    // The stored key is the player's interned copy of the first spelling.
    const MemberTable::Entry& entry = object->getMemberTable()->entry_at(object->getMemberTable()->begin().get_index());
    EXPECT_TRUE(entry.first.pointer->isPermanent());
    EXPECT_STREQ("Score", entry.first.pointer->c_str());
}

TEST_F(ASObjectRules, BuiltinMethodShadowsOwnMember) {
    smart_ptr<ASObject> object = new ASObject(player());
    set(object, "hasOwnProperty", ASValue(5));
    set(object, "x", ASValue(1));
    // The member stored above holds 5, so getting a function back shows that the builtin is found
    // first. The upper-case spelling shows that this lookup ignores case too.
    const ASValue method = get(object, "HASOWNPROPERTY");
    ASSERT_TRUE(method.isFunction());

    ASEnvironment env(player(), 1000);
    env.push(ASValue("x"));
    // The argument is read from the environment's stack at the index passed in. The second call
    // can therefore push "missing" above "x" and pass the new top index, without popping first.
    EXPECT_TRUE(call_method(method, &env, ASValue(object.get_ptr()), 1, env.getTopIndex(), "hasOwnProperty").toBool());
    env.push(ASValue("missing"));
    EXPECT_FALSE(call_method(method, &env, ASValue(object.get_ptr()), 1, env.getTopIndex(), "hasOwnProperty").toBool());
}

TEST_F(ASObjectRules, ReadOnlyMemberKeepsItsValueButStillNotifies) {
    smart_ptr<NotifyingObject> object = new NotifyingObject(player());
    ASValue locked(1);
    // The flag travels with the value, so the first store both writes 1 and locks the member. The
    // store of 99 is dropped, yet both attempts appear in notified.
    locked.setFlags(ASValue::READ_ONLY);
    set(object, "locked", locked);
    set(object, "locked", ASValue(99));
    EXPECT_EQ(1.0, get(object, "locked").toNumber());
    EXPECT_EQ((std::vector<std::string>{"locked", "locked"}), object->notified);
}

TEST_F(ASObjectRules, AssignmentToAPropertyRunsItsSetter) {
    smart_ptr<NotifyingObject> object = new NotifyingObject(player());
    g_setterSaw = ASValue();
    ASValue getter = native(&tagGetter);
    ASValue setter = native(&storingSetter);
    object->setMemberByName(StringI("p"), ASValue(new ASProperty(getter, setter)));
    // Forgets anything reported while the property itself was being stored, so the check below
    // covers the assignment alone.
    object->notified.clear();

    set(object, "P", ASValue("assigned"));
    EXPECT_STREQ("assigned", g_setterSaw.toCStr());
    EXPECT_TRUE(object->notified.empty());
    // findOwnMember returns the raw entry. It is still the property, so the assignment went
    // through the setter and did not overwrite the accessor pair with a string.
    EXPECT_EQ(ASValue::PROPERTY, object->findOwnMember(StringI("p"))->getType());
    g_setterSaw = ASValue();
}

TEST_F(ASObjectRules, PrototypePropertyBindsToTheObjectReadFrom) {
    smart_ptr<ASObject> proto = new ASObject(player());
    proto->setMemberByName(StringI("tagged"), ASValue(new ASProperty(native(&tagGetter), ASValue())));
    set(proto, "tag", ASValue("proto"));
    smart_ptr<ASObject> object = new ASObject(player());
    object->set_proto(proto);
    set(object, "tag", ASValue("origin"));

    ASValue read;
    // The read yields the property bound to its target, not the getter's result; text then runs
    // the getter.
    ASSERT_TRUE(object->getMemberByName(StringI("tagged"), &read));
    EXPECT_EQ(object.get_ptr(), read.getPropertyTarget());
    EXPECT_EQ("origin", text(read));
}

TEST_F(ASObjectRules, DeleteIgnoresFlagsAndReexposesThePrototype) {
    smart_ptr<ASObject> proto = new ASObject(player());
    set(proto, "x", ASValue(1));
    smart_ptr<ASObject> object = new ASObject(player());
    object->set_proto(proto);
    ASValue own(2);
    own.setFlags(ASValue::DONT_DELETE | ASValue::READ_ONLY);
    set(object, "x", own);
    EXPECT_EQ(2.0, get(object, "x").toNumber());

    // Neither DONT_DELETE nor READ_ONLY stops the deletion, and the name matches in another case.
    // With the own 2 gone, the prototype's 1 shows through. The second delete returns false
    // because it does not reach into the prototype.
    EXPECT_TRUE(object->deleteMember(StringI("X")));
    EXPECT_EQ(1.0, get(object, "x").toNumber());
    EXPECT_FALSE(object->deleteMember(StringI("x")));
    EXPECT_TRUE(object->deleteMemberByKey(ASValue("unknown")) == false);
}

TEST_F(ASObjectRules, EnumerationSkipsHiddenAndInheritedInSlotOrder) {
    smart_ptr<ASObject> proto = new ASObject(player());
    set(proto, "inherited", ASValue(0));
    smart_ptr<ASObject> object = new ASObject(player());
    object->set_proto(proto);
    const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota"};
    for (const char* name : names) set(object, name, ASValue(name));
    object->builtinMember(StringI("hidden"), ASValue(1));

    // The expected order is read from the table itself, because a hash table's slot order need not
    // be the order of insertion. The hidden member carries DONT_ENUM, so nine of the ten entries
    // remain.
    std::vector<std::string> slotOrder;
    for (auto it = object->getMemberTable()->begin(); it != object->getMemberTable()->end(); ++it) {
        if (!(it->second.getFlags() & ASValue::DONT_ENUM)) slotOrder.push_back(it->first.pointer->c_str());
    }
    EXPECT_EQ(9u, slotOrder.size());
    EXPECT_EQ(slotOrder, enumerated(object));

    // copyTo visits in the same order.
    smart_ptr<NotifyingObject> copy = new NotifyingObject(player());
    object->copyTo(copy);
    std::vector<std::string> withHidden;
    for (auto it = object->getMemberTable()->begin(); it != object->getMemberTable()->end(); ++it)
        withHidden.push_back(it->first.pointer->c_str());
    // Unlike enumeration, copyTo carries hidden members across, so this list has all ten names.
    // The inherited one is in neither list.
    EXPECT_EQ(withHidden, copy->notified);
}

TEST_F(ASObjectRules, FindTargetPaths) {
    Root* root = new Root(player());
    smart_ptr<Root> keepRoot(root);
    smart_ptr<swftest::TestClip> movie = new swftest::TestClip(player(), nullptr);
    root->setRootMovie(movie);
    // The tree is movie.a = a, movie.x = b, a.b = b and a.n = 5. Since b can be reached by two
    // routes, both relative and absolute paths can be checked against it.
    smart_ptr<swftest::TestClip> a = new swftest::TestClip(player(), movie);
    smart_ptr<swftest::TestClip> b = new swftest::TestClip(player(), a);
    set(movie, "a", ASValue(a.get_ptr()));
    set(movie, "x", ASValue(b.get_ptr()));
    set(a, "b", ASValue(b.get_ptr()));
    set(a, "n", ASValue(5));

    struct Case {
        const char* path;
        ASObject* expected;
    };
    // The search starts at a. "../a/b" climbs to movie, then goes down through a to b, while a
    // leading slash starts from the root movie, so "/x" is b. "n" holds a number, which is no
    // target and cannot be stepped through. An empty path gives a itself, and a trailing slash
    // changes nothing.
    const Case cases[] = {
        {"", a},           {"b", b},          {"..", movie},       {"../a/b", b},      {"b/..", a},
        {"../a.b", b},     {"n", nullptr},    {"n/x", nullptr},    {"n.x", nullptr},   {"missing/b", nullptr},
        {"/x", b},         {"/", movie},      {"/a/b", b},         {"b/", b},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, a->findTarget(c.path)) << "'" << c.path << "'";
    EXPECT_EQ(movie->findTarget("a/b"), movie->findTarget("a.b"));
    // A string value is taken as a path and an object value is its own target, but a number is
    // neither and gives null.
    EXPECT_EQ(b.get_ptr(), a->findTarget(ASValue("b")));
    EXPECT_EQ(a.get_ptr(), a->findTarget(ASValue(a.get_ptr())));
    EXPECT_EQ(nullptr, a->findTarget(ASValue(3)));
}

TEST_F(ASObjectRules, DeepPathsDoNotRecurse) {
    smart_ptr<ASObject> object = new ASObject(player());
    set(object, "s", ASValue(object.get_ptr()));
    std::string path;
    // The object holds itself as s, so each of the 200000 steps lands on the same object. A lookup
    // that made one nested call per step could run out of stack.
    for (int i = 0; i < 200000; ++i) path += "s/";
    EXPECT_EQ(object.get_ptr(), object->findTarget(path.c_str()));
    set(object, "s", ASValue());  // break the self cycle
}

TEST_F(ASObjectRules, PrototypeCycleEndsTheLookup) {
    smart_ptr<ASObject> a = new ASObject(player());
    smart_ptr<ASObject> b = new ASObject(player());
    a->set_proto(b);
    b->set_proto(a);
    // The 7 is a marker: a failed lookup has to leave the caller's value untouched. The instance
    // test below must also come to an end on the same cycle.
    ASValue result(7);
    EXPECT_FALSE(a->getMemberByName(StringI("nowhere"), &result));
    EXPECT_EQ(7.0, result.toNumber());
    ASValue fn = native(&ASObject::init);
    EXPECT_FALSE(a->isInstanceOf(fn.toFunction()));
    // Unlinks the pair before the smart pointers go, so that the two objects are not left holding
    // each other.
    a->set_proto(nullptr);
}

TEST_F(ASObjectRules, CreateProtoKeepsTheInstanceMembers) {
    g_setterSaw = ASValue();
    smart_ptr<ASCppFunction> ctor = new ASCppFunction(player(), &ASObject::init);
    ASObject* shared = ctor->getPrototype();
    set(shared, "fromProto", ASValue(1));
    set(shared, "both", ASValue("proto"));
    shared->setMemberByName(StringI("prop"), ASValue(new ASProperty(native(&tagGetter), native(&storingSetter))));
    smart_ptr<ASCppFunction> protoCtor = new ASCppFunction(player(), &ASObject::ctor);
    shared->setCtor(ASValue(protoCtor.get_ptr()));

    smart_ptr<ASObject> instance = new ASObject(player());
    set(instance, "both", ASValue("instance"));
    set(instance, "prop", ASValue("old"));
    // The instance already has both and prop when the prototype object is put in. Its own
    // "instance" must still win over "proto", while the old value of prop is handed to the setter
    // of the prototype's property, which is why g_setterSaw ends up as "old".
    ASObject* made = instance->createProto(ASValue(ctor.get_ptr()));

    EXPECT_EQ(made, instance->get_proto());
    // The two constructors differ: the new prototype object reports the one set on the shared
    // prototype, and the instance reports the function passed to createProto.
    EXPECT_EQ(protoCtor.get_ptr(), made->getConstructor());
    EXPECT_EQ(ctor.get_ptr(), instance->getConstructor());
    EXPECT_EQ(1.0, get(instance, "fromProto").toNumber());
    EXPECT_EQ("instance", text(get(instance, "both")));
    EXPECT_STREQ("old", g_setterSaw.toCStr());
    g_setterSaw = ASValue();
}

TEST_F(ASObjectRules, SlotsAreCheckedAndReachedThroughTraits) {
    smart_ptr<ObjectInfo> info = new instance_info();
    // A name maps to a member index, and that index to a slot: speed goes to member 3 and then
    // slot 1. Both steps are needed before setMemberAt can reach the slot.
    info->setMemberIndex(String("speed"), 3);
    info->setSlotIndex(3, 1);
    info->setMemberIndex(String("beyond"), 4);
    info->setSlotIndex(4, 9);  // past the slot array
    smart_ptr<ASObject> object = new ASObject(player());
    object->setObjectInfo(info);
    object->resizeSlots(2);

    // With two slots the valid indexes are 0 and 1, so 2 is the first one past the end. A refused
    // read also leaves out at 5.
    EXPECT_FALSE(object->setSlot(2, ASValue(1)));
    EXPECT_FALSE(object->setSlot(-1, ASValue(1)));
    ASValue out(5);
    EXPECT_FALSE(object->getSlot(1000000, &out));
    EXPECT_EQ(5.0, out.toNumber());

    EXPECT_EQ(3, object->getMemberIndex(String("speed")));
    EXPECT_TRUE(object->setMemberAt(3, String("speed"), ASValue(40)));
    ASSERT_TRUE(object->getSlot(1, &out));
    EXPECT_EQ(40.0, out.toNumber());
    EXPECT_EQ(nullptr, object->getMemberTable());  // the slot took it, not the table
    // A trait mapped outside the slot array falls back to an ordinary member.
    EXPECT_TRUE(object->setMemberAt(4, String("beyond"), ASValue(1)));
    EXPECT_NE(nullptr, object->findOwnMember(StringI("beyond")));

    g_setterSaw = ASValue();
    ASValue property(new ASProperty(native(&tagGetter), native(&storingSetter)));
    info->setMemberIndex(String("prop"), 7);
    info->setSlotIndex(7, 0);
    object->initProperty(7, property);
    EXPECT_NE(nullptr, object->getProperty(7));
    set(object, "tag", ASValue("t"));
    // The getter in slot 0 reads tag from the object that owns the slot, so the result is "t".
    // Writing to the same member runs the setter and leaves the property in place.
    EXPECT_TRUE(object->getMemberAt(7, String("prop"), &out));
    EXPECT_EQ("t", text(out));
    object->setMemberAt(7, String("prop"), ASValue("written"));
    EXPECT_STREQ("written", g_setterSaw.toCStr());
    g_setterSaw = ASValue();
    object->clearRefs(INT_MAX);  // the bound slot refers to the object itself
}

TEST_F(ASObjectRules, InstanceTests) {
    ASValue objectCtor = native(&ASObject::ctor);
    ASValue otherNative = native(&ASObject::init);
    smart_ptr<ASObject> plain = new ASObject(player());
    EXPECT_TRUE(plain->isInstanceOf(objectCtor.toFunction()));  // no constructor: made by Object
    EXPECT_FALSE(plain->isInstanceOf(nullptr));

    smart_ptr<ASCppFunction> made = new ASCppFunction(player(), &swftest::recordingNative);
    smart_ptr<ASObject> instance = new ASObject(player());
    instance->setCtor(ASValue(made.get_ptr()));
    // This is a second function object around the same C++ function as made. The match therefore
    // depends on the native function, not on the identity of its wrapper.
    ASValue sameNative = native(&swftest::recordingNative);
    EXPECT_TRUE(instance->isInstanceOf(sameNative.toFunction()));
    EXPECT_FALSE(instance->isInstanceOf(otherNative.toFunction()));
    EXPECT_TRUE(made->isInstanceOf(made.get_ptr()));

    // Through the prototype chain.
    smart_ptr<ASObject> child = new ASObject(player());
    child->set_proto(instance);
    // The child's own constructor is a different native, so the match below can come only from the
    // constructor of its prototype.
    child->setCtor(otherNative);
    EXPECT_TRUE(child->isInstanceOf(sameNative.toFunction()));

    // ActionScript 3 classes: derived, interface of a super class, unrelated.
    instance_info record;
    // The record lives on the stack. This extra reference keeps its count above zero when the
    // class lets go of it, so it is not deleted as if it came from the heap.
    record.addRef();
    smart_ptr<ASClass> base = new ASClass(player(), String("Base"), &ASObject::newOp, ASValue());
    smart_ptr<ASClass> face = new ASClass(player(), String("Face"), nullptr, ASValue());
    base->addInterface(face);
    smart_ptr<ASClass> derived = new ASClass(player(), base, String("Derived"), &ASObject::newOp, ASValue(), &record);
    smart_ptr<ASClass> unrelated = new ASClass(player(), String("Other"), nullptr, ASValue());
    for (ASClass* cls : {base.get_ptr(), face.get_ptr(), derived.get_ptr(), unrelated.get_ptr()}) cls->setClass(cls);
    smart_ptr<ASObject> object = derived->newOp(player());
    object->setClass(derived);
    EXPECT_TRUE(object->isInstanceOf(base));
    // derived declares no interface of its own; face is found through base.
    EXPECT_TRUE(object->isInstanceOf(face));
    EXPECT_FALSE(object->isInstanceOf(unrelated));
    EXPECT_STREQ("[object Derived]", object->toString());
    EXPECT_STREQ("<class Derived>", derived->toString());
    ASValue self;
    EXPECT_TRUE(derived->getMemberByName(StringI("Derived"), &self));
    EXPECT_EQ(derived.get_ptr(), self.toObject());
}

TEST_F(ASObjectRules, ClassBuiltinMethodsComeBeforeThePrototype) {
    smart_ptr<ASClass> base = new ASClass(player(), String("Base"), &ASObject::newOp, ASValue());
    // Registered before derived is built, because derived works from a copy of its super class's
    // methods.
    base->builtinMethod(String("speak"), native(&swftest::recordingNative));
    smart_ptr<ASClass> derived = new ASClass(player(), base, String("Derived"), &ASObject::newOp, ASValue(), nullptr);
    smart_ptr<ASObject> object = derived->newOp(player());
    object->setClass(derived);
    smart_ptr<ASObject> proto = new ASObject(player());
    set(proto, "speak", ASValue(1));
    object->set_proto(proto);
    EXPECT_TRUE(get(object, "speak").isFunction());  // copied from the super class
    // "SPEAK" misses the exact-case class table and falls through to the prototype, whose member
    // lookup ignores case and finds the 1.
    EXPECT_EQ(1.0, get(object, "SPEAK").toNumber());   // the class table is exact
}

TEST_F(ASObjectRules, ClipEventsCallTheHandlerInActionScript2Only) {
    // The log is shared by all tests, so it is cleared before calls are counted.
    swftest::CallLog::reset();
    smart_ptr<ASObject> object = new ASObject(player());
    set(object, "onLoadError", native(&swftest::recordingNative, player()));
    array<ASValue> args;
    args.push_back(ASValue("first"));
    args.push_back(ASValue(2));
    // The event's arguments reach onLoadError in their own order, with the object as this. The log
    // keeps them as text, so the number 2 reads "2".
    EXPECT_TRUE(object->onEvent(EventId(EventId::LOAD_ERROR, &args)));
    EXPECT_EQ((std::vector<std::string>{"first", "2"}), swftest::CallLog::instance().args);
    EXPECT_EQ(object.get_ptr(), swftest::CallLog::instance().thisObject);
    EXPECT_FALSE(object->onEvent(EventId(EventId::LOAD)));  // no handler
    // The handler is still in place, but in ActionScript 3 mode the same event is refused. The
    // call count therefore stays at 1.
    player()->setAS3(true);
    EXPECT_FALSE(object->onEvent(EventId(EventId::LOAD_ERROR, &args)));
    EXPECT_EQ(1, swftest::CallLog::instance().calls);
}

TEST(ASObjectWithoutPlayer, InternsThroughTheLibraryCacheAndJoinsNoHeap) {
    smart_ptr<ASObject> object = new ASObject(nullptr);
    // The one reference is the smart pointer's own; a heap that kept the object would add another.
    EXPECT_EQ(1, object->getRefCount());
    set(object, "name", ASValue(1));
    const MemberTable::Entry& entry = object->getMemberTable()->entry_at(object->getMemberTable()->begin().get_index());
    EXPECT_EQ(&getStaticString(String("name")), entry.first.pointer);
    // The object goes first because its table key points at a string in the static cache, which
    // the next call clears.
    object = nullptr;
    clearStaticStrings();
}

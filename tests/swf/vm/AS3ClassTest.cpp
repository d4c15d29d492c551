// The class model over two bytecode blocks of one movie, read by the movie loader's DoABC
// tags: registration in packages, name resolution, lazy initialisation, instances with
// their trait slots, instance tests and exception matching.

#include <gtest/gtest.h>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASEventDispatcher.h"
#include "swf/core/ASProperty.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/AS3FunctionBinding.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/ExceptInfo.h"
#include "tests/swf/vm/AbcTestSupport.h"
#include "tests/swf/vm/ShapeBlocks.h"

using namespace swf;
using swftest::CallRecorder;
using swftest::ShapeBlocks;
using swftest::member;

namespace {

// Checks the class model against two prepared bytecode blocks, loaded together as one movie or one
// at a time in an order the test chooses. Reading a block registers its classes, and a class whose
// name is already taken is dropped in favour of the first. Initialisation is a separate step,
// started by a lookup that asks for it or by the duplicate check, and it runs the static
// initialisers and links overridden methods. Tests that count calls replace method bodies with a
// recorder whose list is shared, so they clear it just before the step they measure.
std::string text(const ASValue& value) {
    String buffer;
    return value.toString(buffer).c_str();
}

// Loads both blocks before the test body starts. The second one contains a duplicate Shape, and
// checking it initialises Shape and Base, so a test that needs those two untouched belongs in
// AS3Blocks.
class AS3Classes : public swftest::AbcFixture {
protected:
    void SetUp() override {
        swftest::AbcFixture::SetUp();
        // The recorder's list is reached through a static call and outlives a test, so entries of
        // an earlier one have to go before the movie loads.
        CallRecorder::calls().clear();
        m_movie = loadMovie(m_blocks.movie());
        ASSERT_TRUE(m_movie);
        ASSERT_EQ(2, m_movie->getABCCount());
        m_first = m_movie->getABC(0);
        m_second = m_movie->getABC(1);
        // Without an index the movie gives the block read last.
        EXPECT_EQ(m_second.get_ptr(), m_movie->getABC());
    }
    void TearDown() override {
        // The references are dropped before the base fixture tears down, so that they do not keep
        // the blocks or the movie beyond it.
        m_first = nullptr;
        m_second = nullptr;
        m_movie = nullptr;
        swftest::AbcFixture::TearDown();
    }

    ASClassManager& manager() { return player()->getAS3Engine(); }
    // The default only looks the class up. Passing true also initialises it, which would change
    // the very state that several tests check.
    ASClass* gameClass(const char* name, bool initialise = false) {
        return manager().findClass(String("game"), String(name), initialise);
    }
    // The index is one of the ShapeBlocks constants for the first block. Methods of a duplicate
    // class are released, and their index then gives null.
    AS3Function* firstMethod(int index) { return m_first->getMethod(index); }

    // Besides the bytes of the blocks this keeps name indices, such as shapeThroughSet, which are
    // valid just in the block they were made for.
    ShapeBlocks m_blocks;
    smart_ptr<MovieDefImpl> m_movie;
    smart_ptr<abc_def> m_first;
    smart_ptr<abc_def> m_second;
};

// Starts with no block loaded, so that the test decides which one is read first and what is
// initialised in between.
class AS3Blocks : public swftest::AbcFixture {
protected:
    ASClass* gameClass(const char* name, bool initialise = false) {
        return player()->getAS3Engine().findClass(String("game"), String(name), initialise);
    }
};

}  // namespace

TEST_F(AS3Classes, BlocksRegisterTheirClassesAndADuplicateKeepsTheFirst) {
    ASPackage* game = manager().findPackage(String("game"), false);
    ASSERT_NE(nullptr, game);
    for (const char* name : {"IShape", "Base", "Shape", "ShapeError", "Square", "Widget"}) {
        // The lookup passes false, so going through the names here does not disturb the
        // initialisation checks that follow.
        ASClass* cls = game->findClass(String(name), false);
        ASSERT_NE(nullptr, cls) << name;
        EXPECT_EQ(game, cls->getPackage());
    }
    // Only the classes the duplicate check looked up (Shape, with Base before it) are
    // initialised.
    for (const char* name : {"IShape", "ShapeError", "Square", "Widget"})
        EXPECT_FALSE(game->findClass(String(name), false)->isInitialized()) << name;
    EXPECT_TRUE(gameClass("Shape")->isInitialized());
    EXPECT_TRUE(gameClass("Base")->isInitialized());
    ASClass* shape = gameClass("Shape");
    // Record 2 of the first block is its Shape. Finding that record behind the registered class
    // proves that the earlier definition was kept.
    EXPECT_EQ(m_first->getInstanceInfo(2), shape->getInstanceInfo());
    EXPECT_EQ(gameClass("Base"), shape->getSuperClass());
    // The interface is declared on Base and resolved to the registered class object.
    EXPECT_EQ(gameClass("IShape"), gameClass("Base")->getInterfaces()[0].get_ptr());
    EXPECT_EQ(shape, gameClass("Square")->getSuperClass());
    // The duplicate's instance methods are released; its class record stays.
    EXPECT_EQ(nullptr, m_second->getMethod(ShapeBlocks::kDuplicateInit));
    EXPECT_EQ(nullptr, m_second->getMethod(ShapeBlocks::kDuplicateDescribe));
    // The static initialiser belongs to the class record rather than to the instance, so it is
    // kept along with it.
    EXPECT_NE(nullptr, m_second->getMethod(ShapeBlocks::kDuplicateStaticInit));
    EXPECT_NE(nullptr, m_second->getClassInfo(1));
    // Both blocks are known to the engine, in reading order.
    ASSERT_EQ(2, player()->getAS3Engine().getBlocks().size());
    EXPECT_EQ(m_second.get_ptr(), player()->getAS3Engine().getBlocks()[1].get_ptr());
    EXPECT_EQ(m_first->getMethod(ShapeBlocks::kScriptInit), m_first->getEntryScript());
}

TEST_F(AS3Classes, ANamespaceSetResolvesToThePackageHoldingTheClassAndRemembersIt) {
    // Square's super name was resolved while the second block was read.
    const int through = m_blocks.shapeThroughSet;
    // The namespace field is 0 until a lookup through the set succeeds, and then holds the index
    // of the namespace that matched.
    const int remembered = m_second->getMultiname(through).m_ns;
    ASSERT_NE(0, remembered);
    EXPECT_STREQ("game", m_second->getString(m_second->getNamespace(remembered).m_name).c_str());
    EXPECT_STREQ("game", m_second->getMultiNamespace(through).c_str());
    // Asking again must not change the remembered index.
    EXPECT_EQ(remembered, m_second->getMultiname(through).m_ns);
}

TEST_F(AS3Blocks, WithoutItsSuperClassAClassCannotMakeInstances) {
    ShapeBlocks blocks;
    // The second block is read alone. Square comes first in it and names Shape as its super class,
    // which at that moment is not registered anywhere.
    smart_ptr<abc_def> second = readBlock(blocks.second, "second");
    ASSERT_NE(nullptr, second);
    ASClassManager& manager = player()->getAS3Engine();
    ASClass* square = manager.findClass(String("game"), String("Square"), false);
    ASSERT_NE(nullptr, square);
    // The super class is looked up while the block is read and is not filled in later, even though
    // the same block goes on to register a Shape. Without it there is no allocator to inherit, and
    // createObject gives null and logs the reason.
    EXPECT_EQ(nullptr, square->getSuperClass());
    EXPECT_EQ(nullptr, square->getAllocator());
    EXPECT_EQ(nullptr, manager.createObject(String("game"), String("Square")));
    EXPECT_TRUE(logged("can't create an instance of class 'Square': its super class was not found"));

    // The block's own Shape came after Square; now that "game" holds it, the set finds
    // it and remembers the namespace.
    const int through = blocks.shapeThroughSet;
    // This check has to come first, because the call on the next line does the search and stores
    // what it finds.
    EXPECT_EQ(0, second->getMultiname(through).m_ns);
    EXPECT_STREQ("game", second->getMultiNamespace(through).c_str());
    EXPECT_NE(0, second->getMultiname(through).m_ns);

    // Read after it, the first block's Shape is the duplicate.
    smart_ptr<abc_def> first = readBlock(blocks.first, "first");
    ASSERT_NE(nullptr, first);
    // The order of reading decides: now record 1 of the second block is the registered Shape, and
    // the first block's methods for Shape are the released ones.
    EXPECT_EQ(second->getInstanceInfo(1), manager.findClass(String("game"), String("Shape"), false)->getInstanceInfo());
    EXPECT_EQ(nullptr, first->getMethod(ShapeBlocks::kShapeInit));
    EXPECT_EQ(nullptr, first->getMethod(ShapeBlocks::kShapeArea));
    // Base has no counterpart in the second block, so its methods survive.
    EXPECT_NE(nullptr, first->getMethod(ShapeBlocks::kBaseInit));
}

TEST_F(AS3Blocks, StaticInitialisersRunSuperFirstAndOnce) {
    ShapeBlocks blocks;
    smart_ptr<MovieDefImpl> first = loadMovie(ShapeBlocks::movieOf({{"first", blocks.first}}), "first.swf");
    ASSERT_TRUE(first);
    abc_def* block = first->getABC();
    // The recorders must be in place before the first lookup that initialises, since a static
    // initialiser runs once and could not be observed afterwards.
    for (int index : {ShapeBlocks::kBaseStaticInit, ShapeBlocks::kShapeStaticInit, ShapeBlocks::kShapeFaceStaticInit})
        block->getMethod(index)->setNativeOverride(CallRecorder::function(player()));
    CallRecorder::calls().clear();
    // With the first block alone there is no duplicate check, so Shape is still untouched here.
    EXPECT_FALSE(gameClass("Shape")->isInitialized());

    ASClass* shape = gameClass("Shape", true);
    ASSERT_NE(nullptr, shape);
    EXPECT_TRUE(shape->isInitialized());
    EXPECT_TRUE(gameClass("Base")->isInitialized());
    EXPECT_FALSE(gameClass("IShape")->isInitialized());  // interfaces are not super classes
    // An entry is the name of the method followed by the text of its this object, here the class
    // itself. Shape's initialiser may rely on Base, hence Base comes first.
    const std::vector<std::string> expected = {"StaticInit <class Base>", "StaticInit <class Shape>"};
    EXPECT_EQ(expected, CallRecorder::calls());
    // Later lookups, instances, the package object and a second movie's duplicate run
    // nothing again.
    gameClass("Shape", true);
    player()->getAS3Engine().createObject(String("game"), String("Shape"));
    ASValue throughPackage;
    ASPackage* game = player()->getAS3Engine().findPackage(String("game"), false);
    // Reading the class as a member of its package gives the same class object as findClass.
    EXPECT_TRUE(game->getMemberByName(StringI("Shape"), &throughPackage));
    EXPECT_EQ(shape, throughPackage.toObject());
    smart_ptr<MovieDefImpl> second = loadMovie(ShapeBlocks::movieOf({{"second", blocks.second}}), "second.swf");
    ASSERT_TRUE(second);
    // The duplicate check looks Shape up with initialisation, but Shape is already done, so the
    // list stays at two entries.
    EXPECT_EQ(expected, CallRecorder::calls());
    // The super class is found across movies because both register in the same package of the
    // engine.
    EXPECT_EQ(shape, gameClass("Square")->getSuperClass());
}

TEST_F(AS3Classes, TheClassObjectHoldsItsStaticTraits) {
    // The second block's duplicate Shape made the first lookup, while it was read.
    ASClass* shape = gameClass("Shape");
    ASSERT_TRUE(shape->isInitialized());
    // The class object: itself as class, its static traits in numbered slots.
    EXPECT_EQ(shape, shape->getClass());
    // The count covers the static traits; instance traits have their slots in the objects.
    EXPECT_EQ(3, shape->getSlotCount());
    EXPECT_EQ("42", text(member(shape, "instances")));
    EXPECT_EQ("polygon", text(member(shape, "KIND")));
    ASValue slot;
    // Slot access by number must reach the same value as the lookup of KIND by name.
    ASSERT_TRUE(shape->getSlot(2, &slot));
    EXPECT_EQ("polygon", text(slot));
    // Chain: the class, then its supers, up to the native Object.
    ASSERT_EQ(3, shape->getChain().size());
    EXPECT_EQ(gameClass("Base"), shape->getChain()[1].get_ptr());
    EXPECT_EQ(manager().findClass(String(), String("Object"), false), shape->getChain()[2].get_ptr());
}

TEST_F(AS3Classes, InitialisationLinksConstructorsAndOverriddenMethodsByNameAndKind) {
    // The links between methods are made by initialisation, so the class is looked up with true
    // before they are read.
    gameClass("Shape", true);
    EXPECT_EQ(firstMethod(ShapeBlocks::kShapeInit), gameClass("Shape")->getConstructor());
    EXPECT_EQ(firstMethod(ShapeBlocks::kBaseInit), firstMethod(ShapeBlocks::kShapeInit)->getOverriddenMethod());
    EXPECT_EQ(firstMethod(ShapeBlocks::kBaseDescribe), firstMethod(ShapeBlocks::kShapeDescribe)->getOverriddenMethod());
    // Kind counts as well as name: Shape's getter for size overrides Base's getter, while the
    // setter has nothing above it because Base declares no setter.
    EXPECT_EQ(firstMethod(ShapeBlocks::kBaseSize), firstMethod(ShapeBlocks::kShapeSizeGetter)->getOverriddenMethod());
    EXPECT_EQ(nullptr, firstMethod(ShapeBlocks::kShapeSizeSetter)->getOverriddenMethod());
    EXPECT_EQ(nullptr, firstMethod(ShapeBlocks::kShapeLabel)->getOverriddenMethod());  // Base's is a getter
    EXPECT_EQ(firstMethod(ShapeBlocks::kBaseDescribe),
              gameClass("Base")->findDeclaredMethod(String("describe"), traits_info::Trait_Method));
    // The name x exists on Base, but as a slot, and a slot has no method to return.
    EXPECT_EQ(nullptr, gameClass("Base")->findDeclaredMethod(String("x"), traits_info::Trait_Slot));
    // An instance method is not found among the static ones.
    EXPECT_EQ(nullptr, gameClass("Base")->findStaticMethod(String("describe")));
    // The Base constructor's own super is the native Object class's constructor.
    EXPECT_EQ(manager().findClass(String(), String("Object"), false)->getConstructor(),
              firstMethod(ShapeBlocks::kBaseInit)->getOverriddenMethod());
}

TEST_F(AS3Classes, InstancesGetTheTraitDefaultsOfTheWholeChain) {
    smart_ptr<ASObject> shape = manager().createObject(String("game"), String("Shape"));
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(gameClass("Shape"), shape->getClass());
    EXPECT_EQ(gameClass("Shape")->getInstanceInfo(), shape->getObjectInfo());

    struct Case {
        const char* name;
        const char* expected;
    };
    // A trait with a value takes that value. One with a type but no value gets the default of its
    // type, such as 0 for typedNumber, false for typedBoolean and null for typedShape, and one
    // with neither is undefined.
    const Case cases[] = {
        {"count", "42"},       {"ucount", "7"},        {"ratio", "1.5"},       {"kind", "shape"},
        {"yes", "true"},       {"no", "false"},        {"nothing", "null"},    {"undef", "undefined"},
        {"space", "null"},     {"typedNumber", "0"},   {"typedBoolean", "false"}, {"typedInt", "0"},
        {"typedUint", "0"},    {"typedShape", "null"}, {"untyped", "undefined"}, {"guarded", "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, text(member(shape, c.name))) << c.name;
    // The text "null" could also come from a string, so the kind of the value is checked too.
    EXPECT_TRUE(member(shape, "nothing").isNull());
    EXPECT_TRUE(member(shape, "untyped").isUndefined());

    // Base's traits take the first slots; a subclass's trait of the same name keeps the
    // slot and gives it its own value; the two private "x" have a slot each.
    ObjectInfo* info = shape->getObjectInfo();
    // The class's description and the object itself must agree on the number of slots, since slot
    // indices from the first are used on the second.
    EXPECT_EQ(22, info->getSlotCount());
    EXPECT_EQ(22, shape->getSlotCount());
    EXPECT_EQ(1, info->getSlotIndex(info->getMemberIndex(String("describe"))));
    // Read this way the member is the function itself, not a binding to the object; Shape's
    // version sits in the slot that Base's describe opened.
    EXPECT_EQ(firstMethod(ShapeBlocks::kShapeDescribe), member(shape, "describe").toObject());
    ASValue x;
    // A private name is told apart by its namespace, so the lookup goes by the global index of the
    // full name: Shape's x gives 42 and Base's gives -1.
    ASSERT_TRUE(shape->getMemberAt(m_first->getGlobalNameIndex(m_blocks.privateShapeX), String("x"), &x));
    EXPECT_EQ("42", text(x));
    ASSERT_TRUE(shape->getMemberAt(m_first->getGlobalNameIndex(m_blocks.privateBaseX), String("x"), &x));
    EXPECT_EQ("-1", text(x));
    // By its bare text a name reaches the last trait mapped under it.
    EXPECT_EQ("42", text(member(shape, "x")));

    // The getter and the setter of "size" share one property: Shape's getter replaced
    // Base's, and its setter joined it.
    CallRecorder::calls().clear();
    firstMethod(ShapeBlocks::kShapeSizeGetter)->setNativeOverride(CallRecorder::function(player()));
    firstMethod(ShapeBlocks::kShapeSizeSetter)->setNativeOverride(CallRecorder::function(player()));
    // The 7 is the recorder's return value, which shows that reading the member ran the getter.
    EXPECT_EQ("7", text(member(shape, "size")));
    const int size = info->getMemberIndex(String("size"));
    EXPECT_TRUE(shape->setMemberAt(size, String("size"), ASValue(3)));
    // One call came from the read and one from the write, so the write ran the setter instead of
    // replacing the property.
    EXPECT_EQ(2u, CallRecorder::calls().size());
    ASSERT_NE(nullptr, shape->getProperty(size));
    EXPECT_EQ(firstMethod(ShapeBlocks::kShapeSizeGetter), shape->getProperty(size)->getGetter());
    EXPECT_EQ(firstMethod(ShapeBlocks::kShapeSizeSetter), shape->getProperty(size)->getSetter());
}

TEST_F(AS3Classes, ClassesOfTheFirstBlockStayUsableFromTheSecond) {
    smart_ptr<ASObject> square = manager().createObject(String("game"), String("Square"));
    ASSERT_NE(nullptr, square);
    // Side is Square's own trait, while count and describe come from Shape in the other block.
    EXPECT_EQ("4", text(member(square, "side")));
    EXPECT_EQ("42", text(member(square, "count")));
    EXPECT_EQ(firstMethod(ShapeBlocks::kShapeDescribe), member(square, "describe").toObject());
    // Square, Shape, Base and the native Object make four.
    EXPECT_EQ(4, gameClass("Square")->getChain().size());
    EXPECT_STREQ("[object Square]", square->toString());

    // A bytecode class under a native one takes the native allocator.
    smart_ptr<ASObject> widget = manager().createObject(String("game"), String("Widget"));
    ASSERT_NE(nullptr, widget);
    // The allocator comes from the nearest native class, so the object is a real dispatcher in C++
    // as well, while its class remains Widget.
    EXPECT_TRUE(widget->is(AS_EVENT_DISPATCHER));
    EXPECT_EQ(gameClass("Widget"), widget->getClass());
}

TEST_F(AS3Classes, InstanceTestsFollowInterfacesAndTheTopLevelClasses) {
    // The instance test is a member of AS3Function, so any function would do to call it on; the
    // code of this one is not run.
    AS3Function* test = firstMethod(ShapeBlocks::kShapeArea);
    ASValue shape(manager().createObject(String("game"), String("Shape")));
    // This object is made without a bytecode class, yet it must still count as an Object.
    ASValue plain(new ASObject(player()));
    ASValue shapeClass(gameClass("Shape"));
    ASValue function(firstMethod(ShapeBlocks::kShapeArea));
    ASClass* object = manager().findClass(String(), String("Object"), false);
    ASClass* classClass = manager().findClass(String(), String("Class"), false);
    ASClass* functionClass = manager().findClass(String(), String("Function"), false);
    struct Case {
        ASValue* value;
        ASClass* cls;
        bool expected;
    };
    // The table also covers the two top-level specials, a class object as a Class and a method as
    // a Function, and a null class, which matches nothing.
    const Case cases[] = {
        {&shape, gameClass("Shape"), true},    {&shape, gameClass("Base"), true},
        {&shape, gameClass("IShape"), true},   // declared on the super class
        {&shape, gameClass("ShapeError"), false}, {&shape, object, true},
        {&plain, object, true},                {&plain, classClass, false},
        {&plain, gameClass("Base"), false},    {&shapeClass, classClass, true},
        {&function, functionClass, true},      {&plain, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, test->isInstanceOf(*c.value, c.cls)) << text(*c.value) << " / "
                                                                  << (c.cls ? c.cls->toString() : "null");
    // Primitive values are Objects, never Classes.
    ASValue number(3);
    EXPECT_TRUE(test->isInstanceOf(number, object));
    EXPECT_FALSE(test->isInstanceOf(number, classClass));
}

TEST_F(AS3Classes, ExceptionRecordsMatchByRangeBothEndsIncludedAndByType) {
    AS3Function* area = firstMethod(ShapeBlocks::kShapeArea);
    // The order of the records matters: the typed one comes first and wins where both cover a
    // position.
    ASSERT_EQ(2, area->getExceptions().size());
    EXPECT_EQ(ShapeBlocks::kAreaCodeLength, area->getCode().size());
    ASValue error(manager().createObject(String("game"), String("ShapeError")));
    ASValue other(new ASObject(player()));
    except_info* typed = area->getExceptions()[0].get_ptr();
    except_info* any = area->getExceptions()[1].get_ptr();
    struct Case {
        ASValue* exception;
        int position;
        except_info* expected;
    };
    // The typed record covers 10 to 20. A ShapeError thrown at 10 or 20 reaches it, at 9 or 21 it
    // falls to the untyped one, and at 30 neither applies. The plain object at 15 is in range but
    // has the wrong type, so it goes to the untyped record.
    const Case cases[] = {
        {&error, 9, any},  {&error, 10, typed}, {&error, 20, typed}, {&error, 21, any},
        {&other, 15, any}, {&error, 30, nullptr}, {&other, 0, any},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, area->getExceptionHandlerInfo(*c.exception, c.position)) << c.position;

    ASEnvironment env(player(), 0);
    AS3Function::OperandStack stack(4);
    // A match returns the position of the handler, 25 here, and leaves the exception on the
    // operand stack, where the handler's code expects it.
    EXPECT_EQ(25, area->getExceptionTarget(error, 12, stack, &env));
    ASSERT_EQ(1, stack.size());
    EXPECT_EQ(error.toObject(), stack[0].toObject());
    EXPECT_TRUE(env.getPendingValue().isUndefined());
    // Position 40 lies outside both records. The result is -1, the exception is kept in the
    // environment as pending for the caller, and the stack still holds just the one value from
    // before.
    EXPECT_EQ(-1, area->getExceptionTarget(error, 40, stack, &env));
    EXPECT_EQ(error.toObject(), env.getPendingValue().toObject());
    EXPECT_EQ(1, stack.size());
}

TEST_F(AS3Classes, PropertyLookupsOwnersAndBindings) {
    AS3Function* area = firstMethod(ShapeBlocks::kShapeArea);
    ASObject* shape = manager().createObject(String("game"), String("Shape"));
    ASValue shapeValue(shape);
    const int describe = shape->getMemberIndex(String("describe"));

    ASValue read;
    // The last argument asks for a bound method. Two reads give two separate binding objects, so a
    // binding cannot be compared by identity even when method and object are the same.
    area->getProperty(shapeValue, describe, String("describe"), &read, true);
    ASValue again;
    area->getProperty(shapeValue, describe, String("describe"), &again, true);
    ASSERT_TRUE(read.toObject() && read.toObject()->is(AS_3_FUNCTION_BINDING));
    EXPECT_NE(read.toObject(), again.toObject());
    AS3FunctionBinding* binding = static_cast<AS3FunctionBinding*>(read.toObject());
    EXPECT_EQ(firstMethod(ShapeBlocks::kShapeDescribe), binding->getMethod());
    EXPECT_EQ(shape, binding->getBoundObject());
    ASValue unbound;
    area->getProperty(shapeValue, describe, String("describe"), &unbound, false);
    EXPECT_EQ(firstMethod(ShapeBlocks::kShapeDescribe), unbound.toObject());
    // The value starts as 5 so that the check can tell a write of undefined from a result left
    // alone.
    ASValue missing(5);
    area->getProperty(shapeValue, -1, String("nowhere"), &missing, true);
    EXPECT_TRUE(missing.isUndefined());

    // Owners: the object itself, or its class for a static member.
    gameClass("Shape", true);
    EXPECT_EQ(shape, area->getPropertyOwner(shapeValue, describe, String("describe")));
    const int instances = gameClass("Shape")->getMemberIndex(String("instances"));
    // The static member is not on the instance, so the search moves to its class and names that as
    // the owner.
    EXPECT_EQ(gameClass("Shape"), area->getPropertyOwner(shapeValue, instances, String("instances")));
    EXPECT_EQ(nullptr, area->getPropertyOwner(shapeValue, -1, String("nowhere")));

    // findpropstrict: the scopes from the top, then the package of the name.
    AS3Function::ScopeStack scopes(2);
    // Both scope objects have a count, 1 here and 42 on the shape. The holder is pushed last, is
    // therefore on top, and must win.
    ASObject* holder = new ASObject(player());
    swftest::set(holder, "count", ASValue(1));
    scopes.push_back(smart_ptr<ASObject>(shape));
    scopes.push_back(smart_ptr<ASObject>(holder));
    const int shapeName = m_first->getInstanceInfo(2)->m_name;
    EXPECT_EQ(holder, area->findPropStrict(scopes, 0, String("count")));
    // Neither scope object holds Shape. The name index carries the package, which leads to the
    // class; the lookup of Nothing passes 0 and has no package to fall back on.
    EXPECT_EQ(gameClass("Shape"), area->findPropStrict(scopes, shapeName, String("Shape")));
    EXPECT_EQ(nullptr, area->findPropStrict(scopes, 0, String("Nothing")));
}

TEST_F(AS3Classes, CallingAClassRunsItsConstructorOnTheGivenObject) {
    EXPECT_EQ(firstMethod(ShapeBlocks::kShapeInit), m_first->getClassConstructor(String("game"), String("Shape")));
    EXPECT_EQ(m_first->getInstanceInfo(2), m_first->findInstance(String("game"), String("Shape")));
    EXPECT_EQ(nullptr, m_first->getClassConstructor(String("game"), String("Nothing")));
    EXPECT_EQ(nullptr, m_first->findInstance(String(), String("Object")));  // a native class has no record

    // With the recorder in place of the constructor, an object made below would leave an entry if
    // creation ran it.
    firstMethod(ShapeBlocks::kShapeInit)->setNativeOverride(CallRecorder::function(player()));
    CallRecorder::calls().clear();
    ASObject* shape = m_first->createObject(String("game"), String("Shape"));
    ASSERT_NE(nullptr, shape);
    EXPECT_TRUE(CallRecorder::calls().empty());  // making an object runs no constructor
    ASEnvironment env(player(), 2);
    // The argument has to be on the stack before the call is built, because the call refers to it
    // by the index of the top and a count of 1.
    env.push(ASValue(5));
    ASValue result;
    const ASValue thisValue(shape);
    (*gameClass("Shape"))(FunctionCall(&result, shape, &thisValue, &env, 1, env.getTopIndex()));
    // The single entry shows the constructor running once with the given object as this, and no
    // second object being made.
    EXPECT_EQ((std::vector<std::string>{"Shape [object Shape]"}), CallRecorder::calls());
    // The recorder's 7 comes back through the result pointer of the call.
    EXPECT_EQ(7.0, result.toNumber());
}

TEST_F(AS3Classes, TextsOfLongNamesAreCutToTheirBuffers) {
    const std::string longName(600, 'n');
    smart_ptr<ASClass> cls = new ASClass(player(), String(longName.c_str()), nullptr, ASValue());
    const std::string classText = cls->toString();
    // The text stops at 127 characters: 7 for the opening "<class " and 120 of the 600 letters, so
    // the closing bracket is lost.
    EXPECT_EQ(127u, classText.size());
    EXPECT_EQ("<class nnn", classText.substr(0, 10));
    smart_ptr<ASPackage> package = new ASPackage(player(), String(longName.c_str()));
    EXPECT_EQ(255u, std::string(package->toString()).size());
    smart_ptr<ASObject> instance = new ASObject(player());
    // An instance's text is built from the name of its class, so the class has to be set before
    // the length is checked.
    instance->setClass(cls);
    EXPECT_EQ(255u, std::string(instance->toString()).size());
    AS3Function* method = firstMethod(ShapeBlocks::kShapeArea);
    smart_ptr<AS3FunctionBinding> binding = new AS3FunctionBinding(player(), method, nullptr);
    // The binding is made without an object, and its text must still be formed and stay within the
    // bound.
    EXPECT_LT(std::string(binding->toString()).size(), 64u);
}

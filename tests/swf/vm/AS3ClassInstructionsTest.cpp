// Classes of an assembled block made and used by the interpreter: newclass, constructprop
// and construct, instance initialisers chained with constructsuper, methods reaching the
// methods they override through callsuper, getsuper and setsuper, and the casts (calling
// a class, astypelate, istypelate).

#include <gtest/gtest.h>

#include "swf/vm/ASClass.h"
#include "swf/vm/ASClassManager.h"
#include "tests/swf/vm/AS3ProgramFixture.h"

using namespace swf;
using swftest::AS3Program;
using swftest::Literal;
using testsupport::AbcAssembler;
using testsupport::AbcWriter;

namespace {

// Small class hierarchies are assembled into a block, and an entry script makes, constructs, calls
// and casts them, tracing a text after each step; the tests compare the list of texts. Assembly
// comes first: method bodies are added, then the classes that refer to them by index. In the
// script a super class must be made before the class that extends it. The second test never runs
// newclass and relies on the block's own declarations, and the third reads the block and runs it
// as separate steps to see when a class is initialised.
typedef AbcAssembler A;

// The helpers work at two different times. addClass and method add entries to the block while it
// is assembled, whereas traceWith and newClass only append instructions, which act when the script
// runs. The index addClass returns links the two: it is the operand of newclass.
class AS3ClassInstructions : public swftest::AS3ProgramFixture {
protected:
    // A class of the top-level package; its static initialiser does nothing.
    int addClass(AS3Program& program, const std::string& name, const std::string& superName, int init,
                 const std::vector<AbcWriter::Trait>& traits) {
        AbcWriter::Instance instance;
        instance.name = program.name(name);
        instance.superName = program.name(superName);
        instance.init = init;
        instance.traits = traits;
        AbcWriter::Class statics;
        // Each class gets a static initialiser of its own, even an empty one, because the class
        // entry refers to a method by index.
        statics.staticInit = program.method();
        A nothing;
        nothing.op(A::kReturnVoid);
        program.body(statics.staticInit, nothing);
        return program.writer.addClass(instance, statics);
    }
    // A method whose body is the code.
    int method(AS3Program& program, int parameters, const A& code) {
        const int index = program.method(parameters);
        // Register 0 holds the receiver and the parameters follow from 1, so parameters + 2 leaves
        // one register over: with one parameter, three for the two in use.
        program.body(index, code, 8, parameters + 2);
        return index;
    }
    // Pushes the text, then traces the sum of it and the top (the text first).
    void traceWith(AS3Program& program, A& code, const std::string& text) {
        program.push(code, Literal::str(text));
        // The value was on the stack before the text, so without the swap the sum would come out
        // backwards: "v" with "base store " would give "vbase store ".
        code.op(A::kSwap).op(A::kAdd);
        program.trace(code);
    }
    // Makes the class of the index (its super class's scope pushed) and stores it in the
    // global scope's member of that name.
    void newClass(AS3Program& program, A& code, const std::string& name, int index,
                  const std::vector<std::string>& scopes) {
        // The global goes on the stack first and waits beneath everything else until initproperty
        // takes it together with the finished class.
        code.byteOp(A::kGetScopeObject, 0);
        // newclass captures the scope stack as the scope of the class's methods, so the ancestors
        // are pushed from the root down. Derived has the global, Object and Base in scope, in that
        // order.
        for (const std::string& scope : scopes) code.op(A::kGetLex, {program.name(scope)}).op(A::kPushScope);
        // The last scope doubles as the base class operand, so the list can't be empty and must
        // end with the direct super class.
        code.op(A::kGetLex, {program.name(scopes.back())});
        code.op(A::kNewClass, {index});
        // As many pops as pushes, so that the next class starts again from the global alone.
        for (size_t i = 0; i < scopes.size(); ++i) code.op(A::kPopScope);
        code.op(A::kInitProperty, {program.name(name)});
    }
};

}  // namespace

// One Derived instance, built with "d", serves most of the script. Its texts show which body ran:
// those beginning with "base" come from Base, reached through Derived's overrides or its
// constructor.
TEST_F(AS3ClassInstructions, ConstructionSuperCallsAndCasts) {
    AS3Program program;
    const int tag = program.name("tag");
    const int baseTag = program.name("baseTag");
    const int describe = program.name("describe");
    const int store = program.name("store");
    const int label = program.name("label");
    const int plain = program.name("plain");

    A baseInit;
    baseInit.getLocal(0).op(A::kConstructSuper, {0});
    // The receiver is pushed before the sum because setproperty takes the value from the top and
    // the object beneath it. With "d" this stores "base-init d".
    baseInit.getLocal(0);
    program.push(baseInit, Literal::str("base-init "));
    baseInit.getLocal(1).op(A::kAdd).op(A::kSetProperty, {baseTag}).op(A::kReturnVoid);
    A baseDescribe;
    program.push(baseDescribe, Literal::str("base"));
    baseDescribe.op(A::kReturnValue);
    A baseStore;
    baseStore.getLocal(1);
    traceWith(program, baseStore, "base store ");
    baseStore.op(A::kReturnVoid);
    A baseLabel;
    program.push(baseLabel, Literal::str("base label"));
    baseLabel.op(A::kReturnValue);

    A derivedInit;
    // The argument is handed on, so Base's initialiser sets baseTag on the same object before tag
    // is set below.
    derivedInit.getLocal(0).getLocal(1).op(A::kConstructSuper, {1});
    derivedInit.getLocal(0).getLocal(1).op(A::kSetProperty, {tag}).op(A::kReturnVoid);
    // callsuper reaches the overridden method whatever name it is given.
    A derivedDescribe;
    derivedDescribe.getLocal(0).op(A::kCallSuper, {program.name("unrelated"), 0});
    // The super call has left "base" on the stack, so the sum is "base+derived".
    program.push(derivedDescribe, Literal::str("+derived"));
    derivedDescribe.op(A::kAdd).op(A::kReturnValue);
    A derivedStore;
    // store is a method in Base, not a variable, so setsuper calls it with the value as its
    // argument. The "base store v" in the results is traced by that call.
    derivedStore.getLocal(0).getLocal(1).op(A::kSetSuper, {store}).op(A::kReturnVoid);
    A derivedLabel;
    // Likewise getsuper on a method gives what the method returns, "base label", rather than the
    // function.
    derivedLabel.getLocal(0).op(A::kGetSuper, {label}).op(A::kReturnValue);
    // A method that overrides nothing reaches no super method.
    A derivedPlain;
    // Base does have a describe, yet this gives undefined: the super method is found from the
    // method that is running, not from the name asked for.
    derivedPlain.getLocal(0).op(A::kGetSuper, {describe}).op(A::kReturnValue);

    // Maker's constructor returns another object.
    A makerInit;
    makerInit.getLocal(0).op(A::kConstructSuper, {0}).op(A::kNewObject, {0}).op(A::kReturnValue);

    // Base and Derived use the same multinames for describe, store and label, which makes
    // Derived's methods overrides. plain exists in Derived alone.
    const int base = addClass(program, "Base", "Object", method(program, 1, baseInit),
                              {AbcWriter::method(describe, AbcWriter::kMethod, method(program, 0, baseDescribe)),
                               AbcWriter::method(store, AbcWriter::kMethod, method(program, 1, baseStore)),
                               AbcWriter::method(label, AbcWriter::kMethod, method(program, 0, baseLabel))});
    const int derived =
        addClass(program, "Derived", "Base", method(program, 1, derivedInit),
                 {AbcWriter::method(describe, AbcWriter::kMethod, method(program, 0, derivedDescribe)),
                  AbcWriter::method(store, AbcWriter::kMethod, method(program, 1, derivedStore)),
                  AbcWriter::method(label, AbcWriter::kMethod, method(program, 0, derivedLabel)),
                  AbcWriter::method(plain, AbcWriter::kMethod, method(program, 0, derivedPlain))});
    const int maker = addClass(program, "Maker", "Object", method(program, 0, makerInit), {});

    A code;
    code.getLocal(0).op(A::kPushScope);
    newClass(program, code, "Base", base, {"Object"});
    // Base must already be stored in the global, as getlex looks it up by name here.
    newClass(program, code, "Derived", derived, {"Object", "Base"});
    newClass(program, code, "Maker", maker, {"Object"});

    code.op(A::kFindPropStrict, {program.name("Derived")});
    program.push(code, Literal::str("d"));
    // constructprop takes the object that findpropstrict found from under the arguments. The
    // instance stays in register 1 for the calls and casts that follow.
    code.op(A::kConstructProp, {program.name("Derived"), 1}).setLocal(1);
    code.getLocal(1);
    program.trace(code);
    code.getLocal(1).op(A::kCallProperty, {describe, 0});
    program.trace(code);
    code.getLocal(1).op(A::kGetProperty, {tag});
    program.trace(code);
    code.getLocal(1).op(A::kGetProperty, {baseTag});
    program.trace(code);
    code.getLocal(1);
    program.push(code, Literal::str("v"));
    // callpropvoid leaves no result to trace; the text of this step comes from inside Base's
    // store.
    code.op(A::kCallPropVoid, {store, 1});
    code.getLocal(1).op(A::kCallProperty, {label, 0});
    program.trace(code);
    code.getLocal(1).op(A::kCallProperty, {plain, 0});
    program.trace(code);

    // Calling a class that is not primitive casts; a primitive class runs its function.
    code.op(A::kFindPropStrict, {program.name("Derived")}).getLocal(1);
    code.op(A::kCallProperty, {program.name("Derived"), 1});
    program.trace(code);
    // A value that isn't an instance casts to null and throws nothing.
    code.op(A::kFindPropStrict, {program.name("Derived")});
    program.push(code, Literal::str("x"));
    code.op(A::kCallProperty, {program.name("Derived"), 1});
    program.trace(code);
    // Casting to the super class returns the same object, so it still prints as a Derived.
    code.op(A::kFindPropStrict, {program.name("Base")}).getLocal(1);
    code.op(A::kCallProperty, {program.name("Base"), 1});
    program.trace(code);
    code.op(A::kFindPropStrict, {program.name("String")}).byteOp(A::kPushByte, 12);
    code.op(A::kCallProperty, {program.name("String"), 1});
    program.trace(code);

    code.getLocal(1).op(A::kGetLex, {program.name("Base")}).op(A::kAsTypeLate);
    program.trace(code);
    program.push(code, Literal::str("s"));
    code.op(A::kGetLex, {program.name("Base")}).op(A::kAsTypeLate);
    program.trace(code);
    // The number 3 is no class. As a type it makes astypelate give null, just as undefined makes
    // istypelate give false further down.
    code.getLocal(1).byteOp(A::kPushByte, 3).op(A::kAsTypeLate);
    program.trace(code);
    code.getLocal(1).op(A::kGetLex, {program.name("Derived")}).op(A::kIsTypeLate);
    program.trace(code);
    code.getLocal(1).op(A::kPushUndefined).op(A::kIsTypeLate);
    program.trace(code);
    // The relation holds in one direction only: a plain Base is not a Derived.
    code.op(A::kFindPropStrict, {program.name("Base")});
    program.push(code, Literal::str("b"));
    code.op(A::kConstructProp, {program.name("Base"), 1});
    code.op(A::kGetLex, {program.name("Derived")}).op(A::kIsTypeLate);
    program.trace(code);

    // construct keeps the instance; constructprop takes what the constructor returned.
    code.op(A::kGetLex, {program.name("Maker")}).op(A::kConstruct, {0});
    program.trace(code);
    code.op(A::kFindPropStrict, {program.name("Maker")}).op(A::kConstructProp, {program.name("Maker"), 0});
    program.trace(code);
    // Constructing something that is no class gives undefined, and the script carries on to its
    // return.
    program.push(code, Literal::str("no class"));
    code.op(A::kConstruct, {0});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);

    // The texts group as the script does: seven from using the instance, four from calling
    // classes, six from the type instructions and three from the constructors. One trace too few
    // shifts everything after it.
    EXPECT_EQ((std::vector<std::string>{
                  "[object Derived]", "base+derived", "d", "base-init d", "base store v", "base label", "undefined",
                  "[object Derived]", "null", "[object Derived]", "12",
                  "[object Derived]", "null", "null", "true", "false", "false",
                  "[object Maker]", "[object Object]", "undefined"}),
              tracedTexts());
}

TEST_F(AS3ClassInstructions, ConstructPropWithoutAPropertyUsesTheBlocksClass) {
    // No scope object owns the name: the property read gives nothing, so the class
    // declared in the block under the multiname's namespace and name is made. The class
    // Gadget lives in the package "game" and is named through a namespace set: its
    // package is the one the set resolves to.
    AS3Program program;
    A init;
    init.getLocal(0).op(A::kConstructSuper, {0});
    init.getLocal(0).getLocal(1).op(A::kSetProperty, {program.name("tag")}).op(A::kReturnVoid);
    // The index is dropped because no newclass will use it; constructprop has to find Thing
    // through the block's declaration.
    addClass(program, "Thing", "Object", method(program, 1, init), {});
    AbcWriter::Instance gadget;
    gadget.name = program.packageName("game", "Gadget");
    gadget.superName = program.name("Object");
    gadget.init = method(program, 1, init);
    AbcWriter::Class statics;
    statics.staticInit = gadget.init;
    program.writer.addClass(gadget, statics);
    const int game = program.writer.addNamespace(AbcWriter::kPackageNamespace, "game");
    // The set offers two namespaces for the name, and Gadget is declared only in game, so
    // resolving it has to settle on that one.
    const int throughSet = program.writer.addMultiname("Gadget", program.writer.addNamespaceSet({program.top, game}));

    A code;
    code.getLocal(0).op(A::kPushScope);
    // null stands where findpropstrict would have left an object. It has no properties, so the
    // read of the name comes up empty.
    code.op(A::kPushNull);
    program.push(code, Literal::str("made"));
    code.op(A::kConstructProp, {program.name("Thing"), 1}).op(A::kGetProperty, {program.name("tag")});
    program.trace(code);
    code.op(A::kPushNull);
    program.push(code, Literal::str("gadget"));
    // The copy made by dup leaves the instance under its tag, so the first trace shows "gadget"
    // and the second the object itself.
    code.op(A::kConstructProp, {throughSet, 1}).op(A::kDup).op(A::kGetProperty, {program.name("tag")});
    program.trace(code);
    program.trace(code);
    // Neither an object nor the block knows this name: the result is undefined, not an error.
    code.op(A::kPushNull).op(A::kConstructProp, {program.name("Nowhere"), 0});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"made", "gadget", "[object Gadget]", "undefined"}), tracedTexts());
}

TEST_F(AS3ClassInstructions, CoerceResolvesTheTypeAndLeavesTheValue) {
    AS3Program program;
    A init;
    init.op(A::kReturnVoid);
    addClass(program, "Lazy", "Object", method(program, 0, init), {});
    A code;
    code.getLocal(0).op(A::kPushScope);
    program.push(code, Literal::num(7));
    // 7 is no Lazy, but coerce passes it on unchanged; its effect is on the class, which gets
    // initialised. The unknown type after it leaves the value alone as well.
    code.op(A::kCoerce, {program.name("Lazy")});
    code.op(A::kCoerce, {program.name("NoSuchType")});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);

    // Reading and running are separate here, unlike in the other tests, so that the class can be
    // inspected between them.
    m_block = readBlock(program.bytes());
    ASSERT_TRUE(m_block);
    // The lookup itself must not initialise the class, or the check before the run would fail.
    ASClass* lazy = player()->getAS3Engine().findClass(String(), String("Lazy"), false);
    ASSERT_NE(nullptr, lazy);
    EXPECT_FALSE(lazy->isInitialized());
    runEntry(m_block.get_ptr());
    // The script mentions Lazy only in its coerce, so the initialisation can have come from
    // nowhere else.
    EXPECT_TRUE(lazy->isInitialized());
    EXPECT_EQ((std::vector<std::string>{"7"}), tracedTexts());
}

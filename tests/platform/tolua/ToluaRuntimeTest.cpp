// The binding runtime with a small class hierarchy bound by hand: Animal and Dog.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/tolua/ToluaBinding.h"
#include "tests/support/LuaChunk.h"

namespace {

// Binds two plain C++ classes by hand and uses them to test the runtime's type checks, userdata
// identity, overloads, error reports and ownership. Each test gets a fresh Lua state filled by
// bindAnimals, then reaches the bindings through script chunks or pushes C++ objects itself. The
// destructor counts into a static that SetUp resets, which is how the collector test sees a
// delete. Objects on the C++ stack are pushed without ownership, so closing the state later does
// not free them.
struct Animal {
    explicit Animal(std::string n) : name(std::move(n)) {}
    virtual ~Animal() { ++destroyed; }
    std::string name;
    static int destroyed;
};
int Animal::destroyed = 0;

// The default name "rex" is what tells the form without arguments apart in the overload test.
struct Dog : Animal {
    explicit Dog(std::string n = "rex") : Animal(std::move(n)) {}
    int barks = 0;
};

int Animal_getName(lua_State* L) {
    // Asking for "const Animal" admits const and non-const objects alike; "Animal" would refuse
    // the const ones.
    ToluaArgs(L, "getName").self("const Animal").end(2).check();
    tolua_pushcppstring(L, tolua_self<Animal>(L, "getName")->name);
    return 1;
}

// Throws straight out of the binding: the runtime's guard catches it.
int Animal_explode(lua_State* L) {
    ToluaArgs(L, "explode").self("Animal").end(2).check();
    // The result is not needed: the call is made for its check, so a dead object raises the
    // invalid self error before the throw is reached.
    tolua_self<Animal>(L, "explode");
    throw std::runtime_error("boom");
}

// A function registered with the plain Lua API guards itself.
int plainThrower(lua_State* L) {
    // The thrown value is an int, which has no what(), so the report reads "unknown exception".
    return tolua_protect(L, "plainThrower", []() -> int { throw 42; });
}

int Dog_bark(lua_State* L) {
    ToluaArgs(L, "bark").self("Dog").end(2).check();
    lua_pushnumber(L, ++tolua_self<Dog>(L, "bark")->barks);
    return 1;
}

// Dog() and Dog(name): the (name) form is registered last, so it is tried first.
int Dog_new00(lua_State* L) {
    ToluaArgs(L, "new_local").classTable("Dog").end(2).check();
    // Lua becomes the owner: the collector registered for Dog deletes the object, so C++ must not
    // delete it as well.
    tolua_pushusertype_and_takeownership(L, new Dog, "Dog");
    return 1;
}

int Dog_new01(lua_State* L) {
    ToluaArgs args(L, "new_local");
    // ok() only reports a mismatch where check() raises it. That lets this form hand the untouched
    // arguments to Dog_new00, whose own check then raises the final error.
    if (!args.classTable("Dog").string(2).end(3).ok()) return Dog_new00(L);
    tolua_pushusertype_and_takeownership(L, new Dog(tolua_tocppstring(L, 2, "")), "Dog");
    return 1;
}

int Dog_getBarks(lua_State* L) {
    // tolua_variableself words its error for a variable access, "in accessing variable 'barks'",
    // not for a function call.
    lua_pushnumber(L, tolua_variableself<Dog>(L, "barks")->barks);
    return 1;
}

int Dog_setBarks(lua_State* L) {
    Dog* self = tolua_variableself<Dog>(L, "barks");
    tolua_Error err;
    // Index 2 holds the assigned value. tolua_error raises a Lua error and does not return, so
    // barks changes only when a number was given.
    if (!tolua_isnumber(L, 2, 0, &err)) tolua_error(L, "#vinvalid type in variable assignment.", &err);
    self->barks = tolua_toint(L, 2, 0);
    return 0;
}

int Dog_getKind(lua_State* L) {
    // Called only for its check: the result is a constant, but reading it from a dead object must
    // still fail.
    tolua_variableself<Dog>(L, "kind");
    lua_pushstring(L, "dog");
    return 1;
}

int foo(lua_State* L) {
    tolua_Error err;
    // The second test refuses an extra argument. Evaluation stops at the first failure, so err
    // describes that one.
    if (!tolua_isnumber(L, 1, 0, &err) || !tolua_isnoobj(L, 2, &err)) tolua_error(L, "#ferror in function 'foo'.", &err);
    lua_pushnumber(L, tolua_tonumber(L, 1, 0) * 2);
    return 1;
}

int zooGetSize(lua_State* L) {
    lua_pushnumber(L, 42);
    return 1;
}

// Order matters here: type names are declared before the classes that use them, Animal comes
// before Dog, which names it as its base, and each beginmodule is closed by an endmodule so that
// later registrations land in the right table.
void bindAnimals(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "Animal");
    tolua_usertype(L, "Dog");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // The empty base name makes Animal a root class; the last argument is the function that
    // deletes instances Lua owns.
    tolua_cclass(L, "Animal", "Animal", "", tolua_collect<Animal>);
    tolua_beginmodule(L, "Animal");
    tolua_function(L, "getName", Animal_getName);
    tolua_function(L, "explode", Animal_explode);
    tolua_endmodule(L);
    tolua_cclass(L, "Dog", "Dog", "Animal", tolua_collect<Dog>);
    tolua_beginmodule(L, "Dog");
    tolua_function(L, "new_local", Dog_new00);
    // Must follow Dog_new00 under the same name: the later registration is the one scripts reach,
    // and it falls back to the earlier form.
    tolua_function(L, "new_local", Dog_new01);
    // Makes the class table callable, so Dog('ben') works like Dog:new_local('ben').
    tolua_function(L, ".call", Dog_new01);
    tolua_function(L, "bark", Dog_bark);
    tolua_variable(L, "barks", Dog_getBarks, Dog_setBarks);
    // Without a setter the variable is read-only, and assigning to it raises an error.
    tolua_variable(L, "kind", Dog_getKind, nullptr);
    tolua_endmodule(L);
    tolua_function(L, "foo", foo);
    // This bypasses tolua_function and therefore its exception guard, which is why plainThrower
    // calls tolua_protect itself.
    lua_register(L, "plainThrower", plainThrower);
    // The 1 announces that the module has variables, which size needs to be read through its
    // getter.
    tolua_module(L, "zoo", 1);
    tolua_beginmodule(L, "zoo");
    tolua_constant(L, "OPEN", 1);
    tolua_variable(L, "size", zooGetSize, nullptr);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

class ToluaRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Animal::destroyed = 0;
        L = luaL_newstate();
        luaL_openlibs(L);
        bindAnimals(L);
    }
    void TearDown() override {
        // L is null when a test has already closed the state itself.
        if (L) lua_close(L);
    }

    std::string run(const std::string& code) { return testsupport::runLuaChunk(L, code); }

    std::string evalString(const std::string& expression) {
        EXPECT_EQ(run("result = " + expression), "");
        lua_getglobal(L, "result");
        // lua_tostring gives null for nil and for booleans, so callers wrap those in tostring();
        // otherwise they read "(nil)". The text is copied before the pop because Lua owns it.
        const char* s = lua_tostring(L, -1);
        std::string value = s ? s : "(nil)";
        lua_pop(L, 1);
        return value;
    }

    // Lua does not take ownership, so the object has to live as long as scripts use it.
    void setGlobalObject(const char* name, void* object, const char* type) {
        tolua_pushusertype(L, object, type);
        lua_setglobal(L, name);
    }

    lua_State* L = nullptr;
};

TEST_F(ToluaRuntimeTest, TypeTestsHonourInheritanceAndConst) {
    Dog dog;
    Animal animal("cat");
    // The pushes fix the indexes used below: 1 is a Dog, 2 an Animal, 3 a const Dog, 4 a number, 5
    // nil, 6 the Dog class table. Index 7 stays empty and stands for an absent argument.
    tolua_pushusertype(L, &dog, "Dog");
    tolua_pushusertype(L, &animal, "Animal");
    Dog constDog;
    tolua_pushusertype(L, &constDog, "const Dog");
    lua_pushnumber(L, 1);
    lua_pushnil(L);
    luaL_getmetatable(L, "Dog");
    tolua_Error err;
    // A derived object fits its base but not the reverse, and a const object fits only const
    // types. Nil fits any object type, while a class table is not an instance of its own class.
    struct Case {
        int index;
        const char* type;
        bool fits;
    } cases[] = {
        {1, "Dog", true},         {1, "Animal", true},        {1, "const Animal", true}, {2, "Dog", false},
        {2, "Animal", true},      {3, "const Dog", true},     {3, "const Animal", true}, {3, "Dog", false},
        {3, "Animal", false},     {4, "Animal", false},       {5, "Animal", true},       {6, "Dog", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tolua_isusertype(L, c.index, c.type, 0, &err) != 0, c.fits) << c.index << " as " << c.type;
    EXPECT_TRUE(tolua_isusertable(L, 6, "Dog", 0, &err));
    // Unlike the instance test, this one does not accept the Dog table for Animal. The failure
    // also fills err with the index and the expected type.
    EXPECT_FALSE(tolua_isusertable(L, 6, "Animal", 0, &err));
    EXPECT_EQ(err.index, 6);
    EXPECT_STREQ(err.type, "Animal");
    EXPECT_TRUE(tolua_isusertype(L, 7, "Dog", 1, &err));  // absent but optional
    EXPECT_FALSE(tolua_isusertype(L, 7, "Dog", 0, &err));
}

TEST_F(ToluaRuntimeTest, SamePointerAsBaseAndDerivedIsOneUserdata) {
    Dog dog;
    tolua_pushusertype(L, &dog, "Animal");
    tolua_pushusertype(L, &dog, "Dog");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    // The userdata became a Dog and stays one when pushed as its base again.
    tolua_pushusertype(L, &dog, "Animal");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_STREQ(tolua_typename(L, -1), "Dog");
    lua_settop(L, 0);

    // Identity goes by address, so a second Dog gets a userdata of its own.
    Dog other;
    tolua_pushusertype(L, &dog, "Dog");
    tolua_pushusertype(L, &other, "Dog");
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);

    Animal animal("cat");
    setGlobalObject("a", &animal, "Animal");
    EXPECT_EQ(evalString("tolua.type(a)"), "Animal");
    // The cast returns the same userdata and changes its type name in place. The C++ object here
    // is still a plain Animal, so only the name is looked at afterwards.
    EXPECT_EQ(evalString("tostring(rawequal(tolua.cast(a, 'Dog'), a))"), "true");
    EXPECT_EQ(evalString("tolua.type(a)"), "Dog");
    EXPECT_EQ(evalString("tolua.type(Dog)"), "class Dog");
}

TEST_F(ToluaRuntimeTest, MethodsAreFoundUpTheHierarchy) {
    Dog dog("fido");
    setGlobalObject("d", &dog, "Dog");
    // The name comes from the base class, and the two barks return 1 and 2, which join to
    // "fido12".
    EXPECT_EQ(evalString("d:getName() .. d:bark() .. d:bark()"), "fido12");
    EXPECT_EQ(dog.barks, 2);
    // Methods scripts add to a class reach its instances; fields scripts store on an
    // object stay with its userdata.
    EXPECT_EQ(run("function Animal:greet() return 'hi ' .. self:getName() end d.owner = 'ann'"), "");
    // Pushing the same address again yields the same userdata, so the owner field stored through d
    // is visible through again.
    tolua_pushusertype(L, &dog, "Dog");
    lua_setglobal(L, "again");
    EXPECT_EQ(evalString("again:greet() .. ' ' .. again.owner"), "hi fido ann");
    // Lookup goes from derived to base only; Animal does not see what Dog adds.
    EXPECT_EQ(evalString("tostring(Animal.bark)"), "nil");
}

TEST_F(ToluaRuntimeTest, OverloadsTryTheLastRegisteredFirst) {
    // The class table is argument #1 of new_local. The dot call passes it by hand, and the colon
    // call below passes it implicitly.
    EXPECT_EQ(evalString("Dog.new_local(Dog, 'max'):getName()"), "max");
    EXPECT_EQ(evalString("Dog:new_local():getName()"), "rex");
    EXPECT_EQ(evalString("Dog('ben'):getName()"), "ben");
    // Both forms reject a table; the error is the first form's.
    EXPECT_EQ(run("Dog:new_local({})"),
              "error in function 'new_local'.\n     argument #2 is 'table'; '[no object]' expected.\n");
}

TEST_F(ToluaRuntimeTest, ErrorReportsNameTheFunctionAndTheArgument) {
    Dog dog;
    setGlobalObject("d", &dog, "Dog");
    // In methods self is argument #1, so d.bark(5) offers 5 as self, whereas foo is a plain
    // function whose first real argument is #1.
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"foo('x')", "error in function 'foo'.\n     argument #1 is 'string'; 'number' expected.\n"},
        {"foo()", "error in function 'foo'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
        {"foo(1, 2)", "error in function 'foo'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"d.bark(5)", "error in function 'bark'.\n     argument #1 is 'number'; 'Dog' expected.\n"},
        {"d.bark(Dog)", "error in function 'bark'.\n     argument #1 is 'class Dog'; 'Dog' expected.\n"},
        {"d.barks = 'x'", "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"},
        {"d.kind = 'cat'", "attempt to assign the read-only variable 'kind'"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.message) << c.code;
    EXPECT_EQ(evalString("foo(21)"), "42");
    EXPECT_EQ(run("d.barks = 7"), "");
    EXPECT_EQ(evalString("d.barks .. d.kind"), "7dog");
}

TEST_F(ToluaRuntimeTest, ADeadObjectRaisesInvalidSelf) {
    auto* dog = new Dog;
    tolua_pushusertype(L, dog, "Dog");
    lua_setglobal(L, "d");
    // What the owner of the object does when it dies: the userdata holds null.
    lua_getglobal(L, "d");
    *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
    lua_pop(L, 1);
    // Deleted only after the userdata was set to null, so the calls below find null and not the
    // address of a freed object.
    delete dog;
    EXPECT_EQ(run("d:getName()"), "invalid 'self' in function 'getName'");
    EXPECT_EQ(run("d:bark()"), "invalid 'self' in function 'bark'");
    EXPECT_EQ(run("return d.barks"), "invalid 'self' in accessing variable 'barks'");
    EXPECT_EQ(evalString("tostring(tolua.isnull(d))"), "true");
}

TEST_F(ToluaRuntimeTest, CollectorFreesALuaOwnedObjectExactlyOnce) {
    // d is local, so nothing refers to the object once the chunk has ended.
    EXPECT_EQ(run("local d = Dog('tmp') d:bark()"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    // A second full collection shows that the finalizer does not run again: the count must stay at
    // 1.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Animal::destroyed, 1);

    // Kept by the script until the state closes: freed once, at the close.
    EXPECT_EQ(run("kept = Dog('kept')"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Animal::destroyed, 1);

    // An object the script gave back is not freed by Lua.
    auto* released = new Dog("released");
    tolua_pushusertype_and_takeownership(L, released, "Dog");
    lua_setglobal(L, "r");
    // Ownership goes back to C++. The count stays at 1 after the next collection, although no
    // script variable refers to the object any more.
    EXPECT_EQ(evalString("tostring(tolua.releaseownership(r))"), "true");
    EXPECT_EQ(run("r = nil"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Animal::destroyed, 1);

    lua_close(L);
    // Keeps TearDown from closing the state a second time.
    L = nullptr;
    // One for 'tmp' and one for 'kept', which the close has freed; "released" is not counted, so
    // the test deletes it itself.
    EXPECT_EQ(Animal::destroyed, 2);
    delete released;
}

TEST_F(ToluaRuntimeTest, AnExceptionBecomesALuaError) {
    Dog dog;
    setGlobalObject("d", &dog, "Dog");
    EXPECT_EQ(run("d:explode()"), "exception in function 'explode': boom");
    // The state is still good.
    EXPECT_EQ(evalString("d:bark()"), "1");
    // pcall returns false and then the message, and select(2, ...) picks the message. A script can
    // thus catch a C++ exception like any other Lua error.
    EXPECT_EQ(evalString("select(2, pcall(d.explode, d))"), "exception in function 'explode': boom");
    EXPECT_EQ(run("plainThrower()"), "exception in function 'plainThrower': unknown exception");
}

TEST_F(ToluaRuntimeTest, ModulesHoldConstantsAndVariables) {
    EXPECT_EQ(evalString("zoo.OPEN .. ' ' .. zoo.size"), "1 42");
    EXPECT_EQ(run("zoo.size = 1"), "attempt to assign the read-only variable 'size'");
    // A name that was never registered becomes an ordinary field, while size is bound to its
    // getter and refuses assignment.
    EXPECT_EQ(run("zoo.other = 3"), "");
    EXPECT_EQ(evalString("zoo.other"), "3");
}

}  // namespace

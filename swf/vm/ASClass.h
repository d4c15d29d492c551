#pragma once
// The class object of an ActionScript 3 class: its name, the allocator of its instances,
// its constructor, its super class and interfaces, its package, the instance record of a
// class read from bytecode and the table of native methods that its instances and
// subclasses see. Calling the class runs its constructor on the given this.
//
// A class read from bytecode starts uninitialised; the first lookup that asks for it
// initialises it once: the super class first, its constructor and overridden methods
// linked, the slot maps of its instance and static traits built, its static traits given
// their values and its static initialiser run.

#include "swf/core/StringHash.h"
#include "swf/vm/ASFunction.h"
#include "swf/vm/TraitsInfo.h"

namespace swf {

class AS3Function;
class ASPackage;
class ObjectInfo;
class instance_info;

class ASClass : public ASFunction {
public:
    typedef ASObject* (*Allocator)(Player* player);

    // A native class without super class.
    ASClass(Player* player, const String& name, Allocator allocator, const ASValue& constructor);
    // A class with a super class (held weakly; its native methods are copied) and an
    // instance record (held weakly: it goes with its block, and the class then answers as
    // a class without one).
    ASClass(Player* player, ASClass* superClass, const String& name, Allocator allocator, const ASValue& constructor,
            instance_info* record);
    ~ASClass() override;

    bool is(int typeId) const override;
    // "<class name>", in one buffer shared by all classes.
    const char* toString() override;
    // The class's own name (exactly) gives the class object itself.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;
    void operator()(const FunctionCall& call) override;
    // A new, empty instance made by the allocator. Null without one; a class read from
    // bytecode whose super class was not found has none, which is logged.
    virtual ASObject* newOp(Player* player);

    const String& getName() const { return m_name; }
    Allocator getAllocator() const { return m_allocator; }
    ASFunction* getConstructor() const { return m_constructor.get_ptr(); }
    instance_info* getInstanceInfo() const { return m_instanceInfo.get_ptr(); }
    ASClass* getSuperClass() const { return m_superClass.get_ptr(); }
    ASPackage* getPackage() const;
    void setPackage(ASPackage* package);
    void addInterface(ASClass* interfaceClass);
    const array<weak_ptr<ASClass>>& getInterfaces() const { return m_interfaces; }
    // This class, then each super class; filled by initialize.
    const array<weak_ptr<ASClass>>& getChain() const { return m_chain; }

    bool isInitialized() const { return m_initialized; }
    bool isPrimitive() const { return m_primitive; }
    void setPrimitive(bool primitive) { m_primitive = primitive; }

    void builtinMethod(const String& name, const ASValue& function);
    // Exact names; copies the method into the result when there is one.
    bool findBuiltinMethod(const String& name, ASValue* result) const;
    int getBuiltinMethodCount() const { return m_builtinMethods ? m_builtinMethods->size() : 0; }

    // Runs once; a native class only sets its flag.
    void initialize();
    // Binds a new instance to this class and gives it the instance traits of every class
    // of the chain, the root class first.
    void initializeInstance(ASObject* object);

    // Whether this class is `other`, derives from it, or one of the classes on its super
    // chain declares `other` (or a class derived from it) as an interface.
    bool isInstanceOf(const ASClass* other) const;

    // The method of the first Method, Getter or Setter trait of that kind and exact name
    // whose namespace is not private; null when none.
    static AS3Function* findMethod(ObjectInfo* record, const String& name, traits_info::kind kind);
    AS3Function* findDeclaredMethod(const String& name, traits_info::kind kind) const;
    AS3Function* findStaticMethod(const String& name) const;
    // Replaces the static method of that name that the class's bytecode declares by the
    // native (run by hosts once the class is initialised); false when it declares none.
    bool overrideStaticMethod(const String& name, NativeFunction native);

private:
    void linkOverriddenMethods(ASClass* superClass);

    String m_name;
    Allocator m_allocator;
    smart_ptr<ASFunction> m_constructor;
    weak_ptr<instance_info> m_instanceInfo;
    weak_ptr<ASClass> m_superClass;
    weak_ptr<ASPackage> m_package;
    array<weak_ptr<ASClass>> m_chain;
    array<weak_ptr<ASClass>> m_interfaces;
    string_hash<ASValue>* m_builtinMethods = nullptr;
    bool m_initialized = false;
    bool m_primitive = false;
};

}  // namespace swf

#pragma once
// The class object of an ActionScript 3 class as the object model uses it: its name, the
// allocator of its instances, its constructor, its super class and interfaces, its
// package, the instance record of a class read from bytecode and the table of native
// methods that its instances and subclasses see. Calling the class runs its constructor
// on the given this.

#include "swf/vm/ASFunction.h"
#include "swf/core/StringHash.h"

namespace swf {

class ASPackage;
class instance_info;

class ASClass : public ASFunction {
public:
    typedef ASObject* (*Allocator)(Player* player);

    // A native class without super class.
    ASClass(Player* player, const String& name, Allocator allocator, const ASValue& constructor);
    // A class with a super class (held weakly; its native methods are copied) and an
    // instance record (not owned).
    ASClass(Player* player, ASClass* superClass, const String& name, Allocator allocator, const ASValue& constructor,
            instance_info* record);
    ~ASClass() override;

    bool is(int typeId) const override;
    const char* toString() override;
    // The class's own name (exactly) gives the class object itself.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;
    void operator()(const FunctionCall& call) override;
    // A new, empty instance made by the allocator, or null without one.
    virtual ASObject* newOp(Player* player);

    const String& getName() const { return m_name; }
    Allocator getAllocator() const { return m_allocator; }
    ASFunction* getConstructor() const { return m_constructor.get_ptr(); }
    instance_info* getInstanceInfo() const { return m_instanceInfo; }
    ASClass* getSuperClass() const { return m_superClass.get_ptr(); }
    // The package that registered the class (held weakly).
    ASPackage* getPackage() const { return m_package.get_ptr(); }
    void setPackage(ASPackage* package);
    bool isPrimitive() const { return m_primitive; }
    void setPrimitive(bool primitive) { m_primitive = primitive; }
    void addInterface(ASClass* interfaceClass);

    // Binds a new instance to this class and its instance record.
    void initializeInstance(ASObject* object);

    void builtinMethod(const String& name, const ASValue& function);
    // Exact names; copies the method into the result when there is one.
    bool findBuiltinMethod(const String& name, ASValue* result) const;

    // Whether this class is `other`, derives from it, or one of the classes on its super
    // chain declares `other` (or a class derived from it) as an interface.
    bool isInstanceOf(const ASClass* other) const;

private:
    String m_name;
    Allocator m_allocator;
    smart_ptr<ASFunction> m_constructor;
    instance_info* m_instanceInfo = nullptr;
    weak_ptr<ASClass> m_superClass;
    weak_ptr<ASPackage> m_package;
    array<weak_ptr<ASClass>> m_interfaces;
    string_hash<ASValue>* m_builtinMethods = nullptr;
    bool m_primitive = false;
};

}  // namespace swf

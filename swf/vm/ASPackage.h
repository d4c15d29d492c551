#pragma once
// One ActionScript 3 package of a player: its classes and its package-level functions
// by exact (case-sensitive) name, and its dotted name ("" for the top level). Reading a
// class through the package object initialises a class read from bytecode.

#include "swf/core/ASObject.h"
#include "swf/core/StringHash.h"

namespace swf {

class ASClass;
class instance_info;

class ASPackage : public ASObject {
public:
    ASPackage(Player* player, const String& name);
    ~ASPackage() override;

    bool is(int typeId) const override;
    // "[package name]", in one buffer shared by all packages.
    const char* toString() override;
    // A class of that name first (initialised), then a package function.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    void thisAlive() override;

    const String& getName() const { return m_name; }

    // Replaces (and releases) a class of the same name; the class's package becomes this.
    void registerClass(ASClass* cls);
    // Marks the class as primitive, then registers it.
    void registerPrimitiveClass(ASClass* cls);
    // Removes the class of that name when it is the class of that instance record (a
    // block that ends takes its classes along) and returns it; a class of another record
    // stays (null).
    smart_ptr<ASClass> unregisterClassOf(const String& name, const instance_info* record);
    void registerFunction(const String& name, const ASValue& value);

    // The class of that name or null; with `initialise`, a bytecode class not yet
    // initialised is initialised first.
    ASClass* findClass(const String& name, bool initialise);
    bool hasFunction(const String& name) const;
    // The package function of that name into `result`; false when there is none.
    bool findFunction(const String& name, ASValue* result) const;
    const string_hash<smart_ptr<ASClass>>& getClasses() const { return m_classes; }

private:
    string_hash<smart_ptr<ASClass>> m_classes;
    string_hash<ASValue> m_members;
    String m_name;
};

}  // namespace swf

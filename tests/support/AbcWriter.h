#pragma once
// Builds ActionScript 3 bytecode blocks for tests: the constant pool (integers, unsigned
// integers, doubles, strings, namespaces, namespace sets, multinames of every kind),
// methods, metadata, instances and classes with traits of every kind, scripts and method
// bodies with exception records and activation traits, in the published block layout.
// Pool entries are appended as given; index 0 of every pool is the implicit default.
//
// Every count and index the block holds is written under a field label ("string count",
// "trait method", ...); a patch replaces the value of one occurrence of one label as the
// block is written, so a test can push any count or index past its table. The value index
// of a constant kind without a pool (true, false, null, undefined) is written as
// "trait value (no pool)" or "option value (no pool)": any value is valid there.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class AbcWriter {
public:
    // Namespace and constant kinds.
    enum {
        kUndefined = 0x00,
        kUtf8 = 0x01,
        kInt = 0x03,
        kUInt = 0x04,
        kPrivateNs = 0x05,
        kDouble = 0x06,
        kNamespace = 0x08,
        kFalse = 0x0A,
        kTrue = 0x0B,
        kNull = 0x0C,
        kPackageNamespace = 0x16,
        kPackageInternalNs = 0x17,
        kProtectedNamespace = 0x18,
        kExplicitNamespace = 0x19,
        kStaticProtectedNs = 0x1A,
    };
    // Trait kinds.
    enum { kSlot = 0, kMethod = 1, kGetter = 2, kSetter = 3, kClass = 4, kFunction = 5, kConst = 6 };
    // Instance flags and method flags.
    enum { kSealed = 0x01, kFinal = 0x02, kInterface = 0x04, kProtectedNs = 0x08 };
    enum { kNeedArguments = 0x01, kNeedRest = 0x04, kHasOptional = 0x08, kHasParamNames = 0x80 };

    struct Trait {
        int name = 0;
        int kind = kSlot;
        int attributes = 0;
        int id = 0;         // slot id or dispatch id
        int index = 0;      // type name, method or class index
        int valueIndex = 0;
        int valueKind = 0;
        std::vector<int> metadata;
    };
    static Trait slot(int name, int slotId, int type, int valueIndex = 0, int valueKind = 0);
    static Trait constant(int name, int slotId, int type, int valueIndex = 0, int valueKind = 0);
    static Trait method(int name, int kind, int methodIndex, int dispatchId = 0);
    static Trait classTrait(int name, int slotId, int classIndex);

    struct Option {
        int index = 0;
        int kind = 0;
    };
    struct Method {
        std::vector<int> paramTypes;
        int returnType = 0;
        int name = 0;
        int flags = 0;
        std::vector<Option> options;
        std::vector<int> paramNames;
    };
    struct Metadata {
        int name = 0;
        std::vector<std::pair<int, int>> items;
    };
    struct Instance {
        int name = 0;
        int superName = 0;
        int flags = kSealed;
        int protectedNs = 0;
        std::vector<int> interfaces;
        int init = 0;
        std::vector<Trait> traits;
    };
    struct Class {
        int staticInit = 0;
        std::vector<Trait> traits;
    };
    struct Script {
        int init = 0;
        std::vector<Trait> traits;
    };
    struct Exception {
        int from = 0;
        int to = 0;
        int target = 0;
        int type = 0;
        int varName = 0;
    };
    struct Body {
        int method = 0;
        int maxStack = 1;
        int localCount = 1;
        int initScopeDepth = 0;
        int maxScopeDepth = 1;
        std::vector<uint8_t> code{0x47};  // returnvoid
        std::vector<Exception> exceptions;
        std::vector<Trait> traits;
    };

    struct Patch {
        std::string field;
        int occurrence = 0;
        uint32_t value = 0;
    };

    // Pools: each returns the new entry's index.
    int addInt(int32_t value);
    int addUInt(uint32_t value);
    int addDouble(double value);
    // The same text twice gives the same entry; raw bytes may hold a zero byte.
    int addString(const std::string& text);
    int addNamespace(int kind, const std::string& name);
    int addNamespaceSet(const std::vector<int>& namespaces);
    int addQName(int ns, const std::string& name, bool attribute = false);
    int addRTQName(const std::string& name, bool attribute = false);
    int addRTQNameL(bool attribute = false);
    int addMultiname(const std::string& name, int nsSet, bool attribute = false);
    int addMultinameL(int nsSet, bool attribute = false);
    int addTypeName(int base, const std::vector<int>& parameters);
    // A QName in a package namespace ("" for the top level), reusing the namespace.
    int packageName(const std::string& package, const std::string& name);

    int addMethod(const Method& method);
    int addMetadata(const Metadata& metadata);
    // The instance and class records of one class; returns the class index.
    int addClass(const Instance& instance, const Class& statics);
    int addScript(const Script& script);
    void addBody(const Body& body);

    void setPatches(const std::vector<Patch>& patches) { m_patches = patches; }
    // The labels of every count and index written by the last bytes(), one per
    // occurrence, in writing order.
    const std::vector<std::string>& fieldsWritten() const { return m_fields; }

    std::vector<uint8_t> bytes();
    // A DoABC tag body: the 32-bit flags, the block's name, the block.
    std::vector<uint8_t> doABCBody(const std::string& name, uint32_t flags = 1);

    int stringCount() const { return int(m_strings.size()) + 1; }
    int multinameCount() const { return int(m_multinames.size()) + 1; }
    int methodCount() const { return int(m_methods.size()); }

private:
    struct Multiname {
        int kind = 0;
        int ns = 0;
        int nsSet = 0;
        int name = 0;
        int base = 0;
        std::vector<int> parameters;
    };
    struct Namespace {
        int kind;
        int name;
    };

    class Output;
    void writeTraits(Output& out, const std::vector<Trait>& traits) const;

    std::vector<int32_t> m_ints;
    std::vector<uint32_t> m_uints;
    std::vector<double> m_doubles;
    std::vector<std::string> m_strings;
    std::vector<Namespace> m_namespaces;
    std::vector<std::vector<int>> m_namespaceSets;
    std::vector<Multiname> m_multinames;
    std::vector<Method> m_methods;
    std::vector<Metadata> m_metadata;
    std::vector<Instance> m_instances;
    std::vector<Class> m_classes;
    std::vector<Script> m_scripts;
    std::vector<Body> m_bodies;
    std::vector<Patch> m_patches;
    std::vector<std::string> m_fields;
};

}  // namespace testsupport

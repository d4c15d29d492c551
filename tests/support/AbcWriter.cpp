/*
 * Tables are filled by the add methods, which hand back the index that later entries use to refer
 * to earlier ones, and bytes() then writes all the tables in one fixed order. Indices are stored
 * as given and not checked, so a block may refer to entries that do not exist. Output does the
 * writing: its field() looks up patches and logs the label, while its plain writers do neither.
 * Patches change only the number written, never how many entries follow it. They must be set
 * before bytes() or doABCBody() runs.
 */
#include "tests/support/AbcWriter.h"

#include <map>

#include "tests/support/SwfBitWriter.h"

namespace testsupport {

// Writes the block's values; counts and indices go through their field labels and the
// patches.
class AbcWriter::Output {
public:
    // Holds the patches by reference and the label list by pointer, so both must outlive this
    // object. bytes() makes a new one per call, which restarts the occurrence counts.
    Output(const std::vector<Patch>& patches, std::vector<std::string>* fields)
        : m_patches(patches), m_fields(fields) {}

    void field(const char* label, uint32_t value) {
        // Occurrences count from 0 for each label separately, so occurrence 2 of "trait name" is
        // the third trait name in the whole block, whichever class, script or body it belongs to.
        const int occurrence = m_seen[label]++;
        m_fields->push_back(label);
        // The scan does not stop at a match, so when two patches name the same occurrence the
        // later one in the list wins.
        for (const Patch& patch : m_patches) {
            if (patch.field == label && patch.occurrence == occurrence) value = patch.value;
        }
        m_out.writeVU32(value);
    }
    void u30(uint32_t value) { m_out.writeVU32(value); }
    void u8(uint32_t value) { m_out.writeU8(value); }
    void u16(uint32_t value) { m_out.writeU16(value); }
    void d64(double value) { m_out.writeDouble(value); }
    void string(const std::string& text) {
        // The length is in bytes, and a patch to it leaves the bytes below as they are, so
        // everything after the string is then read from a shifted place.
        field("string length", uint32_t(text.size()));
        for (char c : text) m_out.writeU8(static_cast<uint8_t>(c));
    }
    void bytes(const std::vector<uint8_t>& data) { m_out.writeBytes(data); }
    std::vector<uint8_t> result() { return m_out.bytes(); }

private:
    const std::vector<Patch>& m_patches;
    std::vector<std::string>* m_fields;
    std::map<std::string, int> m_seen;
    SwfBitWriter m_out;
};

namespace {

// Whether a constant kind's value index points into a pool (or, for 0, means no value).
bool hasPool(int kind) {
    switch (kind) {
    case AbcWriter::kUtf8:
    case AbcWriter::kInt:
    case AbcWriter::kUInt:
    case AbcWriter::kDouble:
    case AbcWriter::kPrivateNs:
    case AbcWriter::kNamespace:
        return true;
    default:
        // The remaining namespace kinds form one run, 0x16 to 0x1A. True, false, null and
        // undefined lie outside it and give false.
        return kind >= AbcWriter::kPackageNamespace && kind <= AbcWriter::kStaticProtectedNs;
    }
}

}  // namespace

AbcWriter::Trait AbcWriter::slot(int name, int slotId, int type, int valueIndex, int valueKind) {
    Trait trait;
    trait.name = name;
    trait.kind = kSlot;
    trait.id = slotId;
    trait.index = type;
    trait.valueIndex = valueIndex;
    trait.valueKind = valueKind;
    return trait;
}

AbcWriter::Trait AbcWriter::constant(int name, int slotId, int type, int valueIndex, int valueKind) {
    // A constant has the same layout as a slot, so only the kind differs.
    Trait trait = slot(name, slotId, type, valueIndex, valueKind);
    trait.kind = kConst;
    return trait;
}

AbcWriter::Trait AbcWriter::method(int name, int kind, int methodIndex, int dispatchId) {
    Trait trait;
    trait.name = name;
    trait.kind = kind;
    trait.id = dispatchId;
    trait.index = methodIndex;
    return trait;
}

AbcWriter::Trait AbcWriter::classTrait(int name, int slotId, int classIndex) {
    Trait trait;
    trait.name = name;
    trait.kind = kClass;
    trait.id = slotId;
    trait.index = classIndex;
    return trait;
}

int AbcWriter::addInt(int32_t value) {
    m_ints.push_back(value);
    // The size after the push is the new index, as pool indices start at 1: the first integer
    // added gets 1. Equal integers are not merged.
    return int(m_ints.size());
}

int AbcWriter::addUInt(uint32_t value) {
    m_uints.push_back(value);
    return int(m_uints.size());
}

int AbcWriter::addDouble(double value) {
    m_doubles.push_back(value);
    return int(m_doubles.size());
}

int AbcWriter::addString(const std::string& text) {
    // A linear search keeps one entry per text. The stored position is one less than the index,
    // hence the + 1.
    for (size_t i = 0; i < m_strings.size(); ++i) {
        if (m_strings[i] == text) return int(i) + 1;
    }
    m_strings.push_back(text);
    return int(m_strings.size());
}

int AbcWriter::addNamespace(int kind, const std::string& name) {
    // The name is added to the string pool first and only its index is kept. Namespaces are not
    // merged, so calling this twice with the same arguments makes two distinct entries.
    m_namespaces.push_back({kind, addString(name)});
    return int(m_namespaces.size());
}

int AbcWriter::addNamespaceSet(const std::vector<int>& namespaces) {
    m_namespaceSets.push_back(namespaces);
    return int(m_namespaceSets.size());
}

int AbcWriter::addQName(int ns, const std::string& name, bool attribute) {
    Multiname m;
    // Each multiname shape has two kind bytes, the second for attribute names. The kind picks
    // which members bytes() writes, so members left at 0 here do not reach the block.
    m.kind = attribute ? 0x0D : 0x07;
    m.ns = ns;
    m.name = addString(name);
    m_multinames.push_back(m);
    return int(m_multinames.size());
}

int AbcWriter::addRTQName(const std::string& name, bool attribute) {
    Multiname m;
    m.kind = attribute ? 0x10 : 0x0F;
    m.name = addString(name);
    m_multinames.push_back(m);
    return int(m_multinames.size());
}

int AbcWriter::addRTQNameL(bool attribute) {
    Multiname m;
    // The name and the namespace both come from the stack at run time, so this entry has nothing
    // but its kind.
    m.kind = attribute ? 0x12 : 0x11;
    m_multinames.push_back(m);
    return int(m_multinames.size());
}

int AbcWriter::addMultiname(const std::string& name, int nsSet, bool attribute) {
    Multiname m;
    m.kind = attribute ? 0x0E : 0x09;
    m.name = addString(name);
    m.nsSet = nsSet;
    m_multinames.push_back(m);
    return int(m_multinames.size());
}

int AbcWriter::addMultinameL(int nsSet, bool attribute) {
    Multiname m;
    m.kind = attribute ? 0x1C : 0x1B;
    m.nsSet = nsSet;
    m_multinames.push_back(m);
    return int(m_multinames.size());
}

int AbcWriter::addTypeName(int base, const std::vector<int>& parameters) {
    Multiname m;
    m.kind = 0x1D;
    m.base = base;
    m.parameters = parameters;
    m_multinames.push_back(m);
    return int(m_multinames.size());
}

int AbcWriter::packageName(const std::string& package, const std::string& name) {
    // Strings are merged, so equal package names have equal indices and the search can compare
    // numbers instead of text.
    const int text = addString(package);
    int ns = 0;
    // ns doubles as the found flag: 0 is no entry's index, and the loop ends once it is set. Only
    // the namespace is reused; each call still adds a new multiname.
    for (size_t i = 0; i < m_namespaces.size() && ns == 0; ++i) {
        if (m_namespaces[i].kind == kPackageNamespace && m_namespaces[i].name == text) ns = int(i) + 1;
    }
    if (ns == 0) ns = addNamespace(kPackageNamespace, package);
    return addQName(ns, name);
}

int AbcWriter::addMethod(const Method& method) {
    m_methods.push_back(method);
    // Methods, metadata, classes and scripts count from 0, unlike the pools, so the first method
    // is 0.
    return int(m_methods.size()) - 1;
}

int AbcWriter::addMetadata(const Metadata& metadata) {
    m_metadata.push_back(metadata);
    return int(m_metadata.size()) - 1;
}

int AbcWriter::addClass(const Instance& instance, const Class& statics) {
    // Both lists grow together, so one index names the instance and its static part. bytes()
    // relies on this, as it writes a single count for the two.
    m_instances.push_back(instance);
    m_classes.push_back(statics);
    return int(m_instances.size()) - 1;
}

int AbcWriter::addScript(const Script& script) {
    m_scripts.push_back(script);
    return int(m_scripts.size()) - 1;
}

void AbcWriter::addBody(const Body& body) { m_bodies.push_back(body); }

void AbcWriter::writeTraits(Output& out, const std::vector<Trait>& traits) const {
    out.field("trait count", uint32_t(traits.size()));
    for (const Trait& trait : traits) {
        out.field("trait name", uint32_t(trait.name));
        // The attributes take the high four bits and the kind the low four: a method with
        // attribute 4 gives 0x41.
        out.u8(uint32_t((trait.attributes << 4) | (trait.kind & 0x0F)));
        switch (trait.kind) {
        case kSlot:
        case kConst:
            out.field("trait slot id", uint32_t(trait.id));
            out.field("trait type", uint32_t(trait.index));
            // The label depends on the kind, so tests can tell an index that must fit a pool from
            // one where any value is valid. The two labels count their occurrences separately.
            out.field(hasPool(trait.valueKind) ? "trait value" : "trait value (no pool)", uint32_t(trait.valueIndex));
            // The kind byte exists only when the value index is not 0. The stored index decides
            // this, not a patched one.
            if (trait.valueIndex != 0) out.u8(uint32_t(trait.valueKind));
            break;
        case kClass:
            out.field("trait slot id", uint32_t(trait.id));
            out.field("trait class", uint32_t(trait.index));
            break;
        case kMethod:
        case kGetter:
        case kSetter:
        case kFunction:
            // A dispatch id points into no table, so it is written without a label and cannot be
            // patched.
            out.u30(uint32_t(trait.id));
            out.field("trait method", uint32_t(trait.index));
            break;
        default:
            break;
        }
        // Metadata listed in a trait is left out unless this attribute bit is set, and the bit
        // writes a count even for an empty list.
        if (trait.attributes & 0x4) {
            out.field("trait metadata count", uint32_t(trait.metadata.size()));
            for (int index : trait.metadata) out.field("trait metadata", uint32_t(index));
        }
    }
}

std::vector<uint8_t> AbcWriter::bytes() {
    // The labels describe one call only; without this they would pile up over repeated calls.
    m_fields.clear();
    Output out(m_patches, &m_fields);
    out.u16(16);  // minor version
    out.u16(46);  // major version

    // A pool's count includes the implicit entry 0, so three entries write 4. An empty pool writes
    // 0 rather than 1.
    auto poolCount = [](size_t entries) { return uint32_t(entries == 0 ? 0 : entries + 1); };
    out.field("int count", poolCount(m_ints.size()));
    // Pool values are data, not counts or indices, so they bypass the labels. A negative integer
    // goes out as its 32-bit pattern, -1 as 0xFFFFFFFF.
    for (int32_t value : m_ints) out.u30(uint32_t(value));
    out.field("uint count", poolCount(m_uints.size()));
    for (uint32_t value : m_uints) out.u30(value);
    out.field("double count", poolCount(m_doubles.size()));
    for (double value : m_doubles) out.d64(value);
    out.field("string count", poolCount(m_strings.size()));
    for (const std::string& text : m_strings) out.string(text);
    out.field("namespace count", poolCount(m_namespaces.size()));
    for (const Namespace& ns : m_namespaces) {
        out.u8(uint32_t(ns.kind));
        out.field("namespace name", uint32_t(ns.name));
    }
    out.field("namespace set count", poolCount(m_namespaceSets.size()));
    for (const std::vector<int>& set : m_namespaceSets) {
        out.field("namespace set size", uint32_t(set.size()));
        for (int ns : set) out.field("namespace set entry", uint32_t(ns));
    }
    out.field("multiname count", poolCount(m_multinames.size()));
    for (const Multiname& m : m_multinames) {
        out.u8(uint32_t(m.kind));
        // The order of the parts differs by kind: a qualified name has its namespace before its
        // name, while kinds with a namespace set have the name first.
        switch (m.kind) {
        case 0x07:
        case 0x0D:
            out.field("multiname namespace", uint32_t(m.ns));
            out.field("multiname name", uint32_t(m.name));
            break;
        case 0x0F:
        case 0x10:
            out.field("multiname name", uint32_t(m.name));
            break;
        case 0x09:
        case 0x0E:
            out.field("multiname name", uint32_t(m.name));
            out.field("multiname namespace set", uint32_t(m.nsSet));
            break;
        case 0x1B:
        case 0x1C:
            out.field("multiname namespace set", uint32_t(m.nsSet));
            break;
        case 0x1D:
            out.field("type name base", uint32_t(m.base));
            out.field("type parameter count", uint32_t(m.parameters.size()));
            for (int parameter : m.parameters) out.field("type parameter", uint32_t(parameter));
            break;
        // Kinds 0x11 and 0x12 end up here, as they have no parts after the kind byte.
        default:
            break;
        }
    }

    out.field("method count", uint32_t(m_methods.size()));
    for (const Method& method : m_methods) {
        out.field("parameter count", uint32_t(method.paramTypes.size()));
        // The return type stands between the parameter count and the parameter types.
        out.field("return type", uint32_t(method.returnType));
        for (int type : method.paramTypes) out.field("parameter type", uint32_t(type));
        out.field("method name", uint32_t(method.name));
        out.u8(uint32_t(method.flags));
        // The flags alone decide whether the optional parts are written; options or names filled
        // in without their flag are dropped.
        if (method.flags & kHasOptional) {
            out.field("option count", uint32_t(method.options.size()));
            for (const Option& option : method.options) {
                out.field(hasPool(option.kind) ? "option value" : "option value (no pool)", uint32_t(option.index));
                out.u8(uint32_t(option.kind));
            }
        }
        if (method.flags & kHasParamNames) {
            // No count is written for the names, since a reader takes the parameter count.
            // paramNames therefore needs as many entries as paramTypes.
            for (int name : method.paramNames) out.field("parameter name", uint32_t(name));
        }
    }

    out.field("metadata count", uint32_t(m_metadata.size()));
    for (const Metadata& entry : m_metadata) {
        out.field("metadata name", uint32_t(entry.name));
        out.field("metadata item count", uint32_t(entry.items.size()));
        for (const std::pair<int, int>& item : entry.items) {
            out.field("metadata key", uint32_t(item.first));
            out.field("metadata value", uint32_t(item.second));
        }
    }

    out.field("class count", uint32_t(m_instances.size()));
    for (const Instance& instance : m_instances) {
        out.field("class name", uint32_t(instance.name));
        out.field("super name", uint32_t(instance.superName));
        out.u8(uint32_t(instance.flags));
        if (instance.flags & kProtectedNs) out.field("protected namespace", uint32_t(instance.protectedNs));
        out.field("interface count", uint32_t(instance.interfaces.size()));
        for (int face : instance.interfaces) out.field("interface", uint32_t(face));
        out.field("instance initialiser", uint32_t(instance.init));
        writeTraits(out, instance.traits);
    }
    // The static parts follow after all the instances, in the same order and without a count of
    // their own.
    for (const Class& statics : m_classes) {
        out.field("static initialiser", uint32_t(statics.staticInit));
        writeTraits(out, statics.traits);
    }

    out.field("script count", uint32_t(m_scripts.size()));
    for (const Script& script : m_scripts) {
        out.field("script initialiser", uint32_t(script.init));
        writeTraits(out, script.traits);
    }

    out.field("body count", uint32_t(m_bodies.size()));
    for (const Body& body : m_bodies) {
        out.field("body method", uint32_t(body.method));
        out.field("max stack", uint32_t(body.maxStack));
        out.field("local count", uint32_t(body.localCount));
        out.field("init scope depth", uint32_t(body.initScopeDepth));
        out.field("max scope depth", uint32_t(body.maxScopeDepth));
        // The length is taken from the code itself, so a patch here makes it disagree with the
        // bytes that follow.
        out.field("code length", uint32_t(body.code.size()));
        out.bytes(body.code);
        out.field("exception count", uint32_t(body.exceptions.size()));
        for (const Exception& record : body.exceptions) {
            out.field("exception from", uint32_t(record.from));
            out.field("exception to", uint32_t(record.to));
            out.field("exception target", uint32_t(record.target));
            out.field("exception type", uint32_t(record.type));
            out.field("exception variable", uint32_t(record.varName));
        }
        writeTraits(out, body.traits);
    }
    return out.result();
}

std::vector<uint8_t> AbcWriter::doABCBody(const std::string& name, uint32_t flags) {
    SwfBitWriter out;
    out.writeU32(flags);
    out.writeString(name);
    // This runs bytes(), so the patches apply here too and fieldsWritten() is refreshed. The flags
    // and name in front are not labelled.
    out.writeBytes(bytes());
    return out.bytes();
}

}  // namespace testsupport

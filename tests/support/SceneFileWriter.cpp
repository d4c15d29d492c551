/*
 * Builds the binary form of a scene node through chained calls. Properties and custom properties
 * are encoded at once into two separate buffers, each with its own counter, while finished
 * children are kept as byte strings. bytes() then joins the parts in the order of the format, so
 * setters of different groups can be called in any order; within a group the call order is the
 * file order. file() puts the header in front of the root. The append functions at the top define
 * how numbers and strings are stored, and everything else is built on them.
 */
#include "tests/support/SceneFileWriter.h"

#include <cstring>

namespace testsupport {

using engine::ScenePropertyKind;

// Seven bits per byte, lowest group first, with the top bit set while more bytes follow. 300
// becomes AC 02: its low seven bits are 2C, plus 80 for the continuation, and 2 remains. The do
// loop makes zero take one byte.
void appendCount(std::string& out, uint32_t value) {
    do {
        uint8_t byte = value & 0x7f;
        value >>= 7;
        if (value) byte |= 0x80;
        out.push_back(static_cast<char>(byte));
    } while (value);
}

void appendString(std::string& out, const std::string& value) {
    // The length counts bytes, not characters, and no terminator follows. An empty string is a
    // single zero byte.
    appendCount(out, static_cast<uint32_t>(value.size()));
    out += value;
}

void appendInt(std::string& out, int32_t value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifting writes the lowest byte first whatever the host's byte order: -2 gives FE FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

void appendFloat(std::string& out, float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The float's bit pattern goes out as an integer, so 1.0 is stored as 00 00 80 3F.
    appendInt(out, bits);
}

SceneNodeWriter& SceneNodeWriter::member(engine::SceneTarget target, const std::string& name) {
    // A second call replaces the first, as a node has one assignment.
    m_target = target;
    m_member = name;
    return *this;
}

SceneNodeWriter& SceneNodeWriter::beginProperty(ScenePropertyKind kind, const std::string& name) {
    // Writes the kind and name and counts the property. The caller must append the value right
    // after this, before another property starts, or the bytes that follow will be read as
    // something else.
    m_properties.push_back(static_cast<char>(kind));
    appendString(m_properties, name);
    ++m_propertyCount;
    return *this;
}

SceneNodeWriter& SceneNodeWriter::position(const std::string& name, float x, float y, engine::ScenePositionType type) {
    beginProperty(ScenePropertyKind::Position, name);
    appendFloat(m_properties, x);
    appendFloat(m_properties, y);
    // The type byte comes after both numbers, which makes the value nine bytes long.
    m_properties.push_back(static_cast<char>(type));
    return *this;
}

SceneNodeWriter& SceneNodeWriter::size(const std::string& name, float width, float height,
                                       engine::ScenePositionType type) {
    beginProperty(ScenePropertyKind::Size, name);
    appendFloat(m_properties, width);
    appendFloat(m_properties, height);
    m_properties.push_back(static_cast<char>(type));
    return *this;
}

SceneNodeWriter& SceneNodeWriter::pair(ScenePropertyKind kind, const std::string& name, float a, float b) {
    // The kind is written as given and not checked against the two floats, so the caller has to
    // pass one whose value has this shape. The same holds for number(), integer(), byte() and
    // text().
    beginProperty(kind, name);
    appendFloat(m_properties, a);
    appendFloat(m_properties, b);
    return *this;
}

SceneNodeWriter& SceneNodeWriter::number(ScenePropertyKind kind, const std::string& name, float value) {
    beginProperty(kind, name);
    appendFloat(m_properties, value);
    return *this;
}

SceneNodeWriter& SceneNodeWriter::integer(ScenePropertyKind kind, const std::string& name, int32_t value) {
    beginProperty(kind, name);
    appendInt(m_properties, value);
    return *this;
}

SceneNodeWriter& SceneNodeWriter::byte(ScenePropertyKind kind, const std::string& name, uint8_t value) {
    beginProperty(kind, name);
    m_properties.push_back(static_cast<char>(value));
    return *this;
}

SceneNodeWriter& SceneNodeWriter::text(ScenePropertyKind kind, const std::string& name, const std::string& value) {
    beginProperty(kind, name);
    appendString(m_properties, value);
    return *this;
}

SceneNodeWriter& SceneNodeWriter::color3(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    beginProperty(ScenePropertyKind::Color3, name);
    for (uint8_t c : {r, g, b}) m_properties.push_back(static_cast<char>(c));
    return *this;
}

SceneNodeWriter& SceneNodeWriter::color4FVar(const std::string& name, const float (&values)[8]) {
    beginProperty(ScenePropertyKind::Color4FVar, name);
    // The parameter is a reference to an array of exactly eight floats, so the compiler rejects
    // other lengths and the value is 32 bytes.
    for (float v : values) appendFloat(m_properties, v);
    return *this;
}

SceneNodeWriter& SceneNodeWriter::flip(const std::string& name, bool x, bool y) {
    beginProperty(ScenePropertyKind::Flip, name);
    m_properties.push_back(static_cast<char>(x));
    m_properties.push_back(static_cast<char>(y));
    return *this;
}

SceneNodeWriter& SceneNodeWriter::blendFunc(const std::string& name, int32_t source, int32_t destination) {
    beginProperty(ScenePropertyKind::BlendFunc, name);
    appendInt(m_properties, source);
    appendInt(m_properties, destination);
    return *this;
}

SceneNodeWriter& SceneNodeWriter::block(const std::string& name, const std::string& selector,
                                        engine::SceneTarget target) {
    beginProperty(ScenePropertyKind::Block, name);
    appendString(m_properties, selector);
    m_properties.push_back(static_cast<char>(target));
    return *this;
}

SceneNodeWriter& SceneNodeWriter::blockControl(const std::string& name, const std::string& selector,
                                               engine::SceneTarget target, int32_t events) {
    beginProperty(ScenePropertyKind::BlockControl, name);
    appendString(m_properties, selector);
    m_properties.push_back(static_cast<char>(target));
    // The same value as a block, with the event mask added at the end.
    appendInt(m_properties, events);
    return *this;
}

SceneNodeWriter& SceneNodeWriter::customInt(const std::string& name, int32_t value) {
    // Custom properties put the name before the type, the reverse of beginProperty().
    appendString(m_customs, name);
    m_customs.push_back(static_cast<char>(engine::SceneCustomType::Int));
    appendInt(m_customs, value);
    ++m_customCount;
    return *this;
}

SceneNodeWriter& SceneNodeWriter::customString(const std::string& name, const std::string& value) {
    appendString(m_customs, name);
    m_customs.push_back(static_cast<char>(engine::SceneCustomType::String));
    appendString(m_customs, value);
    ++m_customCount;
    return *this;
}

SceneNodeWriter& SceneNodeWriter::child(const SceneNodeWriter& node) {
    // The child is encoded now, so changes made to it later don't show in this node. This also
    // lets a temporary be passed.
    m_children.push_back(node.bytes());
    return *this;
}

std::string SceneNodeWriter::bytes() const {
    std::string out;
    // Class, target, member name, then three groups that each start with a count. A fresh node of
    // class "Node" takes ten bytes: five for the class, one for the target, one for the empty
    // member name and three zero counts.
    appendString(out, m_className);
    out.push_back(static_cast<char>(m_target));
    appendString(out, m_member);
    appendCount(out, m_propertyCount);
    out += m_properties;
    appendCount(out, m_customCount);
    out += m_customs;
    appendCount(out, static_cast<uint32_t>(m_children.size()));
    for (const std::string& child : m_children) out += child;
    return out;
}

std::string SceneNodeWriter::file() const {
    std::string out(engine::kSceneFileMagic, sizeof engine::kSceneFileMagic);
    out.push_back(static_cast<char>(engine::kSceneFileVersion));
    // The magic and version stand once, before the root; children are embedded without them.
    return out + bytes();
}

}  // namespace testsupport

/*
 * Builds the bytes of an ActionScript 2 action block by appending to one buffer, with the public
 * emitters returning the assembler so that calls chain. Records with a ready payload go through
 * recordWithLength, which writes code, length and payload. Branches write a zero field instead and
 * note a fixup, while label notes a position; bytes() joins the two by name in a copy of the
 * buffer, so a label may come after the branches to it. A function body is an assembler of its
 * own, resolved first and then appended whole.
 */
#include "tests/support/As2Assembler.h"

#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

// Shifts the value instead of copying its memory, so the low byte comes first on any host:
// 0x01020304 gives 04 03 02 01.
void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

PushItem::PushItem(const char* value) : PushItem(std::string(value)) {}

// The terminating zero is part of the item's data, so push() copies items without knowing their
// type; an empty text is that one byte.
PushItem::PushItem(const std::string& value) : type(swf::PUSH_STRING), data(value.begin(), value.end()) {
    data.push_back(0);
}

PushItem::PushItem(int value) : type(swf::PUSH_INTEGER) { appendU32(data, static_cast<uint32_t>(value)); }

PushItem::PushItem(double value) : type(swf::PUSH_DOUBLE) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The high word goes first, though each word is little-endian in itself: 1.0
    // (0x3FF0000000000000) becomes 00 00 F0 3F 00 00 00 00.
    appendU32(data, static_cast<uint32_t>(bits >> 32));
    appendU32(data, static_cast<uint32_t>(bits));
}

PushItem::PushItem(bool value) : type(swf::PUSH_BOOLEAN), data{static_cast<uint8_t>(value ? 1 : 0)} {}

PushItem::PushItem(std::nullptr_t) : type(swf::PUSH_NULL) {}

// A plain float argument promotes to the double constructor, so the four-byte item needs a named
// form.
PushItem PushItem::float32(float value) {
    PushItem item;
    item.type = swf::PUSH_FLOAT;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(item.data, bits);
    return item;
}

PushItem PushItem::undefined() { return raw(swf::PUSH_UNDEFINED); }

PushItem PushItem::reg(uint8_t number) { return raw(swf::PUSH_REGISTER, {number}); }

PushItem PushItem::constant8(uint8_t index) { return raw(swf::PUSH_CONSTANT8, {index}); }

PushItem PushItem::constant16(uint16_t index) {
    return raw(swf::PUSH_CONSTANT16, {static_cast<uint8_t>(index & 0xFF), static_cast<uint8_t>(index >> 8)});
}

PushItem PushItem::raw(uint8_t type, std::vector<uint8_t> data) {
    PushItem item;
    item.type = type;
    item.data = std::move(data);
    return item;
}

void As2Assembler::u16(uint16_t value) {
    u8(static_cast<uint8_t>(value & 0xFF));
    u8(static_cast<uint8_t>(value >> 8));
}

void As2Assembler::text(const std::string& value) {
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    u8(0);
}

As2Assembler& As2Assembler::op(uint8_t code) {
    if (code >= 0x80) throw std::logic_error("a code of 0x80 or more has a payload");
    u8(code);
    return *this;
}

// The length field has 16 bits, so a payload must stay within 65535 bytes.
As2Assembler& As2Assembler::record(uint8_t code, const std::vector<uint8_t>& payload) {
    return recordWithLength(code, static_cast<uint16_t>(payload.size()), payload);
}

// The length is written as given and not compared with the payload, so a test can build a record
// that claims more or fewer bytes than follow.
As2Assembler& As2Assembler::recordWithLength(uint8_t code, uint16_t length, const std::vector<uint8_t>& payload) {
    u8(code);
    u16(length);
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
}

As2Assembler& As2Assembler::raw(const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// Puts all items into a single record, each as its type byte and data; the last item ends on top
// of the stack. {2.5, true} makes a payload of 9 + 2 = 11 bytes.
As2Assembler& As2Assembler::push(std::initializer_list<PushItem> items) {
    std::vector<uint8_t> payload;
    for (const PushItem& item : items) {
        payload.push_back(item.type);
        payload.insert(payload.end(), item.data.begin(), item.data.end());
    }
    return record(swf::ACTION_PUSH, payload);
}

// The entry count comes first, low byte first, then the zero-terminated texts: {"a", "bc"} gives
// 02 00 61 00 62 63 00.
As2Assembler& As2Assembler::constantPool(std::initializer_list<std::string> entries) {
    std::vector<uint8_t> payload;
    payload.push_back(static_cast<uint8_t>(entries.size() & 0xFF));
    payload.push_back(static_cast<uint8_t>(entries.size() >> 8));
    for (const std::string& entry : entries) {
        payload.insert(payload.end(), entry.begin(), entry.end());
        payload.push_back(0);
    }
    return record(swf::ACTION_CONSTANT_POOL, payload);
}

// Emits nothing; it only notes the current offset, which is where the next record will start.
As2Assembler& As2Assembler::label(const std::string& name) {
    m_labels.emplace_back(name, size());
    return *this;
}

As2Assembler& As2Assembler::branch(uint8_t code, const std::string& target, bool isSize) {
    u8(code);
    u16(2);
    // Has to run before the placeholder is written, while size() is still the field's own offset.
    // For a branch starting at offset 10 the field lies at 13 and the record ends at 15, the base
    // that the distance counts from.
    m_fixups.push_back(Fixup{size(), size() + 2, target, isSize});
    u16(0);
    return *this;
}

As2Assembler& As2Assembler::jump(const std::string& target) { return branch(swf::ACTION_JUMP, target, false); }

As2Assembler& As2Assembler::branchIf(const std::string& target) { return branch(swf::ACTION_IF, target, false); }

As2Assembler& As2Assembler::with(const std::string& blockEnd) { return branch(swf::ACTION_WITH, blockEnd, true); }

As2Assembler& As2Assembler::gotoFrame(uint16_t frame) {
    return record(swf::ACTION_GOTO_FRAME, {static_cast<uint8_t>(frame & 0xFF), static_cast<uint8_t>(frame >> 8)});
}

As2Assembler& As2Assembler::gotoLabel(const std::string& name) {
    std::vector<uint8_t> payload(name.begin(), name.end());
    payload.push_back(0);
    return record(swf::ACTION_GOTO_LABEL, payload);
}

As2Assembler& As2Assembler::gotoFrame2(uint8_t flags) { return record(swf::ACTION_GOTO_FRAME2, {flags}); }

As2Assembler& As2Assembler::setTarget(const std::string& path) {
    std::vector<uint8_t> payload(path.begin(), path.end());
    payload.push_back(0);
    return record(swf::ACTION_SET_TARGET, payload);
}

As2Assembler& As2Assembler::getUrl(const std::string& url, const std::string& target) {
    std::vector<uint8_t> payload(url.begin(), url.end());
    payload.push_back(0);
    payload.insert(payload.end(), target.begin(), target.end());
    payload.push_back(0);
    return record(swf::ACTION_GET_URL, payload);
}

As2Assembler& As2Assembler::getUrl2(uint8_t flags) { return record(swf::ACTION_GET_URL2, {flags}); }

As2Assembler& As2Assembler::storeRegister(uint8_t number) { return record(swf::ACTION_STORE_REGISTER, {number}); }

As2Assembler& As2Assembler::waitForFrame2(uint8_t skip) { return record(swf::ACTION_WAIT_FOR_FRAME2, {skip}); }

// Resolves the body before writing anything, so an undefined label in it throws with this block
// unchanged. Its offsets are relative and survive being moved here, and its labels are separate
// from this block's.
As2Assembler& As2Assembler::defineFunction(const std::string& name, const std::vector<std::string>& params,
                                           const As2Assembler& body) {
    const std::vector<uint8_t> code = body.bytes();
    As2Assembler payload;
    payload.text(name);
    payload.u16(static_cast<uint16_t>(params.size()));
    for (const std::string& param : params) payload.text(param);
    payload.u16(static_cast<uint16_t>(code.size()));
    record(swf::ACTION_DEFINE_FUNCTION, payload.m_bytes);
    // The body follows the record and is not counted in the record's length; the code size at the
    // end of the payload tells a reader how far it runs.
    return raw(code);
}

// Differs from defineFunction in the register count and flags after the parameter count, and in
// the register byte ahead of each parameter's name.
As2Assembler& As2Assembler::defineFunction2(const std::string& name, uint8_t registerCount, uint16_t flags,
                                            const std::vector<Function2Param>& params, const As2Assembler& body) {
    const std::vector<uint8_t> code = body.bytes();
    As2Assembler payload;
    payload.text(name);
    payload.u16(static_cast<uint16_t>(params.size()));
    payload.u8(registerCount);
    payload.u16(flags);
    for (const Function2Param& param : params) {
        payload.u8(param.reg);
        payload.text(param.name);
    }
    payload.u16(static_cast<uint16_t>(code.size()));
    record(swf::ACTION_DEFINE_FUNCTION2, payload.m_bytes);
    return raw(code);
}

As2Assembler& As2Assembler::callFunction(const std::string& name, std::initializer_list<PushItem> args) {
    std::vector<PushItem> items(args.begin(), args.end());
    // Last argument first, so that the first one lies on top, right under the count: f(1, 2)
    // pushes 2, 1, then the count 2 and "f".
    for (auto it = items.rbegin(); it != items.rend(); ++it) push({*it});
    push({static_cast<int>(args.size()), name});
    return op(swf::ACTION_CALL_FUNCTION);
}

As2Assembler& As2Assembler::callMethod(const std::string& method, int argCount) {
    // The arguments and the object are on the stack already: arguments, object.
    // CallMethod wants arguments, count, object, name.
    push({argCount});
    // The count has just landed above the object; swapping puts the object back on top, ready for
    // the name.
    op(swf::ACTION_STACK_SWAP);
    push({method});
    return op(swf::ACTION_CALL_METHOD);
}

As2Assembler& As2Assembler::traceText(const std::string& value) {
    push({value});
    return trace();
}

// Patches a copy and leaves the buffer and fixups alone, so it can be called again after more code
// is added.
std::vector<uint8_t> As2Assembler::bytes() const {
    std::vector<uint8_t> out = m_bytes;
    for (const Fixup& fixup : m_fixups) {
        int position = -1;
        for (const auto& label : m_labels) {
            // The search does not stop at a match, so a name defined twice resolves to its last
            // definition.
            if (label.first == fixup.label) position = label.second;
        }
        if (position < 0) throw std::logic_error("undefined label " + fixup.label);
        // Negative for a backward branch: from a base of 15 to a label at 0 it is -15, stored as
        // F1 FF. Jump and If distances must fit a signed 16-bit field.
        const int value = position - fixup.base;
        if (fixup.isSize && value < 0) throw std::logic_error("a With block ends before it starts");
        out[fixup.at] = static_cast<uint8_t>(value & 0xFF);
        out[fixup.at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    return out;
}

}  // namespace testsupport

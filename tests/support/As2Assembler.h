#pragma once
// Builds ActionScript 2 action blocks for tests: records by code, Push with items of
// every type, ConstantPool, labels for Jump, If and With, and DefineFunction and
// DefineFunction2 with their bodies built by an assembler of their own. bytes() resolves
// the labels; a block ends with end() like one from a compiler, or without it where a
// test wants that.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "swf/vm/ActionCodes.h"

namespace testsupport {

// One Push item: a type byte and its data. The implicit forms make push lists read like
// the values they push: "text", 7 (an integer item), 2.5 (a double), true, nullptr.
struct PushItem {
    PushItem(const char* text);
    PushItem(const std::string& text);
    PushItem(int value);
    PushItem(double value);
    PushItem(bool value);
    PushItem(std::nullptr_t);

    static PushItem float32(float value);
    static PushItem undefined();
    static PushItem reg(uint8_t number);
    static PushItem constant8(uint8_t index);
    static PushItem constant16(uint16_t index);
    // Any type byte with any data, for malformed items.
    static PushItem raw(uint8_t type, std::vector<uint8_t> data = {});

    uint8_t type = 0;
    std::vector<uint8_t> data;

private:
    PushItem() = default;
};

// A DefineFunction2 parameter: its register (0: a named local) and its name.
struct Function2Param {
    uint8_t reg;
    std::string name;
};

class As2Assembler {
public:
    // A one-byte action (code below 0x80).
    As2Assembler& op(uint8_t code);
    // A record with a payload; the length is the payload's unless given.
    As2Assembler& record(uint8_t code, const std::vector<uint8_t>& payload);
    As2Assembler& recordWithLength(uint8_t code, uint16_t length, const std::vector<uint8_t>& payload);
    // Raw bytes, for malformed blocks.
    As2Assembler& raw(const std::vector<uint8_t>& bytes);
    As2Assembler& end() { return op(swf::ACTION_END); }

    As2Assembler& push(std::initializer_list<PushItem> items);
    As2Assembler& constantPool(std::initializer_list<std::string> entries);

    // A label at the current position, and branches to one (defined before or after).
    As2Assembler& label(const std::string& name);
    As2Assembler& jump(const std::string& target);
    As2Assembler& branchIf(const std::string& target);
    // A With block over the object on the stack, running to the label.
    As2Assembler& with(const std::string& blockEnd);

    As2Assembler& gotoFrame(uint16_t frame);
    As2Assembler& gotoLabel(const std::string& label);
    As2Assembler& gotoFrame2(uint8_t flags);
    As2Assembler& setTarget(const std::string& path);
    As2Assembler& getUrl(const std::string& url, const std::string& target);
    As2Assembler& getUrl2(uint8_t flags = 0);
    As2Assembler& storeRegister(uint8_t number);
    As2Assembler& waitForFrame2(uint8_t skip);

    As2Assembler& defineFunction(const std::string& name, const std::vector<std::string>& params,
                                 const As2Assembler& body);
    As2Assembler& defineFunction2(const std::string& name, uint8_t registerCount, uint16_t flags,
                                  const std::vector<Function2Param>& params, const As2Assembler& body);

    // Shorthands for what compilers emit for calls: the arguments (pushed last first),
    // their count and the callee, then CallFunction or CallMethod.
    As2Assembler& callFunction(const std::string& name, std::initializer_list<PushItem> args = {});
    As2Assembler& callMethod(const std::string& method, int argCount);
    // trace(<value already on the stack>).
    As2Assembler& trace() { return op(swf::ACTION_TRACE); }
    As2Assembler& traceText(const std::string& text);

    // The block with every label resolved.
    std::vector<uint8_t> bytes() const;
    int size() const { return static_cast<int>(m_bytes.size()); }

private:
    struct Fixup {
        int at;         // where the 16-bit field lies
        int base;       // the position the offset counts from (the next record)
        std::string label;
        bool isSize;    // With: an unsigned size
    };

    void u8(uint8_t value) { m_bytes.push_back(value); }
    void u16(uint16_t value);
    void text(const std::string& value);
    As2Assembler& branch(uint8_t code, const std::string& target, bool isSize);

    std::vector<uint8_t> m_bytes;
    std::vector<std::pair<std::string, int>> m_labels;
    std::vector<Fixup> m_fixups;
};

}  // namespace testsupport

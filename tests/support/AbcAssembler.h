#pragma once
// Assembles ActionScript 3 method bodies for tests, next to AbcWriter: instructions with
// their u30, u8 and signed-byte operands, labels for forward and backward branches and
// for lookupswitch (whose offsets count from the switch's own opcode, where every other
// branch counts from the end of its operand), and exception ranges between labels. Any
// byte may be appended raw, so a test can write code that breaks the format on purpose.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/support/AbcWriter.h"

namespace testsupport {

class AbcAssembler {
public:
    // The published opcodes the tests use, by their instruction names.
    enum Opcode : uint8_t {
        kNop = 0x02, kThrow = 0x03, kGetSuper = 0x04, kSetSuper = 0x05, kKill = 0x08, kLabel = 0x09,
        kIfNlt = 0x0C, kIfNle = 0x0D, kIfNgt = 0x0E, kIfNge = 0x0F, kJump = 0x10, kIfTrue = 0x11,
        kIfFalse = 0x12, kIfEq = 0x13, kIfNe = 0x14, kIfLt = 0x15, kIfLe = 0x16, kIfGt = 0x17, kIfGe = 0x18,
        kIfStrictEq = 0x19, kIfStrictNe = 0x1A, kLookupSwitch = 0x1B, kPushWith = 0x1C, kPopScope = 0x1D,
        kNextName = 0x1E, kHasNext = 0x1F, kPushNull = 0x20, kPushUndefined = 0x21, kNextValue = 0x23,
        kPushByte = 0x24, kPushShort = 0x25, kPushTrue = 0x26, kPushFalse = 0x27, kPushNaN = 0x28, kPop = 0x29,
        kDup = 0x2A, kSwap = 0x2B, kPushString = 0x2C, kPushInt = 0x2D, kPushUInt = 0x2E, kPushDouble = 0x2F,
        kPushScope = 0x30, kHasNext2 = 0x32, kNewFunction = 0x40, kCall = 0x41, kConstruct = 0x42,
        kCallSuper = 0x45, kCallProperty = 0x46, kReturnVoid = 0x47, kReturnValue = 0x48, kConstructSuper = 0x49,
        kConstructProp = 0x4A, kCallSuperVoid = 0x4E, kCallPropVoid = 0x4F, kNewObject = 0x55, kNewArray = 0x56,
        kNewActivation = 0x57, kNewClass = 0x58, kNewCatch = 0x5A, kFindPropStrict = 0x5D, kFindProperty = 0x5E,
        kGetLex = 0x60, kSetProperty = 0x61, kGetLocal = 0x62, kSetLocal = 0x63, kGetGlobalScope = 0x64,
        kGetScopeObject = 0x65, kGetProperty = 0x66, kInitProperty = 0x68, kDeleteProperty = 0x6A,
        kGetSlot = 0x6C, kSetSlot = 0x6D, kConvertI = 0x73, kConvertU = 0x74, kConvertD = 0x75, kConvertB = 0x76,
        kCoerce = 0x80, kCoerceA = 0x82, kCoerceS = 0x85, kAsTypeLate = 0x87, kNegate = 0x90, kIncrement = 0x91,
        kDecrement = 0x93, kNot = 0x96, kBitNot = 0x97, kAdd = 0xA0, kSubtract = 0xA1, kMultiply = 0xA2,
        kDivide = 0xA3, kModulo = 0xA4, kLShift = 0xA5, kRShift = 0xA6, kURShift = 0xA7, kBitAnd = 0xA8,
        kBitOr = 0xA9, kEquals = 0xAB, kStrictEquals = 0xAC, kLessThan = 0xAD, kLessEquals = 0xAE,
        kGreaterThan = 0xAF, kGreaterEquals = 0xB0, kIsTypeLate = 0xB3, kIncrementI = 0xC0, kDecrementI = 0xC1,
        kIncLocalI = 0xC2, kGetLocal0 = 0xD0, kGetLocal1 = 0xD1, kGetLocal2 = 0xD2, kGetLocal3 = 0xD3,
        kSetLocal0 = 0xD4, kSetLocal1 = 0xD5, kSetLocal2 = 0xD6, kSetLocal3 = 0xD7, kDebug = 0xEF,
        kDebugLine = 0xF0, kDebugFile = 0xF1,
    };

    struct Label {
        int id = -1;
    };

    // A label to bind later, and one bound at the current position.
    Label label();
    Label here();
    AbcAssembler& bind(Label label);

    // An opcode followed by u30 operands.
    AbcAssembler& op(int opcode, std::initializer_list<int64_t> u30s = {});
    // An opcode followed by one byte (pushbyte's signed byte, getscopeobject's index).
    AbcAssembler& byteOp(int opcode, int value);
    // A branch to the label (s24 from the end of the operand).
    AbcAssembler& branch(int opcode, Label target);
    // lookupswitch: the default and the cases (s24 from the switch's own opcode).
    AbcAssembler& lookupSwitch(Label byDefault, const std::vector<Label>& cases);
    AbcAssembler& raw(std::initializer_list<uint8_t> bytes);

    // The smallest register instructions: getlocal_n / setlocal_n below 4.
    AbcAssembler& getLocal(int index);
    AbcAssembler& setLocal(int index);

    // An exception record over [from, to] (both ends included) handled at target.
    AbcAssembler& exception(Label from, Label to, Label target, int type = 0, int varName = 0);

    int position() const { return int(m_code.size()); }
    // The code with every branch resolved; an unbound label is a test error (abort).
    std::vector<uint8_t> code() const;
    std::vector<AbcWriter::Exception> exceptions() const;
    // A body of this code for the method.
    AbcWriter::Body body(int method, int maxStack = 8, int localCount = 4, int maxScopeDepth = 4) const;

private:
    struct Fixup {
        int at;      // where the three offset bytes go
        int origin;  // what the offset counts from
        int label;
    };
    struct Range {
        int from;
        int to;
        int target;
        int type;
        int varName;
    };

    void u30(uint32_t value);
    void s24At(std::vector<uint8_t>& code, int at, int value) const;
    int resolved(int label) const;

    std::vector<uint8_t> m_code;
    std::vector<int> m_labels;
    std::vector<Fixup> m_fixups;
    std::vector<Range> m_ranges;
};

}  // namespace testsupport

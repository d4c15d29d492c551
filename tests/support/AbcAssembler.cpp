/*
 * Instructions are appended as bytes to one growing buffer, and an offset to a label goes in as
 * three zero bytes plus a fixup holding its place, its origin and the label. Labels are indices
 * into a table of positions, so branches and exception ranges may name labels that are bound
 * later. Offsets are filled in only when code() copies the buffer, so every label used must be
 * bound by then.
 */
#include "tests/support/AbcAssembler.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

AbcAssembler::Label AbcAssembler::label() {
    // -1 means not bound yet; resolved() tests for it.
    m_labels.push_back(-1);
    Label made;
    made.id = int(m_labels.size()) - 1;
    return made;
}

AbcAssembler::Label AbcAssembler::here() {
    Label made = label();
    bind(made);
    return made;
}

// Binding a label again also moves the branches already emitted to it, since they resolve late.
// at() throws for a default-made Label, whose id is -1.
AbcAssembler& AbcAssembler::bind(Label label) {
    m_labels.at(size_t(label.id)) = position();
    return *this;
}

void AbcAssembler::u30(uint32_t value) {
    // Seven bits go in each byte, lowest first, with the high bit set while more follow: 300
    // becomes AC 02. Testing at the end gives 0 its one byte.
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value) byte |= 0x80;
        m_code.push_back(byte);
    } while (value);
}

AbcAssembler& AbcAssembler::op(int opcode, std::initializer_list<int64_t> u30s) {
    m_code.push_back(uint8_t(opcode));
    for (int64_t value : u30s) u30(uint32_t(value));
    return *this;
}

AbcAssembler& AbcAssembler::byteOp(int opcode, int value) {
    m_code.push_back(uint8_t(opcode));
    m_code.push_back(uint8_t(value));
    return *this;
}

AbcAssembler& AbcAssembler::branch(int opcode, Label target) {
    m_code.push_back(uint8_t(opcode));
    // Must follow the opcode push. With the opcode at 10, at is 11 and the origin 14, so a target
    // at 20 gives 6.
    const int at = position();
    m_code.insert(m_code.end(), 3, 0);
    m_fixups.push_back({at, at + 3, target.id});
    return *this;
}

AbcAssembler& AbcAssembler::lookupSwitch(Label byDefault, const std::vector<Label>& cases) {
    const int origin = position();
    m_code.push_back(kLookupSwitch);
    m_fixups.push_back({position(), origin, byDefault.id});
    m_code.insert(m_code.end(), 3, 0);
    // The last case's index is written, not the count: three cases write 2, then three offsets.
    u30(uint32_t(cases.size() - 1));
    for (const Label& target : cases) {
        m_fixups.push_back({position(), origin, target.id});
        m_code.insert(m_code.end(), 3, 0);
    }
    return *this;
}

AbcAssembler& AbcAssembler::raw(std::initializer_list<uint8_t> bytes) {
    m_code.insert(m_code.end(), bytes.begin(), bytes.end());
    return *this;
}

AbcAssembler& AbcAssembler::getLocal(int index) {
    if (index < 4) return op(kGetLocal0 + index);
    return op(kGetLocal, {index});
}

AbcAssembler& AbcAssembler::setLocal(int index) {
    if (index < 4) return op(kSetLocal0 + index);
    return op(kSetLocal, {index});
}

AbcAssembler& AbcAssembler::exception(Label from, Label to, Label target, int type, int varName) {
    m_ranges.push_back({from.id, to.id, target.id, type, varName});
    return *this;
}

int AbcAssembler::resolved(int label) const {
    if (label < 0 || label >= int(m_labels.size()) || m_labels[size_t(label)] < 0) {
        std::fprintf(stderr, "AbcAssembler: label %d is not bound\n", label);
        std::abort();
    }
    return m_labels[size_t(label)];
}

void AbcAssembler::s24At(std::vector<uint8_t>& code, int at, int value) const {
    // Backward offsets keep their low 24 bits in two's complement: -10 is stored as F6 FF FF.
    const uint32_t bits = uint32_t(value) & 0xFFFFFF;
    code[size_t(at)] = uint8_t(bits);
    code[size_t(at) + 1] = uint8_t(bits >> 8);
    code[size_t(at) + 2] = uint8_t(bits >> 16);
}

std::vector<uint8_t> AbcAssembler::code() const {
    // Patching a copy leaves the buffer untouched, so more code may be appended afterwards.
    std::vector<uint8_t> code = m_code;
    for (const Fixup& fixup : m_fixups) s24At(code, fixup.at, resolved(fixup.label) - fixup.origin);
    return code;
}

std::vector<AbcWriter::Exception> AbcAssembler::exceptions() const {
    std::vector<AbcWriter::Exception> records;
    for (const Range& range : m_ranges) {
        AbcWriter::Exception record;
        record.from = resolved(range.from);
        record.to = resolved(range.to);
        record.target = resolved(range.target);
        record.type = range.type;
        record.varName = range.varName;
        records.push_back(record);
    }
    return records;
}

AbcWriter::Body AbcAssembler::body(int method, int maxStack, int localCount, int maxScopeDepth) const {
    AbcWriter::Body body;
    body.method = method;
    body.maxStack = maxStack;
    body.localCount = localCount;
    body.maxScopeDepth = maxScopeDepth;
    body.code = code();
    body.exceptions = exceptions();
    return body;
}

}  // namespace testsupport

// The bytecode block reader: the u30 operand, the constant pool, names and constants,
// trait records and the slot maps of scripts.

#include <gtest/gtest.h>

#include <cmath>

#include "swf/vm/ASClassManager.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/VU30.h"
#include "tests/support/AbcWriter.h"
#include "tests/swf/vm/AbcTestSupport.h"
#include "tests/swf/vm/ShapeBlocks.h"

using namespace swf;
using testsupport::AbcWriter;

namespace {

class AbcReader : public swftest::AbcFixture {};

// Gives the tests one way to compare values of different kinds. The result is a copy, so it does
// not depend on the local buffer.
std::string text(const ASValue& value) {
    String buffer;
    return value.toString(buffer).c_str();
}

}  // namespace

TEST(VU30, DecodesOneToFiveBytesWithAndWithoutABound) {
    struct Case {
        std::vector<uint8_t> bytes;
        int value;
        int length;
    };
    // Each byte carries seven bits, lowest group first, and its high bit says that another byte
    // follows. {0x80, 0x01} is 0 + (1 << 7) = 128, and {0xFF, 0x7F} is 127 + 127 * 128 = 16383.
    // Four bytes give 28 bits, so the fifth adds only its low four: 0x0F fills all 32 bits, which
    // reads as -1.
    const Case cases[] = {
        {{0x00}, 0, 1},
        {{0x7F}, 127, 1},
        {{0x80, 0x01}, 128, 2},
        {{0xFF, 0x7F}, 16383, 2},
        {{0x80, 0x80, 0x01}, 16384, 3},
        {{0x80, 0x80, 0x80, 0x01}, 1 << 21, 4},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, -1, 5},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, -1, 5},  // bits beyond 32 are dropped
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, -1, 5},  // no sixth byte
    };
    for (const Case& c : cases) {
        // 99 is not the answer to any case, so a decoder that left the value unwritten would be
        // noticed.
        int value = 99;
        EXPECT_EQ(c.length, readVU30(value, c.bytes.data()));
        EXPECT_EQ(c.value, value);
        value = 99;
        // The end pointer lies just past the last byte, so an operand that ends exactly at the
        // bound is still read.
        EXPECT_EQ(c.length, readVU30(value, c.bytes.data(), c.bytes.data() + c.bytes.size()));
        EXPECT_EQ(c.value, value);
        // Every shorter view of the operand runs past its end.
        for (int cut = 0; cut < c.length; ++cut) {
            value = 99;
            // A length of 0 is the sign of failure, and the value is set to 0 rather than left
            // half decoded. The loop runs to the operand's length, not to the size of the bytes:
            // with the six-byte case a view of five is already complete.
            EXPECT_EQ(0, readVU30(value, c.bytes.data(), c.bytes.data() + cut));
            EXPECT_EQ(0, value);
        }
    }
}

TEST_F(AbcReader, PoolsKeepTheirDefaultsAndTheirEntries) {
    AbcWriter w;
    w.addInt(-5);
    w.addInt(2147483647);
    w.addUInt(4294967295u);
    w.addDouble(-0.25);
    // The explicit length keeps the zero byte in the written string; a plain literal would end at
    // "ab".
    w.addString(std::string("ab\0cd", 5));
    w.addString("");
    const int ns = w.addNamespace(AbcWriter::kPackageNamespace, "pkg");
    // The same namespace twice: the set below has size 2, so duplicates are kept.
    w.addNamespaceSet({ns, ns});
    smart_ptr<abc_def> block = readBlock(w.bytes());
    ASSERT_NE(nullptr, block);
    // Pool counts include the default entry at index 0, so two added integers give 3 and the first
    // of them has index 1.
    EXPECT_EQ(3, block->getIntCount());
    EXPECT_EQ(0, block->getInt(0));
    EXPECT_EQ(-5, block->getInt(1));
    EXPECT_EQ(2147483647, block->getInt(2));
    EXPECT_EQ(4294967295u, block->getUInt(1));
    EXPECT_EQ(0.0, block->getDouble(0));
    EXPECT_EQ(-0.25, block->getDouble(1));
    EXPECT_STREQ("ab", block->getString(1).c_str());  // kept up to the zero byte
    EXPECT_STREQ("", block->getString(2).c_str());
    EXPECT_STREQ("pkg", block->getString(block->getNamespace(1).m_name).c_str());
    EXPECT_EQ(0x16, block->getNamespace(1).m_kind);
    EXPECT_EQ(0, block->getNamespace(0).m_kind);
    EXPECT_EQ(2, block->getNamespaceSet(1).size());
    EXPECT_EQ(0, block->getNamespaceSet(0).size());
    EXPECT_EQ(0, block->getMultinameCount());  // a count of 0: empty
    // With no names in the block even index 0 has no global name, and -1 says so.
    EXPECT_EQ(-1, block->getGlobalNameIndex(0));

    // A count of 1 holds only the default entry.
    const std::vector<uint8_t> ones = {0x10, 0x00, 0x2E, 0x00, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    // The first four bytes are the minor and major version, 16 and 46, each with its low byte
    // first. Seven pool counts of 1 follow, then zero counts for methods, metadata, classes,
    // scripts and bodies.
    smart_ptr<abc_def> defaults = readBlock(ones);
    ASSERT_NE(nullptr, defaults);
    EXPECT_EQ(1, defaults->getIntCount());
    EXPECT_EQ(1, defaults->getDoubleCount());
    EXPECT_EQ(1, defaults->getStringCount());
    EXPECT_EQ(1, defaults->getMultinameCount());
    EXPECT_EQ(0, defaults->getMultiname(0).m_kind);
    EXPECT_EQ(0, defaults->getMethodCount());
}

TEST_F(AbcReader, ConstantsByKind) {
    AbcWriter w;
    w.addInt(-3);
    w.addUInt(9);
    w.addDouble(2.5);
    w.addString("text");
    smart_ptr<abc_def> block = readBlock(w.bytes());
    ASSERT_NE(nullptr, block);
    struct Case {
        int kind;
        int index;
        const char* expected;  // the value's text, or its kind for undefined and null
    };
    // An index of -1 gives the empty string or 0 for the two kinds tried. False, true and null
    // come from the kind alone, whatever the index. The namespace kinds and 0x7F, which is no
    // constant kind, give undefined.
    const Case cases[] = {
        {0x01, 1, "text"}, {0x01, -1, ""},          {0x03, 1, "-3"},   {0x04, 1, "9"},        {0x06, 1, "2.5"},
        {0x06, -1, "0"},   {0x0A, 0, "false"},      {0x0B, 0, "true"}, {0x0C, 0, "null"},     {0x00, 0, "undefined"},
        {0x08, 1, "undefined"}, {0x16, 1, "undefined"}, {0x0D, 0, "undefined"}, {0x7F, 0, "undefined"},
    };
    for (const Case& c : cases) {
        // Starts as a number so that the undefined cases show the value being overwritten and not
        // merely left alone.
        ASValue value(123);
        block->getConstant(static_cast<constant::kind>(c.kind), c.index, &value);
        EXPECT_EQ(c.expected, text(value)) << "kind " << c.kind << " index " << c.index;
    }
    ASValue value;
    block->getConstant(constant::Null, 0, &value);
    // The text "null" in the table could also come from a string, so the kind is checked
    // separately.
    EXPECT_TRUE(value.isNull());
}

TEST_F(AbcReader, MultinamesOfEveryKindAndTheirNamespaces) {
    AbcWriter w;
    const int a = w.addNamespace(AbcWriter::kPackageNamespace, "a");
    const int b = w.addNamespace(AbcWriter::kPackageInternalNs, "b");
    const int set = w.addNamespaceSet({a, b});
    const int qname = w.addQName(a, "q");
    const int qnameA = w.addQName(b, "qa", true);
    const int rtq = w.addRTQName("r");
    const int rtqA = w.addRTQName("ra", true);
    const int rtqL = w.addRTQNameL();
    const int rtqLA = w.addRTQNameL(true);
    const int multi = w.addMultiname("m", set);
    const int multiA = w.addMultiname("ma", set, true);
    const int late = w.addMultinameL(set);
    const int lateA = w.addMultinameL(set, true);
    // A parameter of 0 stands for any type and still counts as a parameter, so two are expected
    // below.
    const int vector = w.addTypeName(qname, {qnameA, 0});
    // Read after the names: the layout of every kind was followed.
    w.addInt(77);
    smart_ptr<abc_def> block = readBlock(w.bytes());
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(77, block->getInt(1));

    struct Case {
        int index;
        int kind;
        const char* name;
        const char* package;  // getMultiNamespace
    };
    // A runtime part of a name is not in the block and reads as "": the package for rtq, the name
    // for late, both for rtqL. A name with a set reports an empty package when its text is fixed,
    // as multi does, but the first namespace of the set when the text is late. The type name
    // answers with its base, "q" in "a".
    const Case cases[] = {
        {qname, 0x07, "q", "a"},   {qnameA, 0x0D, "qa", "b"}, {rtq, 0x0F, "r", ""},  {rtqA, 0x10, "ra", ""},
        {rtqL, 0x11, "", ""},      {rtqLA, 0x12, "", ""},     {multi, 0x09, "m", ""}, {multiA, 0x0E, "ma", ""},
        {late, 0x1B, "", "a"},     {lateA, 0x1C, "", "a"},    {vector, 0x1D, "q", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, block->getMultiname(c.index).m_kind) << c.index;
        EXPECT_EQ(c.name, std::string(block->getMultinameName(c.index).c_str())) << c.index;
        EXPECT_EQ(c.package, std::string(block->getMultiNamespace(c.index).c_str())) << c.index;
    }
    EXPECT_EQ(2, block->getMultiname(vector).m_typeParameters.size());
    EXPECT_EQ(qname, block->getMultiname(vector).m_typeBase);
    // Without a lookup, a namespace set stands for its first namespace.
    EXPECT_EQ(0x16, block->getMultiNamespaceInfo(multi).m_kind);
    EXPECT_EQ(0x17, block->getMultiNamespaceInfo(qnameA).m_kind);
    // Equal public names share one global index; the global table holds the text.
    ASClassManager& manager = player()->getAS3Engine();
    EXPECT_STREQ("q", manager.getGlobalString(block->getGlobalNameIndex(qname)).c_str());
    // The parameters of a type name play no part in its global index; it is that of its base name.
    EXPECT_EQ(block->getGlobalNameIndex(qname), block->getGlobalNameIndex(vector));
    EXPECT_EQ(block->getGlobalNameIndex(rtqL), block->getGlobalNameIndex(late));  // both ""
}

TEST_F(AbcReader, PrivateNamesHaveGlobalIndicesOfTheirOwn) {
    swftest::ShapeBlocks blocks;
    smart_ptr<abc_def> block = readBlock(blocks.first);
    ASSERT_NE(nullptr, block);
    // All three names have the text "x" and differ in their namespaces only. Members are looked up
    // by global index, so a shared index would make two private members one.
    const int shapeX = block->getGlobalNameIndex(blocks.privateShapeX);
    const int baseX = block->getGlobalNameIndex(blocks.privateBaseX);
    const int publicX = block->getGlobalNameIndex(blocks.publicX);
    EXPECT_NE(shapeX, baseX);
    EXPECT_NE(shapeX, publicX);
    EXPECT_NE(baseX, publicX);
    ASClassManager& manager = player()->getAS3Engine();
    // The table may hold one text under several indices, so a text found here does not identify a
    // name.
    EXPECT_STREQ("x", manager.getGlobalString(shapeX).c_str());
    EXPECT_STREQ("x", manager.getGlobalString(baseX).c_str());

    // A second block's public "x" shares the first block's index.
    AbcWriter w;
    const int x = w.addQName(w.addNamespace(AbcWriter::kPackageNamespace, ""), "x");
    smart_ptr<abc_def> other = readBlock(w.bytes());
    ASSERT_NE(nullptr, other);
    // The number belongs to the player's table and not to a block, so it holds across separately
    // read blocks even where their own pool indices differ.
    EXPECT_EQ(publicX, other->getGlobalNameIndex(x));
}

TEST_F(AbcReader, TraitsWithMetadataAndTheSlotMapOfAScript) {
    AbcWriter w;
    const int top = w.addNamespace(AbcWriter::kPackageNamespace, "");
    const int tag = w.addString("Tag");
    AbcWriter::Metadata entry;
    entry.name = tag;
    entry.items = {{w.addString("key"), w.addString("value")}};
    const int metadata = w.addMetadata(entry);
    // A second entry, left at its defaults, makes metadata index 1 valid for the trait below.
    w.addMetadata(AbcWriter::Metadata());
    // None of the three methods gets a body, and the block is still expected to be accepted.
    const int init = w.addMethod(AbcWriter::Method());
    const int first = w.addMethod(AbcWriter::Method());
    const int second = w.addMethod(AbcWriter::Method());
    AbcWriter::Script script;
    script.init = init;
    // Slot 1 of any type, with the integer 10 as its initial value. The value is given as a pool
    // index together with its kind, since each kind has a pool of its own.
    AbcWriter::Trait tagged = AbcWriter::slot(w.addQName(top, "one"), 1, 0, w.addInt(10), AbcWriter::kInt);
    tagged.attributes = 0x4;
    tagged.metadata = {metadata, 1};
    // The methods stand before and after the slots so that a trait's position differs from its
    // slot number; otherwise a reader that used the position as the slot could pass.
    script.traits = {
        AbcWriter::method(w.addQName(top, "f"), AbcWriter::kMethod, first),
        tagged,
        AbcWriter::slot(w.addQName(top, "two"), 2, 0),
        AbcWriter::method(w.addQName(top, "g"), AbcWriter::kMethod, second),
    };
    w.addScript(script);
    smart_ptr<abc_def> block = readBlock(w.bytes());
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(2, block->getMetadataCount());

    script_info* record = block->getScriptInfo(0);
    ASSERT_NE(nullptr, record);
    ASSERT_EQ(4, record->getTraits().size());
    const traits_info& one = *record->getTraits()[1];
    EXPECT_EQ(traits_info::Trait_Slot, one.m_kind);
    EXPECT_EQ(0x4, one.m_attributes);
    EXPECT_EQ(2, one.m_metadata.size());
    EXPECT_EQ(constant::Int, one.m_valueKind);
    // Slot "two" was given no initial value, which has a marker of its own so that it is not taken
    // for a constant of some kind.
    EXPECT_EQ(traits_info::kNoValue, record->getTraits()[2]->m_valueKind);
    // For a method trait the index is that of the method in the block.
    EXPECT_EQ(first, record->getTraits()[0]->m_index);

    // Slots 1 and 2 as numbered, the methods after them; slot 0 stays empty.
    EXPECT_EQ(5, record->getSlotCount());
    // Goes from the trait to its name, from there to the global index, and by that to the slot,
    // because the script's slot map is keyed by global index.
    auto slotOf = [&](int trait) {
        return record->getSlotIndex(block->getGlobalNameIndex(record->getTraits()[trait]->m_name));
    };
    // "f" is the first trait but gets slot 3, since numbers 1 and 2 are claimed explicitly. The
    // methods then follow in trait order, which leaves 4 for "g".
    EXPECT_EQ(3, slotOf(0));
    EXPECT_EQ(1, slotOf(1));
    EXPECT_EQ(2, slotOf(2));
    EXPECT_EQ(4, slotOf(3));
    // A lookup by text gives the member's global index and not its slot number.
    EXPECT_EQ(block->getGlobalNameIndex(record->getTraits()[1]->m_name), record->getMemberIndex(String("one")));
    // The block has a single script, so its initialiser is the entry script.
    EXPECT_EQ(block->getMethod(init), block->getEntryScript());
}

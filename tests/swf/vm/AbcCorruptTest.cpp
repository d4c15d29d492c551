// Bytecode blocks are outside input: every count and index pushed past its table, and
// every truncation, is refused with a log line and leaves nothing behind.

#include <gtest/gtest.h>

#include <map>

#include "swf/vm/ASPackage.h"
#include "tests/support/AbcWriter.h"
#include "tests/swf/vm/AbcTestSupport.h"
#include "tests/swf/vm/ShapeBlocks.h"

using namespace swf;
using testsupport::AbcWriter;

namespace {

// Each read is judged by its return value and by what it leaves behind. The tests damage a
// well-formed block in one place at a time and expect both the refusal and the clean state.
class CorruptAbc : public swftest::AbcFixture {
protected:
    // Reads the bytes into a new block of a player of its own: true when it was
    // accepted. A refused block keeps nothing and registers nothing.
    bool accepted(const std::vector<uint8_t>& bytes) {
        smart_ptr<Player> fresh = new Player();
        // A new player may already have packages, so the count before the read is the baseline
        // rather than zero.
        const int packages = fresh->getAS3Engine().getPackages().size();
        smart_ptr<abc_def> block = new abc_def(fresh.get_ptr(), String("corrupt"));
        const bool ok = block->read(bytes.data(), int(bytes.size()), fresh.get_ptr());
        if (!ok) {
            // A read may fail after it has filled some tables, so a refusal also has to empty the
            // block and undo its registrations.
            EXPECT_EQ(0, block->getMethodCount());
            EXPECT_EQ(0, block->getStringCount());
            EXPECT_EQ(0, block->getInstanceCount());
            EXPECT_EQ(packages, fresh->getAS3Engine().getPackages().size());
        }
        return ok;
    }
};

// A block with every name kind, metadata, optional and named parameters and type names.
AbcWriter namesBlock() {
    AbcWriter w;
    const int top = w.addNamespace(AbcWriter::kPackageNamespace, "");
    const int set = w.addNamespaceSet({top, w.addNamespace(AbcWriter::kPackageInternalNs, "in")});
    const int qname = w.addQName(top, "q");
    w.addQName(top, "qa", true);
    w.addRTQName("r");
    w.addRTQName("ra", true);
    w.addRTQNameL();
    w.addMultiname("m", set);
    w.addMultiname("ma", set, true);
    w.addMultinameL(set);
    w.addMultinameL(set, true);
    w.addTypeName(qname, {qname});
    AbcWriter::Metadata entry;
    entry.name = w.addString("Meta");
    entry.items = {{w.addString("k"), w.addString("v")}};
    const int metadata = w.addMetadata(entry);
    AbcWriter::Method method;
    // Two parameters, the first typed and the second of type 0, any type. The single option below
    // belongs to the last parameter, while the names need one entry for each.
    method.paramTypes = {qname, 0};
    method.returnType = qname;
    method.name = w.addString("f");
    method.flags = AbcWriter::kHasOptional | AbcWriter::kHasParamNames;
    method.options = {{w.addInt(3), AbcWriter::kInt}};
    method.paramNames = {w.addString("a"), w.addString("b")};
    // The one method, index 0, serves as script initialiser, as the function trait and as the
    // owner of the body, so each of these references can be damaged separately.
    const int f = w.addMethod(method);
    AbcWriter::Script script;
    script.init = f;
    AbcWriter::Trait tagged = AbcWriter::slot(qname, 1, qname, w.addDouble(2), AbcWriter::kDouble);
    // Attribute 0x4 tells the reader that a metadata list follows the trait, so it has to be set
    // along with the list.
    tagged.attributes = 0x4;
    tagged.metadata = {metadata};
    script.traits = {tagged, AbcWriter::method(w.addQName(top, "g"), AbcWriter::kFunction, f)};
    w.addScript(script);
    AbcWriter::Body body;
    body.method = f;
    body.code = {0x02, 0x02, 0x47};
    // The range 0 to 1 and the target 2 all lie within the three bytes of code. Tests that move
    // them past the end depend on this length.
    body.exceptions = {{0, 1, 2, qname, qname}};
    body.traits = {AbcWriter::slot(w.addQName(top, "local"), 1, 0, top, AbcWriter::kNamespace)};
    w.addBody(body);
    return w;
}

}  // namespace

TEST_F(CorruptAbc, EveryCountAndIndexPushedPastItsTableIsRefused) {
    swftest::ShapeBlocks shapes;
    const std::vector<std::pair<const char*, AbcWriter>> writers = {
        {"names", namesBlock()}, {"first", shapes.firstWriter}, {"second", shapes.secondWriter}};
    int patched = 0;
    for (const auto& named : writers) {
        AbcWriter writer = named.second;
        // The undamaged block has to be accepted first, otherwise the refusals below would prove
        // nothing. This call also writes the block, and the field list is asked for after it.
        ASSERT_TRUE(accepted(writer.bytes())) << named.first;
        const std::vector<std::string> fields = writer.fieldsWritten();
        std::map<std::string, int> occurrences;
        for (const std::string& field : fields) {
            // The same field name is written many times in a block, so a patch needs the name and
            // its occurrence, counted from 0. Each round damages exactly one of them.
            const int occurrence = occurrences[field]++;
            if (field.find("(no pool)") != std::string::npos) continue;
            // Copied from the untouched writer each time, so patches do not add up.
            AbcWriter corrupt = named.second;
            corrupt.setPatches({{field, occurrence, 1000000}});
            // The log is emptied so that the "refused" line found below comes from this read.
            m_host.clearLines();
            EXPECT_FALSE(accepted(corrupt.bytes())) << named.first << ": " << field << " #" << occurrence;
            EXPECT_TRUE(logged("refused")) << named.first << ": " << field << " #" << occurrence;
            ++patched;
        }
    }
    // Guards against a field list that has become short or empty, with which the loop would pass
    // without testing much.
    EXPECT_GT(patched, 300);
}

TEST_F(CorruptAbc, IndicesOneBeyondTheirTablesAreRefused) {
    AbcWriter names = namesBlock();
    swftest::ShapeBlocks shapes;
    struct Case {
        AbcWriter* writer;
        const char* field;
        uint32_t value;
    };
    // Each value is the first one past its limit. namesBlock() has one method, so method index 1
    // is refused and 0 is accepted; its single metadata entry gives the same pair. A slot id or
    // local count of 0x10000 is refused while 65535 is still accepted.
    const Case cases[] = {
        {&names, "body method", uint32_t(names.methodCount())},
        {&names, "script initialiser", uint32_t(names.methodCount())},
        {&names, "method name", uint32_t(names.stringCount())},
        {&names, "return type", uint32_t(names.multinameCount())},
        {&names, "type name base", uint32_t(names.multinameCount())},
        {&names, "exception target", 3},  // the code is 3 bytes long
        {&names, "exception to", 4},
        {&names, "option count", 3},      // more options than parameters
        {&names, "trait metadata", 1},
        {&shapes.firstWriter, "trait class", 4},
        {&shapes.firstWriter, "trait slot id", 0x10000},
        {&shapes.firstWriter, "local count", 0x10000},
    };
    for (const Case& c : cases) {
        AbcWriter corrupt = *c.writer;
        corrupt.setPatches({{c.field, 0, c.value}});
        EXPECT_FALSE(accepted(corrupt.bytes())) << c.field << " " << c.value;
        // One below is a valid index.
        if (c.value > 0 && std::string(c.field) != "option count" && std::string(c.field) != "exception to") {
            // A patch changes the number alone and adds no entries. An option count of 2 would
            // make the reader take the bytes after the only option for a second one, so that case
            // is left out. The test for a value above 0 keeps the unsigned subtraction from
            // wrapping.
            AbcWriter valid = *c.writer;
            valid.setPatches({{c.field, 0, c.value - 1}});
            EXPECT_TRUE(accepted(valid.bytes())) << c.field << " " << c.value - 1;
        }
    }
}

TEST_F(CorruptAbc, EveryTruncationIsRefused) {
    swftest::ShapeBlocks shapes;
    const std::vector<uint8_t> blocks[] = {namesBlock().bytes(), shapes.first, shapes.second};
    for (const std::vector<uint8_t>& block : blocks) {
        // Starts at the empty block and stops one byte short of the whole, which is valid.
        for (size_t cut = 0; cut < block.size(); ++cut) {
            const std::vector<uint8_t> prefix(block.begin(), block.begin() + long(cut));
            EXPECT_FALSE(accepted(prefix)) << "cut at " << cut << " of " << block.size();
        }
    }
    // An unknown multiname kind cannot be read past.
    AbcWriter w;
    w.addQName(w.addNamespace(AbcWriter::kPackageNamespace, ""), "q");
    std::vector<uint8_t> bytes = w.bytes();
    // minor, major, four empty pools, the namespace and string pools, then the multiname
    // count and its first kind byte.
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        // One name plus the default entry makes a count of 2, and 0x07 is the kind of a plain
        // QName. The namespace pool also has a count of 2, but the kind after it is 0x16, so it
        // does not match.
        if (bytes[i] == 2 && bytes[i + 1] == 0x07) {
            bytes[i + 1] = 0x20;
            break;
        }
    }
    m_host.clearLines();
    EXPECT_FALSE(accepted(bytes));
    // The message is checked as well, because a refusal alone could have come from some other
    // error in the block.
    EXPECT_TRUE(logged("an unknown multiname kind"));
}

// The zip index: name rules, duplicates, stored and deflated entries, the cached table
// (export, re-open, empty and bad tables) and archives made of hand-built headers.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/CZipReader.h"
#include "zun/src/FileSystemStdio.h"
#include "zun/src/ZipTableSerializer.h"

namespace {

using zuntest::Put16;
using zuntest::Put32;

// A local header with its name and data; sizes as given.
void AddEntry(std::vector<uint8_t>& zip, const std::string& name, const std::string& data, uint16_t flags = 0,
              uint32_t signature = 0x04034b50) {
    Put32(zip, signature);
    Put16(zip, 10);
    Put16(zip, flags);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 0);
    Put32(zip, 0);
    Put32(zip, static_cast<uint32_t>(data.size()));
    Put32(zip, static_cast<uint32_t>(data.size()));
    Put16(zip, static_cast<uint16_t>(name.size()));
    Put16(zip, 0);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), data.begin(), data.end());
}

// The trailer of a cached table of the given bytes.
std::vector<uint8_t> WithTable(std::vector<uint8_t> file, const std::vector<uint8_t>& table, uint32_t length) {
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), {'Z', 'E', 'T', '_'});
    Put32(file, length);
    return file;
}

class ZipIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = zun::FileSystemInterface::m_IOFunc;
        m_fs.reset(new zun::FileSystemStdio());
    }
    void TearDown() override { zun::FileSystemInterface::m_IOFunc = m_saved; }

    // Stored entries in three places (two sharing a bare name), then a deflated one.
    std::string MakeZip() {
        std::string content = m_dir.file("content");
        EXPECT_EQ(testsupport::runCommand("mkdir -p " + zuntest::Quote(content + "/Dir/Sub") + " " +
                                          zuntest::Quote(content + "/other")),
                  0);
        testsupport::writeFile(content + "/Dir/Sub/File.TXT", std::string("deep file"));
        testsupport::writeFile(content + "/top.txt", std::string("first top"));
        testsupport::writeFile(content + "/other/top.txt", std::string("second top"));
        testsupport::writeFile(content + "/big.txt", std::string(4000, 'z'));
        std::string zip = m_dir.file("index.zip");
        std::string cd = "cd " + zuntest::Quote(content) + " && ";
        EXPECT_TRUE(zuntest::Run(cd + "zip -q -0 -D " + zuntest::Quote(zip) + " Dir/Sub/File.TXT top.txt other/top.txt"));
        EXPECT_TRUE(zuntest::Run(cd + "zip -q -9 -D " + zuntest::Quote(zip) + " big.txt"));
        return zip;
    }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = m_dir.file(name);
        testsupport::writeFile(path, bytes);
        return path;
    }

    // The bytes of an entry, read through its window.
    std::string Content(zun::CZipReader& reader, const char* name) {
        int offset = 0;
        int size = 0;
        if (!reader.getFileInfo(name, offset, size)) return "<none>";
        std::vector<uint8_t> file = testsupport::readFile(reader.GetArchivePath());
        return std::string(file.begin() + offset, file.begin() + offset + size);
    }

    zun::FileIOHooks m_saved;
    std::unique_ptr<zun::FileSystemStdio> m_fs;
    testsupport::TempDir m_dir;
};

TEST_F(ZipIndexTest, NameRules) {
    std::string zip = MakeZip();
    struct Case {
        bool lowerCase;
        bool stripPaths;
        const char* lookup;
        const char* found;
    };
    const Case cases[] = {
        {false, false, "Dir/Sub/File.TXT", "deep file"},
        {false, false, "dir/sub/file.txt", "<none>"},
        {false, false, "File.TXT", "<none>"},
        {true, false, "DIR/sub/FILE.txt", "deep file"},
        {true, false, "file.txt", "<none>"},
        {false, true, "File.TXT", "deep file"},
        {false, true, "any/where/File.TXT", "deep file"},
        {false, true, "file.txt", "<none>"},
        {true, true, "FILE.txt", "deep file"},
        {true, true, "x\\Y\\File.Txt", "deep file"},
        {true, true, "/file.txt", "<none>"},
        {false, false, "other/top.txt", "second top"},
        {false, false, "top.txt", "first top"},
        // Two entries with one bare name: the later one in the archive wins.
        {false, true, "top.txt", "second top"},
    };
    for (const Case& c : cases) {
        zun::CZipReader reader(*m_fs, zip.c_str(), c.lowerCase, c.stripPaths);
        ASSERT_TRUE(reader.IsValid());
        EXPECT_FALSE(reader.IsFromTable());
        EXPECT_EQ(Content(reader, c.lookup), c.found) << c.lookup << " lower " << c.lowerCase << " strip " << c.stripPaths;
    }
}

TEST_F(ZipIndexTest, DeflatedEntriesAreIndexedButNeverOpened) {
    zun::CZipReader reader(*m_fs, MakeZip().c_str(), false, false);
    EXPECT_EQ(reader.getFileCount(), 4);
    auto it = reader.getEntries().find(zun::ZunString("big.txt"));
    ASSERT_NE(it, reader.getEntries().end());
    EXPECT_EQ(it->second.m_header.m_compressionMethod, 8);
    int offset = 0;
    int size = 0;
    EXPECT_FALSE(reader.getFileInfo("big.txt", offset, size));
}

TEST_F(ZipIndexTest, NamesLongerThanTheBufferAreRefused) {
    zun::CZipReader reader(*m_fs, MakeZip().c_str(), false, false);
    int offset = 0;
    int size = 0;
    EXPECT_FALSE(reader.getFileInfo(std::string(1024, 'a').c_str(), offset, size));
    EXPECT_FALSE(reader.getFileInfo(nullptr, offset, size));

    // An entry whose stored name is too long is left out; the walk goes on behind it.
    std::vector<uint8_t> zip;
    AddEntry(zip, std::string(1100, 'n'), "long");
    AddEntry(zip, "after.txt", "after");
    zun::CZipReader hand(*m_fs, Write("long.zip", zip).c_str(), false, false);
    EXPECT_EQ(hand.getFileCount(), 1);
    EXPECT_EQ(Content(hand, "after.txt"), "after");
}

TEST_F(ZipIndexTest, HandBuiltHeaders) {
    // "RXTD" headers are walked like zip ones; the walk ends at anything else.
    std::vector<uint8_t> zip;
    AddEntry(zip, "a.wav", "AAAA", 0, 0x44545852);
    AddEntry(zip, "dir/b.wav", "BB");
    // Sizes in a data descriptor: the next header cannot be found, so the walk ends.
    AddEntry(zip, "c.wav", "", 0x0008);
    AddEntry(zip, "d.wav", "DD");
    zun::CZipReader reader(*m_fs, Write("hand.zip", zip).c_str(), true, true);
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.getFileCount(), 2);
    EXPECT_EQ(Content(reader, "A.WAV"), "AAAA");
    EXPECT_EQ(Content(reader, "b.wav"), "BB");
    EXPECT_EQ(Content(reader, "d.wav"), "<none>");

    // A file of no headers at all is a valid archive without entries.
    zun::CZipReader empty(*m_fs, Write("text.zip", std::vector<uint8_t>(100, 'x')).c_str(), false, false);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.getFileCount(), 0);
    zun::CZipReader missing(*m_fs, m_dir.file("missing.zip").c_str(), false, false);
    EXPECT_FALSE(missing.IsValid());
}

TEST_F(ZipIndexTest, ExportedTableReopens) {
    std::string zip = MakeZip();
    zun::CZipReader scanned(*m_fs, zip.c_str(), true, true);
    ASSERT_EQ(scanned.getFileCount(), 3) << "two entries share the bare name top.txt";
    size_t zipSize = testsupport::readFile(zip).size();
    {
        zun::ZipTableSerializer writer(*m_fs, zip.c_str(), zun::ZUN_ZIP_APPEND);
        ASSERT_EQ(writer.GetStatus(), zun::ZipTableSerializer::STATUS_WRITABLE);
        EXPECT_TRUE(scanned.ExportHeader(writer));
    }
    size_t withTable = testsupport::readFile(zip).size();
    EXPECT_GT(withTable, zipSize);
    EXPECT_TRUE(zuntest::Run("unzip -tq " + zuntest::Quote(zip))) << "still a zip file for the zip tools";

    zun::CZipReader cached(*m_fs, zip.c_str(), true, true);
    ASSERT_TRUE(cached.IsValid());
    EXPECT_TRUE(cached.IsFromTable());
    ASSERT_EQ(cached.getFileCount(), scanned.getFileCount());
    for (const auto& item : scanned.getEntries()) {
        auto it = cached.getEntries().find(item.first);
        ASSERT_NE(it, cached.getEntries().end()) << item.first;
        EXPECT_EQ(it->second.m_storedName, item.second.m_storedName);
        EXPECT_EQ(it->second.m_directory, item.second.m_directory);
        EXPECT_EQ(it->second.m_dataOffset, item.second.m_dataOffset);
        EXPECT_EQ(it->second.m_header.m_compressionMethod, item.second.m_header.m_compressionMethod);
        EXPECT_EQ(it->second.m_header.m_uncompressedSize, item.second.m_header.m_uncompressedSize);
        EXPECT_EQ(it->second.m_header.m_signature, zun::CZipReader::kAlternativeSignature);
        EXPECT_EQ(it->second.m_header.m_crc32, 0xFFFFFFFFu);
    }
    EXPECT_EQ(Content(cached, "FILE.TXT"), "deep file");
    EXPECT_EQ(Content(cached, "top.txt"), "second top");

    // Appending to a file that already ends with a table does nothing.
    {
        zun::ZipTableSerializer again(*m_fs, zip.c_str(), zun::ZUN_ZIP_APPEND);
        EXPECT_EQ(again.GetStatus(), zun::ZipTableSerializer::STATUS_CLOSED);
        EXPECT_EQ(again.WriteInt(5), 0);
    }
    EXPECT_EQ(testsupport::readFile(zip).size(), withTable);
}

TEST_F(ZipIndexTest, TablesOfNoRecordsAndBadTrailers) {
    // Creating a table of an index without entries leaves only the trailer (length 8),
    // which is rejected as an archive.
    std::string created = m_dir.file("created.bin");
    {
        zun::CZipReader nothing(*m_fs, Write("none.zip", std::vector<uint8_t>(40, 0)).c_str(), false, false);
        zun::ZipTableSerializer writer(*m_fs, created.c_str(), zun::ZUN_ZIP_CREATE);
        EXPECT_FALSE(nothing.ExportHeader(writer));
    }
    EXPECT_EQ(testsupport::readFile(created), (std::vector<uint8_t>{'Z', 'E', 'T', '_', 8, 0, 0, 0}));
    EXPECT_FALSE(zun::CZipReader(*m_fs, created.c_str(), false, false).IsValid());

    // A table of 0 records imports and gives a valid reader without entries.
    std::vector<uint8_t> prefix(64, 0);
    zun::CZipReader zero(*m_fs, Write("zero.zip", WithTable(prefix, {0, 0, 0, 0}, 12)).c_str(), false, false);
    EXPECT_TRUE(zero.IsValid());
    EXPECT_TRUE(zero.IsFromTable());
    EXPECT_EQ(zero.getFileCount(), 0);

    // A length that would start the table before the start of the file is refused.
    EXPECT_FALSE(zun::CZipReader(*m_fs, Write("far.zip", WithTable(prefix, {0, 0, 0, 0}, 5000)).c_str(), false, false)
                     .IsValid());
    EXPECT_FALSE(zun::CZipReader(*m_fs, Write("tiny.zip", WithTable(prefix, {}, 8)).c_str(), false, false).IsValid());
}

TEST_F(ZipIndexTest, ImportStopsAtTheTableEnd) {
    // One good record, then a count that promises a million: the import stops at the
    // table's end and keeps what it read.
    std::vector<uint8_t> table;
    Put32(table, 1000000);
    Put32(table, 5);
    table.insert(table.end(), {'a', '.', 'w', 'a', 'v'});
    Put32(table, 10);
    Put16(table, 0);
    Put16(table, 0);
    Put32(table, 4);
    Put32(table, 4);
    Put16(table, 0);
    // A second record that claims more name than the table holds.
    Put32(table, 900);
    table.insert(table.end(), {'b', 'c'});
    std::vector<uint8_t> archive = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'w', 'x', 'y', 'z'};
    std::string path = Write("promise.zip", WithTable(archive, table, static_cast<uint32_t>(table.size() + 8)));
    zun::CZipReader reader(*m_fs, path.c_str(), false, false);
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.getFileCount(), 1);
    EXPECT_EQ(Content(reader, "a.wav"), "wxyz");

    // A name length outside 0..1023 ends the import too.
    std::vector<uint8_t> bad;
    Put32(bad, 2);
    Put32(bad, 5000);
    bad.resize(bad.size() + 30, 0);
    zun::CZipReader stopped(*m_fs, Write("bad.zip", WithTable(archive, bad, static_cast<uint32_t>(bad.size() + 8))).c_str(),
                            false, false);
    EXPECT_TRUE(stopped.IsValid());
    EXPECT_EQ(stopped.getFileCount(), 0);
}

TEST_F(ZipIndexTest, SerializerModes) {
    std::string path = Write("plain.bin", std::vector<uint8_t>(16, 1));
    zun::ZipTableSerializer reader(*m_fs, path.c_str(), zun::ZUN_ZIP_READ);
    EXPECT_EQ(reader.GetStatus(), zun::ZipTableSerializer::STATUS_WRITABLE) << "no table present";
    EXPECT_EQ(reader.WriteInt(1), 0) << "a reader never writes";
    int value = 0;
    EXPECT_EQ(reader.ReadInt(value), 0) << "nor reads without a table";
    zun::ZipTableSerializer none(*m_fs, nullptr, zun::ZUN_ZIP_READ);
    EXPECT_EQ(none.GetStatus(), zun::ZipTableSerializer::STATUS_CLOSED);
    EXPECT_EQ(none.GetFilePath(), nullptr);
}

}  // namespace

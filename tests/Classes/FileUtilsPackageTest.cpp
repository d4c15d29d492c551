/*
 * Tests a file store that finds files by bare name through a manifest and reads them from storage
 * files, named by their md5, in a writable directory or in the APK. The fixture builds both places
 * but does not open the store, since the constructor reads the manifest at once: whatever a test
 * removes or damages must be changed before open(). Reads through the manifest are descrambled
 * with a key that depends on the length, while absolute paths and handles give the bytes as they
 * are. Many failures show only as null, so the tests also compare the logged messages.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Classes/FileUtilsPackage.h"
#include "Classes/MemoryFile.h"
#include "Classes/Scramble.h"
#include "platform/engine/Platform.h"
#include "tests/Classes/LogRecorder.h"
#include "tests/support/Files.h"
#include "tests/support/package/TestPackage.h"

using testsupport::TestPackage;

namespace {

// Returns "<null>" for a missing file so that it differs from an empty one. The text is built from
// the reported size because the data need not end in a zero, and the buffer belongs to the caller,
// who frees it with delete[].
std::string readWhole(FileUtilsPackage& store, const char* path) {
    unsigned long size = 0;
    unsigned char* data = store.getFileData(path, "rb", &size);
    if (!data) return "<null>";
    std::string text(reinterpret_cast<char*>(data), size);
    delete[] data;
    return text;
}

// Works on its own copy because the scrambling happens in place. The result is valid only at this
// full length: cut or extended, it would be read with another key.
std::string scrambledCopy(std::string text) {
    FileUtilsPackage::encryptXor(&text[0], text.size());
    return text;
}

// A package with shipped files in the APK and an update in the writable directory.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        pkg.add("scripts/ui/main.lua", "print('rom main')");
        pkg.add("data/table.txt", "shipped table");
        pkg.add("movies/menu.swf", "FWS-movie-bytes");
        pkg.add("both.txt", "same everywhere");
        pkg.buildApk();
        // The update: a new table and the same "both.txt" (same md5, so the storage file
        // exists in both places).
        pkg.clearSources();
        pkg.add("data/table.txt", "updated table");
        pkg.add("both.txt", "same everywhere");
        pkg.buildWritable();
        pkg.install();
    }
    // Deleting null does nothing, so a test that fails before it opens the store is also cleaned
    // up properly.
    void TearDown() override { delete store; }

    // To be called once per test, after the files are in place. The fixture keeps only the last
    // pointer, so a second call would leave the first store undeleted.
    FileUtilsPackage* open() {
        store = new FileUtilsPackage;
        return store;
    }

    TestPackage pkg;
    FileUtilsPackage* store = nullptr;
};

}  // namespace

TEST_F(StoreTest, ManifestFromTheWritableDirectoryWinsAndLookupIsByBareName) {
    LogRecorder log;
    FileUtilsPackage& s = *open();
    // The constructor makes the store the global file utility, which is why a test needs no
    // separate step to install it.
    EXPECT_EQ(engine::FileUtils::getInstance(), &s);
    // The writable manifest lists only the update's two files.
    EXPECT_EQ(s.manifest().size(), 2u);
    EXPECT_EQ(readWhole(s, "table.txt"), "updated table");
    // Only the part after the last slash is looked up, so a wrong folder still finds the file. It
    // also means that two entries cannot share a bare name in different folders.
    EXPECT_EQ(readWhole(s, "any/dir/table.txt"), "updated table");
    const FileInfo* both = s.findEntry("both.txt");
    ASSERT_NE(both, nullptr);
    EXPECT_FALSE(both->isRom);  // present in both places: a writable entry
    EXPECT_TRUE(log.contains("preload file : " + pkg.filesDir() + "/both.txt"));
    // The writable manifest replaces the one in the APK and is not merged with it: a shipped file
    // that the update does not list cannot be found, although it is still in the APK.
    EXPECT_EQ(readWhole(s, "main.lua"), "<null>");  // not in the writable manifest
    EXPECT_TRUE(log.contains("file not found:main.lua"));
}

TEST_F(StoreTest, ApkManifestAndRomEntries) {
    // Only the manifest goes; the update's storage files stay. The store then reads the APK's four
    // entries but can still find the storage file of both.txt in the writable directory.
    std::remove((pkg.filesDir() + "/preload.xml").c_str());
    LogRecorder log;
    FileUtilsPackage& s = *open();
    EXPECT_TRUE(log.contains("开始解析preload.xml"));
    EXPECT_EQ(s.manifest().size(), 4u);
    EXPECT_EQ(readWhole(s, "scripts/ui/main.lua"), "print('rom main')");
    EXPECT_TRUE(s.findEntry("main.lua")->isRom);
    EXPECT_FALSE(s.findEntry("both.txt")->isRom);  // the writable copy of the storage file wins
    EXPECT_EQ(s.fullPathForFilename("main.lua"), "scripts/ui/main.lua");
    EXPECT_EQ(s.fullPathForFilename("unknown.lua"), "unknown.lua");
    // The two lookups differ for unknown names: this one gives an empty string, while
    // fullPathForFilename returns the name itself. The second argument does not affect the result
    // here.
    EXPECT_STREQ(s.fullPathFromRelativeFile("x/table.txt", "ignored"), "data/table.txt");
    EXPECT_STREQ(s.fullPathFromRelativeFile("unknown.lua", "ignored"), "");
    EXPECT_EQ(s.getWritablePath(), pkg.filesDir() + "/");
    // Unlike the reading functions, this one does not treat an absolute path specially but looks
    // up its last part, so true does not mean that a file exists at that path.
    EXPECT_TRUE(s.isFileExist("/not/really/there/main.lua"));  // answered from the manifest
    EXPECT_FALSE(s.isFileExist("nothing.lua"));
}

TEST_F(StoreTest, AbsolutePathsBypassTheManifestAndAreNotDescrambled) {
    FileUtilsPackage& s = *open();
    std::string path = pkg.filesDir() + "/plain.bin";
    testsupport::writeFile(path, std::string("raw bytes"));
    // The file was written unscrambled, so a descrambling read would have changed it.
    EXPECT_EQ(readWhole(s, path.c_str()), "raw bytes");
    LogRecorder log;
    EXPECT_EQ(readWhole(s, "/no/such/file"), "<null>");
    EXPECT_TRUE(log.contains("normal file not found:/no/such/file"));
    FILE* f = s.getFileHandle(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST_F(StoreTest, StorageFileMissingEverywhereMakesNoEntry) {
    // Must come before open(), since entries are checked against the storage files while the
    // manifest is read. The shipped table cannot stand in: its content is different, and so is its
    // md5.
    std::remove((pkg.filesDir() + "/" + pkg.md5Of("data/table.txt")).c_str());
    LogRecorder log;
    FileUtilsPackage& s = *open();
    EXPECT_EQ(s.findEntry("table.txt"), nullptr);
    EXPECT_TRUE(log.contains("file not exist in filesystem:table.txt"));
}

TEST_F(StoreTest, ZeroLengthWritableFileGivesAnEmptyBuffer) {
    FileUtilsPackage& s = *open();
    testsupport::writeFile(pkg.filesDir() + "/emptymd5", std::string());
    s.addFile(false, "data/empty.txt", "empty.txt", "emptymd5", 0);
    // Starts at a wrong value to show that the size is written even when it is 0. The pointer is
    // not null in that case, so callers can tell an empty file from a missing one and still have
    // to free it.
    unsigned long size = 99;
    unsigned char* data = s.getFileData("empty.txt", "rb", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;
}

TEST_F(StoreTest, RomFileHandleIsAMemoryHandleThatIsNotDescrambled) {
    std::remove((pkg.filesDir() + "/preload.xml").c_str());
    FileUtilsPackage& s = *open();
    FILE* f = s.getFileHandle("menu.swf", "rb");
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    // The movie has 15 bytes, fewer than the 64 asked for, so this one read also reaches the end
    // and sets the end-of-file flag.
    size_t n = std::fread(buf, 1, sizeof buf, f);
    EXPECT_EQ(std::string(buf, n), "FWS-movie-bytes");
    EXPECT_TRUE(std::feof(f));
    EXPECT_EQ(std::fseek(f, 15, SEEK_SET), 0);  // exactly the size
    EXPECT_NE(std::fseek(f, 16, SEEK_SET), 0);  // past it
    // The refused seek leaves the position at 15, where the previous one put it.
    EXPECT_EQ(std::ftell(f), 15);
    EXPECT_EQ(std::fseek(f, -3, SEEK_END), 0);
    // Three bytes before the end is position 12, so only 3 of the 10 requested bytes are left.
    EXPECT_EQ(std::fread(buf, 1, 10, f), 3u);
    EXPECT_EQ(std::fclose(f), 0);  // frees the buffer (checked by the sanitiser)
}

TEST(MemoryFileTest, ReadWriteSeekStayInsideTheBuffer) {
    auto* buffer = new unsigned char[4]{'a', 'b', 'c', 'd'};
    FILE* f = openMemoryFile(buffer, 4, "wb+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite("XYZ", 1, 3, f), 3u);
    // C requires a seek or flush between writing and reading on one stream. The seek also brings
    // the written bytes from the stream's own buffer into the memory.
    EXPECT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    char out[8] = {};
    EXPECT_EQ(std::fread(out, 1, 8, f), 4u);
    // Three bytes were replaced and the d was kept, so opening for writing neither empties the
    // buffer nor changes its size. The zeros that fill out end the string for this comparison.
    EXPECT_STREQ(out, "XYZd");
    EXPECT_EQ(std::fseek(f, 2, SEEK_SET), 0);
    // From position 2 only two of the five bytes fit. The return value is not checked, because the
    // stream may accept all five into its own buffer before the limit is met; what counts is the
    // content read back below.
    std::fwrite("12345", 1, 5, f);  // cut short at the end of the buffer
    std::fflush(f);
    EXPECT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fread(out, 1, 8, f), 4u);
    EXPECT_EQ(std::string(out, 4), "XY12");
    EXPECT_NE(std::fseek(f, -1, SEEK_SET), 0);
    std::fclose(f);
}

TEST_F(StoreTest, RemoveAllAndInitDropAddedEntriesAndRereadTheManifest) {
    FileUtilsPackage& s = *open();
    testsupport::writeFile(pkg.filesDir() + "/extra", scrambledCopy("extra content"));
    s.addFile(false, "x/extra.txt", "extra.txt", "extra", 13);
    EXPECT_EQ(readWhole(s, "extra.txt"), "extra content");

    // A new update replaces the writable manifest.
    pkg.clearSources();
    pkg.add("data/fresh.txt", "fresh");
    pkg.buildWritable();
    // An entry made by addFile exists only in memory, so removeAll drops it and init, which reads
    // the manifest from disk again, does not bring it back.
    s.removeAll();
    EXPECT_TRUE(s.manifest().empty());
    s.init();
    EXPECT_EQ(s.findEntry("extra.txt"), nullptr);
    EXPECT_EQ(readWhole(s, "fresh.txt"), "fresh");
}

TEST_F(StoreTest, StorageNamesThatAreNotPlainFileNamesAreRefused) {
    FileUtilsPackage& s = *open();
    // The file really exists beside the directory, so the refusal of ../outside must come from its
    // name and not from a missing file.
    testsupport::writeFile(pkg.filesDir() + "/../outside", scrambledCopy("outside"));
    LogRecorder log;
    for (const char* md5 : {"../outside", "a/b", "a\\b", "", ".", ".."}) {
        s.addFile(false, "o", "bad.txt", md5, 1);
        EXPECT_EQ(s.findEntry("bad.txt"), nullptr) << md5;
    }
    EXPECT_TRUE(log.contains("refused manifest entry bad.txt: bad storage name"));

    // The same through a manifest.
    std::string manifest = "<p><file md5=\"../outside\" origin=\"o\" name=\"bad2.txt\" size=\"1\"/>"
                           "<file md5=\"" + pkg.md5Of("both.txt") +
                           "\" origin=\"b\" name=\"ok.txt\"/></p>";
    std::string bytes = scrambledCopy(manifest);
    testsupport::writeFile(pkg.filesDir() + "/preload.xml", bytes);
    s.removeAll();
    s.init();
    EXPECT_EQ(s.findEntry("bad2.txt"), nullptr);
    EXPECT_NE(s.findEntry("ok.txt"), nullptr);
}

TEST_F(StoreTest, BrokenManifestKeepsWhatWasReadAndSaysSo) {
    FileUtilsPackage& s = *open();
    std::string manifest = "<p><file md5=\"" + pkg.md5Of("both.txt") + "\" origin=\"b\" name=\"first.txt\"/><broken";
    auto* bytes = new unsigned char[manifest.size()];
    std::memcpy(bytes, manifest.data(), manifest.size());
    LogRecorder log;
    // Takes plain, unscrambled text. False does not mean that nothing happened: the elements
    // before the break have already become entries, and the caller has to decide whether to keep
    // them.
    EXPECT_FALSE(s.parsePackage(bytes, manifest.size()));
    EXPECT_NE(s.findEntry("first.txt"), nullptr);
    EXPECT_TRUE(log.containsPrefix("preload.xml did not parse completely"));
}

TEST_F(StoreTest, TruncatedWritableManifestIsSetAsideForTheApksOwn) {
    std::string path = pkg.filesDir() + "/preload.xml";
    std::string manifest = testsupport::readText(path);
    // The manifest must be unscrambled before it is cut, because the key depends on the length.
    // Half of the scrambled bytes would be read with another key and give noise, not a manifest
    // that breaks off. The half is then scrambled anew for its own length.
    FileUtilsPackage::decryptXor(&manifest[0], manifest.size());
    ASSERT_NE(manifest.find("table.txt"), std::string::npos);
    testsupport::writeFile(path, scrambledCopy(manifest.substr(0, manifest.size() / 2)));
    LogRecorder log;
    FileUtilsPackage& s = *open();
    EXPECT_TRUE(log.contains("the writable preload.xml does not parse, set aside as preload.xml.bad; "
                             "reading the APK's instead"));
    // The shipped state: every entry from the APK, none from the broken update.
    EXPECT_EQ(readWhole(s, "table.txt"), "shipped table");
    EXPECT_EQ(readWhole(s, "main.lua"), "print('rom main')");
    EXPECT_TRUE(s.findEntry("table.txt")->isRom);
    // The broken manifest is renamed, not just skipped, so the next start does not run into it
    // again, and its content is kept under the .bad name.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(access((path + ".bad").c_str(), F_OK), 0);
}

// Entries that only the broken update listed are gone: what the game sees is the APK's.
TEST_F(StoreTest, AnEntryOnlyInASetAsideManifestIsGoneAfterTheFallback) {
    // The first element is complete and its storage file exists, so it could become an entry
    // before the parser reaches the break. The test shows that such an entry does not survive the
    // change to the APK's manifest.
    std::string manifest = "<p><file md5=\"" + pkg.md5Of("data/table.txt") + "\" origin=\"u/update.txt\" name=\"update.txt\"/>"
                           "<file md5=\"" + pkg.md5Of("both.txt") + "\" origin=\"b\" na";
    testsupport::writeFile(pkg.filesDir() + "/preload.xml", scrambledCopy(manifest));
    FileUtilsPackage& s = *open();
    EXPECT_EQ(s.findEntry("update.txt"), nullptr);
    EXPECT_EQ(readWhole(s, "update.txt"), "<null>");
    EXPECT_EQ(readWhole(s, "table.txt"), "shipped table");
}

// Only regular files are read: a folder (or a FIFO) is a missing file, by every read.
TEST_F(StoreTest, FoldersAreMissingFilesForEveryRead) {
    FileUtilsPackage& s = *open();
    std::string dir = pkg.filesDir();
    std::string folder = dir + "/sub";
    // Opening a FIFO for reading normally waits for a writer. A store that opened it without care
    // would hang here and not fail.
    ASSERT_EQ(testsupport::runCommand("mkdir -p '" + folder + "' && mkfifo '" + dir + "/pipe'"), 0);
    // The folder and the pipe are accepted as entries and fail only when read, since their names
    // are plain file names. The dot is refused by its name at once, hence its different message
    // below.
    s.addFile(false, "d/sub.bin", "sub.bin", "sub", 0);
    s.addFile(false, "d/pipe.bin", "pipe.bin", "pipe", 0);
    s.addFile(false, "d/self.bin", "self.bin", ".", 0);  // refused: no plain file name
    LogRecorder log;
    struct Case {
        std::string path;
        std::string logged;
    } cases[] = {
        {folder, "normal file not found:" + folder},
        {dir + "/.", "normal file not found:" + dir + "/."},
        {dir + "/pipe", "normal file not found:" + dir + "/pipe"},
        {"sub.bin", "writable file open failed[Is a directory]:" + dir + "/sub"},
        {"pipe.bin", "writable file open failed[Invalid argument]:" + dir + "/pipe"},
        {"self.bin", "file not found:self.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(readWhole(s, c.path.c_str()), "<null>");
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(s.getFileHandle(c.path.c_str(), "rb"), nullptr);
    }
    EXPECT_TRUE(log.contains("normal file not found:sub.bin"));  // the handle of a writable entry
    EXPECT_FALSE(s.isWritableFileExist("sub"));
    EXPECT_FALSE(s.isWritableFileExist("."));
    EXPECT_FALSE(s.isWritableFileExist("pipe"));
    unsigned long size = 0;
    EXPECT_EQ(engine::readWholeFile(folder, "rb", &size), nullptr);
    // Regular files and links to them still are files.
    ASSERT_EQ(testsupport::runCommand("echo -n linked > '" + folder + "/f' && ln -s sub/f '" + dir + "/link'"), 0);
    s.addFile(false, "d/link.bin", "link.bin", "link", 0);
    // The file was written unscrambled but is read through an entry, so it comes back with the key
    // for length 6 applied. Because the scrambling is an xor, that equals the scrambled text.
    EXPECT_EQ(readWhole(s, "link.bin"), scrambledCopy("linked"));
}

TEST(StoreWithoutPackageTest, NoManifestAnywhereIsLoggedAndEmpty) {
    testsupport::TempDir dir;
    engine::Platform::setApkPath(dir.file("none.apk"));
    engine::Platform::setFilesDir(dir.path());
    LogRecorder log;
    auto* s = new FileUtilsPackage;
    // Having no manifest is not fatal: the store is built and usable, but empty.
    EXPECT_TRUE(s->manifest().empty());
    EXPECT_TRUE(log.contains("找不到preload.xml文件，无法启动客户端更新"));
    delete s;
    // Deleting the store also clears the global pointer, so later callers get null and not the
    // address of a destroyed object.
    EXPECT_EQ(FileUtilsPackage::defaultFileUtilsPackage(), nullptr);
}

TEST(ScrambleTest, TwiceIsIdentityAndEqualLengthsShareTheKey) {
    std::string a = "hello world", b = "HELLO_WORLD", c = "hello world!";
    std::string a1 = a, b1 = b, c1 = c;
    FileUtilsPackage::encryptXor(&a1[0], a1.size());
    FileUtilsPackage::encryptXor(&b1[0], b1.size());
    FileUtilsPackage::encryptXor(&c1[0], c1.size());
    EXPECT_NE(a1, a);
    EXPECT_EQ(a1[0] ^ a[0], b1[0] ^ b[0]);  // same length, same key byte
    EXPECT_EQ(a1[0] ^ a[0], a1[5] ^ a[5]);  // one key byte for the whole buffer
    // For length 12 the key is entry 12 of the table. The cast is needed because the xor of two
    // signed chars is an int that can be negative, and would then never equal a byte from the
    // table.
    EXPECT_EQ(static_cast<uint8_t>(c1[0] ^ c[0]), scramble::table()[12]);
    FileUtilsPackage::decryptXor(&a1[0], a1.size());
    EXPECT_EQ(a1, a);
    EXPECT_NE(scramble::table()[0], 0);
}

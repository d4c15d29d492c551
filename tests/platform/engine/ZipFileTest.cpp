/*
 * Writes archives with Python's zipfile module and reads them back through ZipFile, so the reader
 * is checked against an independent writer. The constructor's second argument limits the index to
 * names with that prefix, while lookups still take the full entry name. getFileData returns an
 * array that the caller frees with delete[], or null with the size set to 0 when it fails. Further
 * tests open files that are not archives and entries whose headers declare more data than there
 * is.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/ZipFile.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

using namespace engine;

TEST(ZipFileTest, ReadsAssetEntriesOfAZipMadeByPython) {
    testsupport::TempDir dir;
    std::string zip = dir.file("app.apk");
    // zipfile stores entries uncompressed unless told otherwise, so a.txt is stored and big.bin
    // deflated, and both ways of reading an entry are covered.
    std::string script = "import zipfile\n"
                         "z = zipfile.ZipFile('" + zip + "', 'w')\n"
                         "z.writestr('assets/a.txt', 'hello')\n"
                         "z.writestr(zipfile.ZipInfo('assets/big.bin'), bytes(range(256)) * 1000, zipfile.ZIP_DEFLATED)\n"
                         "z.writestr('other/b.txt', 'outside')\n"
                         "z.writestr('assets/empty', '')\n"
                         "z.close()\n";
    testsupport::writeFile(dir.file("make.py"), script);
    ASSERT_EQ(testsupport::runCommand("python3 " + dir.file("make.py")), 0);

    ZipFile apk(zip, "assets/");
    ASSERT_TRUE(apk.isOpen());
    // a.txt, big.bin and empty have the prefix; other/b.txt is not counted.
    EXPECT_EQ(apk.entryCount(), 3u);
    EXPECT_TRUE(apk.fileExists("assets/a.txt"));
    EXPECT_FALSE(apk.fileExists("other/b.txt"));  // outside the filter
    EXPECT_FALSE(apk.fileExists("a.txt"));

    // Starts at a value no entry has, so a size that was never written would show.
    unsigned long size = 99;
    unsigned char* data = apk.getFileData("assets/a.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "hello");
    delete[] data;

    data = apk.getFileData("assets/big.bin", &size);
    ASSERT_NE(data, nullptr);
    // 256 byte values repeated 1000 times; byte i must be i % 256, so a lost or shifted block is
    // noticed.
    ASSERT_EQ(size, 256000u);
    for (unsigned long i = 0; i < size; ++i) ASSERT_EQ(data[i], i % 256);
    delete[] data;

    data = apk.getFileData("assets/empty", &size);
    // An empty entry yields a non-null array, which is how a caller tells it from a missing one:
    // both report size 0.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;

    size = 99;
    EXPECT_EQ(apk.getFileData("assets/missing.txt", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(ZipFileTest, ANonZipFileOpensNothing) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("bad.apk"), std::string("not a zip at all"));
    ZipFile apk(dir.file("bad.apk"), "assets/");
    EXPECT_FALSE(apk.isOpen());
    EXPECT_FALSE(apk.fileExists("assets/a.txt"));
    unsigned long size = 0;
    EXPECT_EQ(apk.getFileData("assets/a.txt", &size), nullptr);
    // A path that does not exist leaves the object closed in the same way, without an exception.
    ZipFile missing(dir.file("none.apk"));
    EXPECT_FALSE(missing.isOpen());
}

// The script writes a correct archive and then patches it. The uncompressed size lies 22 bytes
// into a local header and 24 into a central one; the name length, at 26 or 28, is read to find out
// which entry a header belongs to. fine.txt keeps its true size, to show that bad entries do not
// spoil their neighbours.
TEST(ZipFileTest, DeclaredSizesTheArchiveCannotBackAreRefused) {
    testsupport::TempDir dir;
    std::string zip = dir.file("lying.apk");
    // Entries whose uncompressed size in both headers is rewritten to about 4 GiB.
    std::string script = "import zipfile, struct\n"
                         "z = zipfile.ZipFile('" + zip + "', 'w')\n"
                         "z.writestr('assets/stored.bin', b'x' * 100)\n"
                         "z.writestr(zipfile.ZipInfo('assets/deflated.bin'), b'y' * 5000, zipfile.ZIP_DEFLATED)\n"
                         "z.writestr('assets/fine.txt', 'fine')\n"
                         "z.close()\n"
                         "d = bytearray(open('" + zip + "', 'rb').read())\n"
                         "for sig, off in ((b'PK\\x03\\x04', 22), (b'PK\\x01\\x02', 24)):\n"
                         "    i = d.find(sig)\n"
                         "    while i >= 0:\n"
                         "        n = struct.unpack_from('<H', d, i + (26 if sig == b'PK\\x03\\x04' else 28))[0]\n"
                         "        name = d[i + (30 if sig == b'PK\\x03\\x04' else 46):][:n]\n"
                         "        if name != b'assets/fine.txt': struct.pack_into('<I', d, i + off, 0xFFFFFFF0)\n"
                         "        i = d.find(sig, i + 4)\n"
                         "open('" + zip + "', 'wb').write(d)\n";
    testsupport::writeFile(dir.file("make.py"), script);
    ASSERT_EQ(testsupport::runCommand("python3 " + dir.file("make.py")), 0);

    std::vector<std::string> lines;
    // Listening starts before the archive is opened, so a line logged while opening it would break
    // the count below.
    int listener = addLogListener([&](const std::string& line) { lines.push_back(line); });
    ZipFile apk(zip, "assets/");
    for (const char* name : {"assets/stored.bin", "assets/deflated.bin"}) {
        unsigned long size = 7;
        EXPECT_EQ(apk.getFileData(name, &size), nullptr) << name;
        EXPECT_EQ(size, 0u);
    }
    // The listener refers to the local lines, so it must not stay registered past this test.
    removeLogListener(listener);
    // One line for each refused entry. 0xFFFFFFF0 is the 4294967280 in the message, set against
    // the 100 bytes that are really stored.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("zip entry assets/stored.bin declares 4294967280 bytes from 100 compressed"),
              std::string::npos)
        << lines[0];
    unsigned long size = 0;
    unsigned char* data = apk.getFileData("assets/fine.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "fine");
    delete[] data;
}

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ZipFile.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

using namespace engine;

TEST(ZipFileTest, ReadsAssetEntriesOfAZipMadeByPython) {
    testsupport::TempDir dir;
    std::string zip = dir.file("app.apk");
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
    EXPECT_EQ(apk.entryCount(), 3u);
    EXPECT_TRUE(apk.fileExists("assets/a.txt"));
    EXPECT_FALSE(apk.fileExists("other/b.txt"));  // outside the filter
    EXPECT_FALSE(apk.fileExists("a.txt"));

    unsigned long size = 99;
    unsigned char* data = apk.getFileData("assets/a.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "hello");
    delete[] data;

    data = apk.getFileData("assets/big.bin", &size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, 256000u);
    for (unsigned long i = 0; i < size; ++i) ASSERT_EQ(data[i], i % 256);
    delete[] data;

    data = apk.getFileData("assets/empty", &size);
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
    ZipFile missing(dir.file("none.apk"));
    EXPECT_FALSE(missing.isOpen());
}

// The package's manifest through File::isFileExist, and FreeType opening fonts through
// the player's files and allocating through the player.

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

#include "Classes/FileUtilsPackage.h"
#include "swf/runtime/File.h"
#include "swf/runtime/FreeTypeFile.h"
#include FT_MODULE_H
#include "tests/swf/core/CountingAllocator.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/package/TestPackage.h"

using namespace swf;

namespace {

// The system font scripts/setup installs (fonts-dejavu-core).
const char kSystemFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Counts the entries of the process's descriptor folder. The count includes ".", ".." and the
// descriptor opened for the listing, so only the difference between two calls means anything.
// Answers -1 if the folder can't be opened.
int openDescriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    while (readdir(dir)) ++count;
    closedir(dir);
    return count;
}

// Gives every test its own FreeType library, made by the host's function and destroyed after the
// test.
class HostFreeType : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, newHostFreeTypeLibrary(&m_library)); }
    void TearDown() override { FT_Done_Library(m_library); }

    FT_Library m_library = nullptr;
};

}  // namespace

TEST(File, IsFileExistAsksTheManifestByBareName) {
    testsupport::TestPackage pkg;
    pkg.add("fonts/menu.ttf", "x");
    pkg.add("ui/title.swf", "y");
    pkg.buildApk();
    pkg.install();
    // Made after the package is installed and deleted once the lookups are done; isFileExist is
    // not handed the store.
    FileUtilsPackage* store = new FileUtilsPackage;
    EXPECT_TRUE(File::isFileExist("menu.ttf"));
    // Only the last part of the path counts: the entry is stored as ui/title.swf, yet another
    // folder in front of the name still finds it.
    EXPECT_TRUE(File::isFileExist("any/folder/title.swf"));
    EXPECT_FALSE(File::isFileExist("other.swf"));
    EXPECT_FALSE(File::isFileExist(nullptr));
    delete store;
}

TEST_F(HostFreeType, MissingEmptyAndBrokenFontsFailLeavingNoFileOpen) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("empty.ttf"), std::vector<uint8_t>{});
    // 300 equal bytes form a file that opens and reads well but matches no font format, so the
    // failure comes from FreeType and not from the stream.
    testsupport::writeFile(dir.file("broken.ttf"), std::vector<uint8_t>(300, 0x5a));
    const int before = openDescriptors();
    struct Row {
        std::string path;
        FT_Error error;
    };
    const Row rows[] = {
        {dir.file("missing.ttf"), 0x51},
        {dir.file("empty.ttf"), 0x51},
        {dir.file("broken.ttf"), FT_Err_Unknown_File_Format},
    };
    for (const Row& row : rows) {
        // Starts as a junk non-null pointer, so the null check below proves that a failed open
        // clears it.
        FT_Face face = reinterpret_cast<FT_Face>(1);
        EXPECT_EQ(row.error, openHostFontFace(m_library, row.path.c_str(), 0, &face)) << row.path;
        EXPECT_EQ(nullptr, face);
        EXPECT_EQ(before, openDescriptors()) << row.path;
    }

    FT_StreamRec stream = {};
    // The same empty file one level lower, without a face: the stream function itself refuses it,
    // with the code a missing file gives.
    EXPECT_EQ(0x51, openHostFileStream(&stream, dir.file("empty.ttf").c_str()));
    EXPECT_EQ(nullptr, stream.descriptor.pointer);
    EXPECT_EQ(before, openDescriptors());
}

TEST_F(HostFreeType, AFontOpensThroughTheHostStream) {
    const int before = openDescriptors();
    FT_Face face = nullptr;
    ASSERT_EQ(0, openHostFontFace(m_library, kSystemFont, 0, &face));
    ASSERT_NE(nullptr, face);
    EXPECT_STREQ("DejaVu Sans", face->family_name);
    EXPECT_EQ(0, FT_Set_Pixel_Sizes(face, 0, 24));
    EXPECT_EQ(0, FT_Load_Char(face, 'A', FT_LOAD_RENDER));
    EXPECT_GT(face->glyph->bitmap.rows, 10u);
    // The face holds its file open for as long as it lives, exactly one descriptor, because glyphs
    // are read on demand. FT_Done_Face gives it back.
    EXPECT_EQ(before + 1, openDescriptors());
    EXPECT_EQ(0, FT_Done_Face(face));
    EXPECT_EQ(before, openDescriptors());
}

TEST_F(HostFreeType, AFontInThePackageOpensByItsBareName) {
    const std::string bytes = testsupport::readText(kSystemFont);
    // Stops here if the system font could not be read, before an empty entry is packed.
    ASSERT_GT(bytes.size(), 1000u);
    testsupport::TestPackage pkg;
    pkg.add("fonts/game.ttf", bytes);
    pkg.buildApk();
    pkg.install();
    FileUtilsPackage* store = new FileUtilsPackage;
    FT_Face face = nullptr;
    ASSERT_EQ(0, openHostFontFace(m_library, "game.ttf", 0, &face));
    // The stream covers just the font's own entry: its size is that of the font, not of the
    // archive around it.
    EXPECT_EQ(FT_Long(bytes.size()), static_cast<FT_Long>(face->stream->size));
    EXPECT_EQ(0, FT_Load_Char(face, 'g', FT_LOAD_DEFAULT));
    // The face is closed while the store it was opened through still exists.
    FT_Done_Face(face);
    delete store;
}

TEST(HostFreeTypeMemory, TheLibraryAndItsFacesAllocateThroughThePlayer) {
    // Set up before the library, so that the library's first allocation is already counted.
    swftest::CountingAllocator counting;
    FT_Library library = nullptr;
    ASSERT_EQ(0, newHostFreeTypeLibrary(&library));
    const int forLibrary = counting.allocations();
    EXPECT_GT(forLibrary, 0);
    FT_Face face = nullptr;
    ASSERT_EQ(0, openHostFontFace(library, kSystemFont, 0, &face));
    FT_Set_Pixel_Sizes(face, 0, 32);
    FT_Load_Char(face, 'W', FT_LOAD_RENDER);
    EXPECT_GT(counting.allocations(), forLibrary);
    FT_Done_Face(face);
    FT_Done_Library(library);
    // Nothing may remain once the face and then the library are gone; a block left by either would
    // show here.
    EXPECT_EQ(0, counting.live());
}

TEST(HostFreeTypeStream, ReadsSeeksAndRefusesSeeksPastTheEnd) {
    testsupport::TempDir dir;
    std::vector<uint8_t> bytes(100);
    // Each byte equals its offset, so the first byte read tells where the read took place.
    for (int i = 0; i < 100; ++i) bytes[size_t(i)] = uint8_t(i);
    testsupport::writeFile(dir.file("data.bin"), bytes);
    FT_StreamRec stream = {};
    ASSERT_EQ(0, openHostFileStream(&stream, dir.file("data.bin").c_str()));
    EXPECT_EQ(100u, stream.size);
    unsigned char buffer[8] = {};
    EXPECT_EQ(8u, ft_ansi_stream_io_host_file(&stream, 40, buffer, 8));
    EXPECT_EQ(40, buffer[0]);
    // Moves the position by hand to where the read of 8 bytes at 40 ended, since the function is
    // called directly and not through FreeType.
    stream.pos = 48;
    // Only the bytes 96 to 99 are left, so 4 of the 8 are delivered.
    EXPECT_EQ(4u, ft_ansi_stream_io_host_file(&stream, 96, buffer, 8));  // the end cuts it short
    EXPECT_EQ(96, buffer[0]);
    // With a count of 0 the call is a seek, and its result is an error flag instead of a byte
    // count: 0 is success.
    EXPECT_EQ(0u, ft_ansi_stream_io_host_file(&stream, 100, nullptr, 0));  // a seek to the end
    EXPECT_EQ(1u, ft_ansi_stream_io_host_file(&stream, 101, nullptr, 0));  // past it
    stream.close(&stream);
    EXPECT_EQ(nullptr, stream.descriptor.pointer);
    EXPECT_EQ(0u, stream.size);
    EXPECT_EQ(0u, ft_get_size_host_file(nullptr));
    // Closing a null stream is allowed and does nothing that the test could notice.
    ft_close_host_file(nullptr);
}

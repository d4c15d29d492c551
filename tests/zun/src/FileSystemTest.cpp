// The audio file system: path resolution through the open hook, the directory stack,
// archive windows and archive-first lookup, and the standard I/O hooks.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/FileLimited.h"
#include "zun/src/FileSystemStdio.h"
#include "zun/src/StdIOHooks.h"

namespace {

// Open hooks that record what they are asked and open nothing.
std::vector<std::string> g_opened;

void* RecordingOpen(const char* path, zun::ZunFileAccessMode) {
    // The path is recorded as the hook receives it, after the directory has been added. Returning
    // null then makes OpenFile fail, so the test has no file to close.
    g_opened.push_back(path);
    return nullptr;
}

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are static, so a hook replaced by one test would stay in place for the next.
        // They are saved before anything changes them and restored in TearDown.
        m_saved = zun::FileSystemInterface::m_IOFunc;
        m_fs.reset(new zun::FileSystemStdio());
        g_opened.clear();
    }
    void TearDown() override { zun::FileSystemInterface::m_IOFunc = m_saved; }

    void Record() { zun::FileSystemInterface::m_IOFunc.open = &RecordingOpen; }

    zun::FileIOHooks m_saved;
    std::unique_ptr<zun::FileSystemStdio> m_fs;
    testsupport::TempDir m_dir;
};

TEST_F(FileSystemTest, OpenGoesToTheHookWithTheDirectoryGlued) {
    Record();
    EXPECT_EQ(m_fs->OpenFile("sound/a.wav", zun::ZUN_FILE_RB), nullptr);
    EXPECT_EQ(m_fs->PushDirectory("base"), 0);
    m_fs->OpenFile("x.ogg", zun::ZUN_FILE_RB);
    EXPECT_EQ(m_fs->PushDirectory("top/"), 0);
    m_fs->OpenFile("x.ogg", zun::ZUN_FILE_RB);
    // PopDirectory answers -1 even when it did remove a directory, as the next recorded path
    // shows. Its result cannot tell a real pop from one on an empty stack.
    EXPECT_EQ(m_fs->PopDirectory(), -1);
    m_fs->OpenFile("x.ogg", zun::ZUN_FILE_RB);
    EXPECT_EQ(m_fs->PopDirectory(), -1);
    EXPECT_EQ(m_fs->PopDirectory(), -1) << "popping an empty stack changes nothing";
    m_fs->OpenFile("x.ogg", zun::ZUN_FILE_RB);
    EXPECT_EQ(m_fs->PushDirectory(nullptr), -1);
    // Directory and name are joined without a separator, so "base" gives "basex.ogg" and the slash
    // has to be part of the pushed directory. Only the top entry is used: "top/" replaces "base"
    // instead of extending it, and "base" is back after the first pop.
    EXPECT_EQ(g_opened, (std::vector<std::string>{"sound/a.wav", "basex.ogg", "top/x.ogg", "basex.ogg", "x.ogg"}));
    EXPECT_EQ(m_fs->CloseFile(nullptr), -1);
}

TEST_F(FileSystemTest, SingletonInstallsTheStandardHooks) {
    zun::FileSystemInterface::DestroyInstance();
    // With the old instance gone and the hooks emptied, whatever is found in them afterwards must
    // have been put there by GetInstance.
    zun::FileSystemInterface::m_IOFunc = zun::FileIOHooks{};
    zun::FileSystemInterface* fs = zun::FileSystemInterface::GetInstance();
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs, zun::FileSystemInterface::GetInstance());
    EXPECT_EQ(zun::FileSystemInterface::m_IOFunc.open, &zun::openStdIO);
    EXPECT_EQ(zun::FileSystemInterface::m_IOFunc.close, &zun::closeStdIO);
    zun::FileSystemInterface::DestroyInstance();
    EXPECT_EQ(zun::FileSystemInterface::m_instance, nullptr);
    EXPECT_EQ(zun::FileSystemInterface::m_IOFunc.read, &zun::readStdIO) << "the hooks stay";
}

TEST_F(FileSystemTest, StdIOHooks) {
    std::string path = m_dir.file("hooks.bin");
    // Numbers outside the known access modes are refused with null.
    for (int mode : {12, -1, 100}) {
        EXPECT_EQ(zun::openStdIO(path.c_str(), static_cast<zun::ZunFileAccessMode>(mode)), nullptr) << mode;
    }
    void* handle = zun::openStdIO(path.c_str(), zun::ZUN_FILE_W_PLUS_B);
    ASSERT_NE(handle, nullptr);
    // Counts are in items, not bytes: six bytes written as items of two give 3. Two back from the
    // end of those six is then position 4, where "ef" starts.
    EXPECT_EQ(zun::writeStdIO("abcdef", 2, 3, handle), 3);
    EXPECT_EQ(zun::seekStdIO(handle, -2, zun::ZUN_SEEK_END), 0);
    EXPECT_EQ(zun::tellStdIO(handle), 4);
    char two[2];
    EXPECT_EQ(zun::readStdIO(two, 1, 2, handle), 2);
    EXPECT_EQ(std::memcmp(two, "ef", 2), 0);
    // The read before this left the position at 6, so a tell of 1 rules out that the unknown
    // origin was taken as the current position or the end.
    EXPECT_EQ(zun::seekStdIO(handle, 1, static_cast<zun::ZunFileSeekOrigin>(7)), 0) << "any other origin: from the start";
    EXPECT_EQ(zun::tellStdIO(handle), 1);
    EXPECT_EQ(zun::closeStdIO(handle), 0);
}

TEST_F(FileSystemTest, GetDirectory) {
    char dst[8] = "keep";
    // The directory keeps its trailing slash: six characters and the terminator fit into 8.
    // "abcdefgh/" would need 10.
    EXPECT_EQ(zun::FileSystemInterface::GetDirectory(dst, 8, "ab/cd/e.wav"), 0);
    EXPECT_STREQ(dst, "ab/cd/");
    EXPECT_EQ(zun::FileSystemInterface::GetDirectory(dst, 8, "abcdefgh/x"), -1);
    EXPECT_STREQ(dst, "ab/cd/") << "a directory that does not fit leaves dst";
    // This failure differs from the one above: a path without a directory also returns -1, but it
    // empties dst.
    EXPECT_EQ(zun::FileSystemInterface::GetDirectory(dst, 8, "plain.wav"), -1);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(zun::FileSystemInterface::GetDirectory(nullptr, 8, "a/b"), -1);
    EXPECT_EQ(zun::FileSystemInterface::GetDirectory(dst, 8, nullptr), -1);
}

// A 100-byte window at offset 50 of a 300-byte file.
TEST_F(FileSystemTest, LimitedFileWindow) {
    std::vector<uint8_t> bytes(300);
    // Each byte holds its own offset modulo 256, so a value read through the window tells where it
    // came from: window position p should give 50 + p.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    std::string path = m_dir.file("window.bin");
    testsupport::writeFile(path, bytes);
    zun::FileLimited window(zun::openStdIO(path.c_str(), zun::ZUN_FILE_RB), "window.bin", 50, 100);
    EXPECT_EQ(window.GetKind(), zun::FileInterface::KIND_LIMITED);

    uint8_t buffer[200];
    // The request for 150 is cut to the window's 100 bytes although the file goes on. The last
    // byte is 149, from file offset 50 + 99.
    EXPECT_EQ(window.Read(buffer, 1, 150), 100);
    EXPECT_EQ(buffer[0], 50);
    EXPECT_EQ(buffer[99], 149);
    EXPECT_EQ(window.Read(buffer, 1, 1), 0);

    struct SeekCase {
        int offset;
        zun::ZunFileSeekOrigin origin;
        int result;
        int tell;
    };
    // The cases run in order on one window, so each starts where the previous one left it. A
    // refused seek past the end still moves to 100, one before the start makes Tell answer -1, and
    // an unknown origin leaves the position alone. For example, 10 from the start and then 5 from
    // the current position gives 15, and -16 from there would be -1, so it is refused.
    const SeekCase seeks[] = {
        {100, zun::ZUN_SEEK_BEGIN, 0, 100}, {101, zun::ZUN_SEEK_BEGIN, -1, 100}, {-1, zun::ZUN_SEEK_BEGIN, -1, -1},
        {0, zun::ZUN_SEEK_END, 0, 100},     {-30, zun::ZUN_SEEK_END, 0, 70},    {1, zun::ZUN_SEEK_END, -1, 100},
        {-101, zun::ZUN_SEEK_END, -1, -1},  {10, zun::ZUN_SEEK_BEGIN, 0, 10},   {5, zun::ZUN_SEEK_CURRENT, 0, 15},
        {-16, zun::ZUN_SEEK_CURRENT, -1, -1}, {20, zun::ZUN_SEEK_BEGIN, 0, 20},
        {3, static_cast<zun::ZunFileSeekOrigin>(9), -1, 20},
    };
    for (const SeekCase& c : seeks) {
        EXPECT_EQ(window.Seek(c.offset, c.origin), c.result) << c.offset << "/" << c.origin;
        EXPECT_EQ(window.Tell(), c.tell) << c.offset << "/" << c.origin;
    }
    // The last case left the window at 20, so the byte read is 50 + 20 = 70.
    EXPECT_EQ(window.Read(buffer, 1, 1), 1);
    EXPECT_EQ(buffer[0], 70);

    // Items that do not fit whole are not read.
    ASSERT_EQ(window.Seek(0, zun::ZUN_SEEK_BEGIN), 0);
    // Of the 100 bytes 33 whole items of 3 fit, which is 99 bytes. The one byte left is less than
    // an item, so the next read gives 0 and does not return a fragment.
    EXPECT_EQ(window.Read(buffer, 3, 50), 33);
    EXPECT_EQ(window.Tell(), 99);
    EXPECT_EQ(window.Read(buffer, 3, 1), 0);
    EXPECT_EQ(window.Read(buffer, 0, 10), 0);
    EXPECT_EQ(window.Write("x", 1, 1), 0);
    // The test opened this handle itself with openStdIO and closes it itself through the window's
    // pointer.
    zun::closeStdIO(window.GetFilePtr());

    // An empty window reads nothing.
    zun::FileLimited empty(zun::openStdIO(path.c_str(), zun::ZUN_FILE_RB), "window.bin", 10, 0);
    EXPECT_EQ(empty.Read(buffer, 1, 10), 0);
    EXPECT_EQ(empty.Seek(0, zun::ZUN_SEEK_END), 0);
    zun::closeStdIO(empty.GetFilePtr());
}

TEST_F(FileSystemTest, PlainFileWithoutHooks) {
    zun::FileInterface file(nullptr, "none");
    char byte;
    // Without an open file, reading and writing report 0 items, while Seek and Tell report -1.
    EXPECT_EQ(file.Read(&byte, 1, 1), 0);
    EXPECT_EQ(file.Write(&byte, 1, 1), 0);
    EXPECT_EQ(file.Seek(0, zun::ZUN_SEEK_BEGIN), -1);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.GetKind(), zun::FileInterface::KIND_PLAIN);
}

// The same name on disk and in a stored archive: the flag decides which one answers.
TEST_F(FileSystemTest, ArchiveFirstLookup) {
    std::string content = m_dir.file("content");
    ASSERT_EQ(testsupport::runCommand("mkdir -p " + zuntest::Quote(content)), 0);
    testsupport::writeFile(content + "/a.txt", std::string("zipped a"));
    testsupport::writeFile(content + "/only.txt", std::string("only in the zip"));
    std::string zip = m_dir.file("sounds.zip");
    // Changing into the directory stores bare names without a path. Option -0 stores the files
    // uncompressed, so a window onto the archive yields their content directly, and -D leaves out
    // directory entries.
    ASSERT_TRUE(zuntest::Run("cd " + zuntest::Quote(content) + " && zip -q -0 -D " + zuntest::Quote(zip) +
                             " a.txt only.txt"));
    testsupport::writeFile(m_dir.file("a.txt"), std::string("plain a"));
    // Archives open through the directory stack too, so it is pushed after adding them.
    std::string directory = m_dir.path() + "/";

    auto readAll = [&](const char* name) -> std::string {
        zun::FileInterface* file = m_fs->OpenFile(name, zun::ZUN_FILE_RB);
        if (!file) return "<none>";
        char buffer[64] = {};
        int got = file->Read(buffer, 1, sizeof buffer - 1);
        // The kind of the opened file tells the source: an archive member comes back as a limited
        // window, a file on disk does not.
        std::string kind = file->GetKind() == zun::FileInterface::KIND_LIMITED ? "zip:" : "disk:";
        m_fs->CloseFile(file);
        return kind + std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0);
    };

    ASSERT_EQ(m_fs->AddArchive(zip.c_str(), false, true, true), 0);
    m_fs->PushDirectory(directory.c_str());
    EXPECT_EQ(m_fs->GetArchiveCount(), 1u);
    EXPECT_EQ(readAll("a.txt"), "zip:zipped a");
    EXPECT_EQ(readAll("only.txt"), "zip:only in the zip");
    EXPECT_EQ(readAll("missing.txt"), "<none>");

    // The archive's full path would otherwise be glued to the pushed directory, so the directory
    // is popped around the call.
    m_fs->PopDirectory();
    ASSERT_EQ(m_fs->SetArchive(zip.c_str(), false, true, false), 0);
    m_fs->PushDirectory(directory.c_str());
    // SetArchive replaces the archives already there, where AddArchive would have made the count
    // 2.
    EXPECT_EQ(m_fs->GetArchiveCount(), 1u);
    EXPECT_EQ(readAll("a.txt"), "disk:plain a");
    EXPECT_EQ(readAll("only.txt"), "zip:only in the zip") << "the archive answers when the plain open fails";

    // A reader that cannot load is not kept, but the flag is still taken.
    EXPECT_EQ(m_fs->AddArchive(m_dir.file("nothing.zip").c_str(), false, true, true), -1);
    EXPECT_EQ(m_fs->GetArchiveCount(), 1u);
    EXPECT_TRUE(m_fs->GetArchivesFirst());
    EXPECT_EQ(m_fs->SetArchive(m_dir.file("nothing.zip").c_str(), false, true, false), -1);
    // The old archive was dropped although the new one could not be loaded, so a failed SetArchive
    // leaves none.
    EXPECT_EQ(m_fs->GetArchiveCount(), 0u);
}

}  // namespace

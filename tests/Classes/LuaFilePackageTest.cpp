/*
 * Runs small scripts against the FilePackage Lua module, with a package built and installed for
 * each test. A test puts its input bytes into Lua globals, runs a script, and reads the results
 * back at their exact length, so binary data can be compared. The first tests cover compress,
 * uncompress and the container between them: one flag byte, then for packed data an eight-byte
 * little-endian size, five property bytes and the LZMA stream. The later ones cover reads through
 * the store, a singleton created after the package is installed, and what scripts get when it or a
 * name is not usable.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <random>
#include <string>

#include "Classes/FileUtilsPackage.h"
#include "Classes/LuaFilePackage.h"
#include "tests/Classes/LogRecorder.h"
#include "tests/Classes/LuaTestState.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/package/TestPackage.h"

namespace {

class FilePackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        pkg.add("cfg/settings.xml", "<s a=\"1\"/>");
        pkg.add("snd/click.wav", "RIFF....");
        pkg.buildApk();
        pkg.install();
        // Comes after install(), so the store starts with both entries already in the installed
        // package.
        store = std::make_unique<FileUtilsPackage>();
        // The opener leaves one value on the stack; the pop on the next line brings the stack back
        // to where it was.
        luaopen_filepackage(L);
        lua_pop(L, 1);
    }

    std::string run(const std::string& code) { return lua.run(code); }
    std::string global(const char* name) {
        // Reads with an explicit length because packed data contains zero bytes that would cut a C
        // string short. Numbers come back as their text, so an error code 6 reads as "6". Any
        // other type gives its name in angle brackets, such as "<nil>". A boolean would give only
        // "<boolean>", so the tests read those with lua_toboolean instead.
        lua_getglobal(L, name);
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        std::string value = s ? std::string(s, n) : "<" + std::string(luaL_typename(L, -1)) + ">";
        lua_pop(L, 1);
        return value;
    }
    void setGlobal(const char* name, const std::string& bytes) { lua.setGlobal(name, bytes); }

    testsupport::TestPackage pkg;
    // The state closes before the store goes.
    std::unique_ptr<FileUtilsPackage> store;
    LuaTestState lua;
    // Has to be declared after lua, because members are initialised in declaration order and this
    // one copies its pointer.
    lua_State* const L = lua.L;
};

// The seed is fixed, so each run gets the same bytes. Random bytes have no repetition for LZMA to
// use, which makes them the case that compression cannot shrink.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

}  // namespace

TEST_F(FilePackageTest, CompressRoundTrips) {
    std::string repetitive;
    while (repetitive.size() < 1024 * 1024) repetitive += "the quick brown fox jumps over the lazy dog. ";
    repetitive.resize(1024 * 1024);
    // stored says which container form compress is expected to choose: the raw bytes behind a zero
    // flag, or an LZMA stream. Empty, one-byte and random inputs do not get smaller by packing,
    // while 1 MiB of one repeated sentence does.
    struct Case {
        std::string data;
        bool stored;
    } cases[] = {{"", true}, {"x", true}, {randomBytes(64 * 1024, 3), true}, {repetitive, false}};
    for (const Case& c : cases) {
        setGlobal("input", c.data);
        ASSERT_EQ(run("packed = FilePackage.compress(input); output = FilePackage.uncompress(packed)"), "");
        std::string packed = global("packed");
        EXPECT_EQ(global("output"), c.data) << c.data.size();
        // Even empty input packs to one byte, the flag, so reading packed[0] below is valid for
        // each case.
        ASSERT_FALSE(packed.empty());
        EXPECT_EQ(packed[0] == 0, c.stored) << c.data.size();
        if (c.stored) {
            // A stored container is the flag plus the data: "x" becomes two bytes and 65536 random
            // bytes become 65537.
            EXPECT_EQ(packed.size(), c.data.size() + 1);
        } else {
            uint64_t declared = 0;
            // Builds the size from bytes 1 to 8, lowest byte first. For 1 MiB, 0x100000, the only
            // non-zero one is packed[3] = 0x10, shifted left by 16. The inner cast to uint8_t
            // matters because a plain char may be negative and would set all the higher bits.
            for (int i = 0; i < 8; ++i) declared |= static_cast<uint64_t>(static_cast<uint8_t>(packed[1 + i])) << (8 * i);
            EXPECT_EQ(declared, c.data.size());
            EXPECT_LT(packed.size(), c.data.size() / 10);
        }
    }
    // An empty string has no flag byte and so is not something compress produces, yet uncompress
    // answers it with an empty string and raises no error.
    EXPECT_EQ(run("empty = FilePackage.uncompress('')"), "");
    EXPECT_EQ(global("empty"), "");
}

// A round trip alone would pass if both directions shared the same mistake, so each direction is
// checked here against an independent LZMA implementation.
TEST_F(FilePackageTest, ContainerAgreesWithPythonsLzma) {
    testsupport::TempDir dir;
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "row " + std::to_string(i % 97) + "\n";
    setGlobal("input", text);
    ASSERT_EQ(run("packed = FilePackage.compress(input)"), "");
    testsupport::writeFile(dir.file("ours.bin"), global("packed"));
    testsupport::writeFile(dir.file("plain.txt"), text);
    // Ours -> python: reorder flag|size|props into the "alone" header props|size.
    std::string script =
        "import lzma,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "alone=d[9:14]+d[1:9]+d[14:]\n"
        "assert lzma.decompress(alone, format=lzma.FORMAT_ALONE)==open(sys.argv[2],'rb').read()\n"
        "src=open(sys.argv[2],'rb').read()\n"
        "p=lzma.compress(src, format=lzma.FORMAT_ALONE)\n"
        "open(sys.argv[3],'wb').write(b'\\x01'+len(src).to_bytes(8,'little')+p[0:5]+p[13:])\n";
    // The container has a 14-byte header: flag at 0, size at 1 to 8, properties at 9 to 13. The
    // "alone" format has 13 bytes: properties at 0 to 4, size at 5 to 12. The script swaps the two
    // fields to read our file, and for its own file writes the real length in place of the size
    // field it skips with p[13:].
    testsupport::writeFile(dir.file("peer.py"), script);
    // A failed assert in the script gives a non-zero exit status, so this line is the check of our
    // output. The script writes theirs.bin only after that check has passed.
    ASSERT_EQ(testsupport::runCommand("python3 " + dir.file("peer.py") + " " + dir.file("ours.bin") + " " +
                                      dir.file("plain.txt") + " " + dir.file("theirs.bin")),
              0);
    // Python -> ours.
    setGlobal("theirs", testsupport::readText(dir.file("theirs.bin")));
    ASSERT_EQ(run("decoded = FilePackage.uncompress(theirs)"), "");
    EXPECT_EQ(global("decoded"), text);
}

TEST_F(FilePackageTest, BrokenContainers) {
    std::string text(100000, 'a');
    // Every seventh character varies, which leaves the text compressible but not one single run.
    // The container is therefore an LZMA one with a body long enough to cut in half.
    for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 13);
    setGlobal("input", text);
    LogRecorder log;
    // Three kinds of damage: a stream cut in half, a header one byte short of its 14, and a forged
    // size. The size bytes 0,0,0,0x20 mean 0x20 << 24 = 536870912. Lua strings count from 1, so
    // packed:sub(10) starts at offset 9, where the properties begin.
    ASSERT_EQ(run("packed = FilePackage.compress(input)\n"
                  "cut = packed:sub(1, math.floor(#packed / 2))\n"
                  "r1, c1 = FilePackage.uncompress(cut)\n"
                  "n13 = select('#', FilePackage.uncompress(packed:sub(1, 13)))\n"
                  "huge = '\\1' .. string.char(0,0,0,0x20, 0,0,0,0) .. packed:sub(10)\n"
                  "r2, c2 = FilePackage.uncompress(huge)\n"),
              "");
    EXPECT_EQ(global("r1"), "<nil>");
    EXPECT_EQ(global("c1"), "6");
    // A header that is too short gives no results at all, not a nil. The script has to count with
    // select('#') because an assignment would show nil in both cases.
    EXPECT_EQ(global("n13"), "0");
    EXPECT_TRUE(log.contains("FilePackage_uncompress failed , data size:13"));
    EXPECT_EQ(global("r2"), "<nil>");  // 512 MiB declared: refused
    // The code differs from the 6 of the cut stream, so a script can tell a refused size from a
    // stream that ended early.
    EXPECT_EQ(global("c2"), "2");
}

TEST_F(FilePackageTest, EndMarkedStreamShorterThanDeclaredGivesNilAndSix) {
    testsupport::TempDir dir;
    // python's "alone" streams carry an end mark; the container declares 100 bytes more.
    std::string script =
        "import lzma,sys\n"
        "src=b'end-marked ' * 500\n"
        "p=lzma.compress(src, format=lzma.FORMAT_ALONE)\n"
        "open(sys.argv[1],'wb').write(b'\\x01'+(len(src)+100).to_bytes(8,'little')+p[0:5]+p[13:])\n"
        "open(sys.argv[2],'wb').write(b'\\x01'+(256<<20).to_bytes(8,'little')+p[0:5])\n";
    // The source is 11 * 500 = 5500 bytes, so short.bin declares 5600 and its stream ends 100
    // bytes before that. header.bin stops after the properties and has no stream at all.
    testsupport::writeFile(dir.file("peer.py"), script);
    ASSERT_EQ(testsupport::runCommand("python3 " + dir.file("peer.py") + " " + dir.file("short.bin") + " " +
                                      dir.file("header.bin")),
              0);
    setGlobal("short", testsupport::readText(dir.file("short.bin")));
    setGlobal("header", testsupport::readText(dir.file("header.bin")));
    LogRecorder log;
    // The memory count is taken right before and after the second call, so it covers only the
    // container that declares 256 MiB.
    ASSERT_EQ(run("r1, c1 = FilePackage.uncompress(short)\n"
                  "before = collectgarbage('count')\n"
                  "r2, c2 = FilePackage.uncompress(header)\n"
                  "grew = collectgarbage('count') - before\n"),
              "");
    EXPECT_EQ(global("r1"), "<nil>");
    EXPECT_EQ(global("c1"), "6");
    // 14 bytes declaring 256 MiB: nothing is held for them.
    EXPECT_EQ(global("r2"), "<nil>");
    EXPECT_EQ(global("c2"), "6");
    // collectgarbage('count') is in KiB, so the limit is 1 MiB of growth. Reserving the declared
    // size up front in Lua memory would exceed it by far.
    EXPECT_LT(std::stod(global("grew")), 1024.0);
}

TEST_F(FilePackageTest, StoreFunctionsAndArgumentChecks) {
    std::string md5 = pkg.md5Of("cfg/settings.xml");
    setGlobal("md5", md5);
    // The store is asked by md5 for the raw bytes, but load takes the short name without the
    // folder and returns descrambled text. encrypt(raw) giving the same plain text shows that both
    // functions apply the same reversible step.
    ASSERT_EQ(run("rom = FilePackage.isRomFileExist(md5)\n"
                  "raw = FilePackage.getRomFileData(md5)\n"
                  "plain = FilePackage.decrypt(raw)\n"
                  "loaded = FilePackage.load('settings.xml')\n"
                  "same = FilePackage.encrypt(raw) == plain\n"
                  "inited = FilePackage.isInited()\n"
                  "path = FilePackage.getWritablePath()\n"
                  "nothing = FilePackage.load('missing.txt')\n"),
              "");
    EXPECT_EQ(global("plain"), "<s a=\"1\"/>");
    EXPECT_EQ(global("loaded"), "<s a=\"1\"/>");
    EXPECT_NE(global("raw"), global("plain"));  // the raw read is not descrambled
    EXPECT_EQ(global("path"), pkg.filesDir() + "/");
    EXPECT_EQ(global("nothing"), "<nil>");
    // These two values are booleans, which global() cannot show. Both stay on the stack until the
    // single pop of two.
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "inited");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 2);

    EXPECT_NE(run("FilePackage.addFile(1, 'a', 'b', 'c', 1)").find("bad argument #1 to 'addFile' (boolean expected, got number)"),
              std::string::npos);
    // The length is given because the data begins with a zero byte; without it the string would be
    // empty.
    testsupport::writeFile(pkg.filesDir() + "/newmd5", std::string("\x00\x01", 2));
    // With false as the first argument, the added name is read from the writable directory. The
    // file there is plain, so load scrambles it and decrypt undoes that, while getWritableFileData
    // returns the bytes unchanged.
    ASSERT_EQ(run("FilePackage.addFile(false, 'x/new.bin', 'new.bin', 'newmd5', 2)\n"
                  "added = FilePackage.decrypt(FilePackage.load('new.bin'))\n"
                  "raww = FilePackage.getWritableFileData('newmd5')"),
              "");
    EXPECT_EQ(global("added"), std::string("\x00\x01", 2));
    EXPECT_EQ(global("raww"), std::string("\x00\x01", 2));
}

TEST_F(FilePackageTest, WithoutTheStoreTheQueriesRaiseLuaErrors) {
    // Destroying the store leaves the Lua state and its module open. isInited still answers, so a
    // script can ask before it calls a query that needs the store.
    store.reset();
    ASSERT_EQ(run("inited = FilePackage.isInited()"), "");
    lua_getglobal(L, "inited");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    std::string error = run("FilePackage.isRomFileExist('x')");
    EXPECT_NE(error.find("ms_Singleton"), std::string::npos) << error;
}

TEST_F(FilePackageTest, NamesLeavingThePackageAreRefusedByEveryReader) {
    // A file beside the writable directory, and one inside it.
    testsupport::writeFile(pkg.filesDir() + "/../outside.txt", std::string("secret"));
    testsupport::writeFile(pkg.filesDir() + "/inside..name", std::string("fine"));
    // The list covers climbing at the start and in the middle, a bare "..", a Windows separator
    // and absolute paths. "a/.." would end inside the directory and is refused all the same, since
    // the rule looks at components and not at where the path ends.
    const char* refused[] = {"../outside.txt", "sub/../../outside.txt", "..", "a/..", "..\\outside.txt",
                             "/etc/hostname", "//etc/hostname"};
    const char* readers[] = {"getRomFileData", "getWritableFileData", "isRomFileExist", "isWritableFileExist"};
    for (const char* name : refused) {
        for (const char* reader : readers) {
            SCOPED_TRACE(std::string(reader) + " " + name);
            // Passing the name as a global keeps its backslash as it is; pasted into the script
            // text, it would be read as an escape.
            setGlobal("name", name);
            // A new recorder for each pair means the refusal line has to come from this reader and
            // this name.
            LogRecorder log;
            ASSERT_EQ(run(std::string("result = tostring(FilePackage.") + reader + "(name))"), "");
            // The two existence queries answer false and the two data readers nil. Neither raises
            // an error, so run() returns an empty string above.
            std::string expected = std::string(reader).find("Exist") != std::string::npos ? "false" : "nil";
            EXPECT_EQ(global("result"), expected);
            EXPECT_TRUE(log.contains(std::string("FilePackage.") + reader + " refused " + name +
                                     ": not a name inside the package"));
        }
    }
    // Dots inside a name are no component of their own.
    ASSERT_EQ(run("ok = FilePackage.getWritableFileData('inside..name') exists = FilePackage.isWritableFileExist('inside..name')"),
              "");
    EXPECT_EQ(global("ok"), "fine");
    lua_getglobal(L, "exists");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

// Folders are no files: each reader answers a folder name (and ".") as a missing file,
// with its log line, instead of reading the folder's length (about 2^63 bytes).
TEST_F(FilePackageTest, FolderNamesAreMissingFilesForEveryReader) {
    ASSERT_EQ(testsupport::runCommand("mkdir -p '" + pkg.filesDir() + "/sub'"), 0);
    // A folder entry in the APK too, as zip tools write them.
    ASSERT_EQ(testsupport::runCommand("python3 -c \"import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'a')"
                                      ".writestr('assets/sub/', '')\" '" + pkg.apkPath() + "'"),
              0);
    // The store is rebuilt so that it opens the APK with the new folder entry. The reset comes
    // first because plain assignment would construct the second store while the first still
    // exists.
    store.reset();
    store = std::make_unique<FileUtilsPackage>();
    std::string dir = pkg.filesDir() + "/";
    struct Case {
        const char* call;
        const char* result;
        std::string logged;
    } cases[] = {
        {"getWritableFileData('sub')", "nil", "writable file open failed[Is a directory]:" + dir + "sub"},
        {"getWritableFileData('.')", "nil", "writable file open failed[Is a directory]:" + dir + "."},
        {"getWritableFileData('sub/')", "nil", "writable file open failed[Is a directory]:" + dir + "sub/"},
        {"getRomFileData('sub/')", "nil", "android rom file not found:sub/"},
        {"getRomFileData('.')", "nil", "android rom file not found:."},
        {"load(FilePackage.getWritablePath() .. 'sub')", "nil", "normal file not found:" + dir + "sub"},
        {"load('folder.bin')", "nil", "writable file open failed[Is a directory]:" + dir + "sub"},
        {"isWritableFileExist('sub')", "false", ""},
        {"isWritableFileExist('.')", "false", ""},
        {"isRomFileExist('sub/')", "false", ""},
    };
    // Maps a normal file name to the folder, so load('folder.bin') passes the name lookup and
    // fails only when the folder is opened.
    ASSERT_EQ(run("FilePackage.addFile(false, 'd/folder.bin', 'folder.bin', 'sub', 0)"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        LogRecorder log;
        ASSERT_EQ(run(std::string("result = tostring(FilePackage.") + c.call + ")"), "");
        EXPECT_EQ(global("result"), c.result);
        // The existence queries carry an empty text, which means that no log line is checked for
        // them.
        if (!c.logged.empty()) EXPECT_TRUE(log.contains(c.logged));
    }
}

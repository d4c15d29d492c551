// Byte buffers, the URL codec, random numbers and clocks.

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "swf/core/Array.h"
#include "swf/core/CountedBuffer.h"
#include "swf/core/MemBuf.h"
#include "swf/core/Random.h"
#include "swf/core/Timer.h"
#include "swf/core/UrlCodec.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/swf/core/CountingAllocator.h"

using namespace swf;
using swftest::CountingAllocator;

namespace {

// Taking the bytes as unsigned char matters: a byte such as 0xC3 could be negative as a plain char
// and index before the table. It becomes "c3", in lower case.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The codec rewrites the String in place, so the text is copied into one first. The returned
// std::string is built before that local goes away and ends at the first NUL.
std::string encoded(const char* text) {
    String s(text);
    encodeURL(&s);
    return s.c_str();
}

std::string decoded(const char* text) {
    String s(text);
    decodeURL(&s);
    return s.c_str();
}

}  // namespace

// Capacity is the size rounded up to a multiple of 256, with 256 as the minimum even for size 0.
TEST(MemBuf, GrowsIn256ByteSteps) {
    EXPECT_EQ(256, MemBuf::capacity(0));
    EXPECT_EQ(256, MemBuf::capacity(1));
    EXPECT_EQ(512, MemBuf::capacity(257));

    CountingAllocator counter;
    {
        // The inner scope ends the buffer's life before the counter is asked whether anything is
        // still allocated.
        MemBuf buffer;
        buffer.append("x", 1);
        EXPECT_EQ(256, buffer.getCapacity());
        std::string filler(255, 'y');
        // 1 + 255 bytes fill the first block exactly, so no growth may happen yet. The single byte
        // appended next is the 257th and brings the second block.
        buffer.append(filler.c_str(), 255);
        EXPECT_EQ(256, buffer.getCapacity());
        buffer.append(String("z"));
        // Appending a String adds its characters without a terminator, otherwise the size would be
        // 258.
        EXPECT_EQ(257, buffer.size());
        EXPECT_EQ(512, buffer.getCapacity());
        EXPECT_EQ('x', buffer.data()[0]);
        EXPECT_EQ('z', buffer.data()[256]);
    }
    EXPECT_EQ(0, counter.live());

    const char bytes[] = "caller memory";
    // 13 is the length of the text without its terminating NUL. The view borrows the array, which
    // is why its capacity is 0 and its data pointer is the array itself.
    MemBuf view(MemBuf::READ_ONLY, bytes, 13);
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(bytes), view.data());
    EXPECT_EQ(0, view.getCapacity());
    view.append("more", 4);  // never reallocates or frees caller memory
    // The append is dropped entirely: neither the size nor the pointer moves.
    EXPECT_EQ(13, view.size());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(bytes), view.data());
}

namespace {

// A heap that gives nothing above 1 MiB, as an exhausted one would.
void* smallHeap(size_t size) { return size > (1u << 20) ? nullptr : std::malloc(size); }

// Installs the limited heap for one scope. It has to be declared before the buffers under test,
// since locals are destroyed in reverse order and those buffers must release their memory while
// the hooks are still set.
struct SmallHeap {
    SmallHeap() { swf::setAllocHooks(smallHeap, std::free); }
    ~SmallHeap() { swf::setAllocHooks(nullptr, nullptr); }
};

}  // namespace

// Refused growth returns false and must leave size, capacity and contents as they were. The cases
// share one buffer, so damage done by one of them would show in the next.
TEST(MemBuf, GrowthThatCannotBeHadIsRefusedAndLeavesTheBuffer) {
    SmallHeap heap;
    MemBuf buffer;
    ASSERT_TRUE(buffer.append("abc", 3));
    struct Case {
        const char* name;
        // A plain function pointer is enough, because none of the lambdas captures anything.
        bool (*grow)(MemBuf&);
    } cases[] = {
        {"resize past the heap", [](MemBuf& b) { return b.resize(2 << 20); }},
        {"resize to INT_MAX", [](MemBuf& b) { return b.resize(INT32_MAX); }},
        {"reserve past the heap", [](MemBuf& b) { return b.reserve(4 << 20); }},
        {"append past the heap", [](MemBuf& b) {
             static std::string big(3 << 20, 'x');
             return b.append(big.data(), static_cast<int>(big.size()));
         }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.grow(buffer)) << c.name;
        EXPECT_EQ(3, buffer.size()) << c.name;
        EXPECT_EQ(256, buffer.getCapacity()) << c.name;
        EXPECT_EQ(0, std::memcmp(buffer.data(), "abc", 3)) << c.name;
    }
    // Rounding INT32_MAX up to a multiple of 256 gives 2147483648, one more than a 32-bit int can
    // hold, so the result has to be 64 bits wide.
    EXPECT_EQ(int64_t(INT32_MAX) + 1, MemBuf::capacity(INT32_MAX));  // computed without overflow
    // The buffer stays usable after the refusals: 1000 bytes round up to 4 * 256 = 1024, well
    // under the heap's limit.
    EXPECT_TRUE(buffer.resize(1000));
    EXPECT_EQ(1024, buffer.getCapacity());
}

TEST(Array, GrowthThatCannotBeHadIsRefusedAndLeavesTheArray) {
    SmallHeap heap;
    swf::array<int> numbers;
    ASSERT_TRUE(numbers.push_back(7));
    EXPECT_FALSE(numbers.resize(1 << 20));  // 4 MiB of ints
    // At 4 bytes each, this many ints need almost 8 GiB, a byte count that does not fit in 32 bits
    // and must not wrap round to a small request.
    EXPECT_FALSE(numbers.resize(INT32_MAX));
    EXPECT_EQ(1, numbers.size());
    EXPECT_EQ(7, numbers[0]);
    // Growth by half again is only a wish: exactly what is needed still fits.
    swf::array<char> bytes;
    // 900 KiB is 921600 bytes. Half as much again would be 1382400, above the limit of 1048576, so
    // the next push has to retry with 921601 bytes, which the capacity check confirms.
    EXPECT_TRUE(bytes.resize(900 * 1024));
    EXPECT_TRUE(bytes.push_back('z'));  // 1.5 x would pass 1 MiB
    EXPECT_EQ(900 * 1024 + 1, bytes.size());
    EXPECT_EQ(900 * 1024 + 1, bytes.capacity());

    int stack[4];
    swf::array<int> fixed;
    // The array now works in the caller's four ints. The pushes fill them completely, so one more
    // element cannot fit there.
    fixed.setFixedBuffer(stack, 4);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(fixed.push_back(i));
    // The failed move to the heap must leave the array on its fixed buffer with all four elements.
    EXPECT_FALSE(fixed.resize(1 << 20));
    EXPECT_TRUE(fixed.isFixedBuffer());
    EXPECT_EQ(4, fixed.size());
    // A fifth element does succeed in leaving the stack buffer. The old values 0 to 3 shift up by
    // one, so the last of them is found at index 4.
    EXPECT_TRUE(fixed.insert(0, 9));  // onto the heap
    EXPECT_FALSE(fixed.isFixedBuffer());
    EXPECT_EQ(9, fixed[0]);
    EXPECT_EQ(3, fixed[4]);
}

TEST(CountedBuffer, SharedByItsCopiesAndFreedWithTheLast) {
    CountingAllocator counter;
    {
        smart_ptr_counted_buffer first(newCountedBuffer());
        first->buffer.append("actions", 7);
        // The dictionary is filled as well as the buffer, so the final leak check covers the
        // memory of both members.
        first->dictionary.push_back(nullptr);
        smart_ptr_counted_buffer second(first);
        EXPECT_EQ(2, first->refCount);
        // Dropping one owner lowers the count to 1 without freeing, and the second still reads
        // through the same object. The end of the scope releases the last one.
        first = nullptr;
        EXPECT_EQ(1, second->refCount);
    }
    EXPECT_EQ(0, counter.live());
}

TEST(UrlCodec, Table) {
    EXPECT_EQ("a%20b%26c", encoded("a b&c"));
    // Encoding works on bytes, not characters: the two UTF-8 bytes of one letter give two escapes,
    // in lower-case hex.
    EXPECT_EQ("%c3%a9", encoded("\xC3\xA9"));
    EXPECT_EQ("-_.!*'()", encoded("-_.!*'()"));
    EXPECT_EQ("%24%26%2b%2c%2f%3a%3d%3f%40%20%22%3c%3e%23%25%7b%7d%7c%5c%5e%7e%5b%5d%60",
              encoded("$&+,/:=?@ \"<>#%{}|\\^~[]`"));
    EXPECT_EQ("tab\tstays", encoded("tab\tstays"));

    // Decoding turns a plus sign into a space, although encoding writes a space as %20.
    EXPECT_EQ("a bA", decoded("a+b%41"));
    // An escape cut short by the end of the text, or one with letters that are not hex digits, is
    // kept literally.
    EXPECT_EQ("%4", decoded("%4"));
    EXPECT_EQ("%zz", decoded("%zz"));
    // An escaped NUL is dropped and the text after it survives.
    EXPECT_EQ("x", decoded("%00x"));
    EXPECT_EQ("\xC3\xA9", decoded("%c3%A9"));
    EXPECT_EQ("100%", decoded("100%"));
}

TEST(UrlCodec, AgreesWithPythonUrllib) {
    ASSERT_TRUE(testsupport::haveProgram("python3")) << "python3 is installed by scripts/setup";
    // The control-character entry is split into two literals because a hex escape takes in as many
    // hex digits as follow, and the c of "ctl" is one.
    std::vector<std::string> texts = {"a b&c", "\xC3\xA9t\xC3\xA9", "-_.!*'()", "$&+,/:=?@ \"<>#%{}|\\^~[]`",
                                      "a+b%41", "%4", "%zz", "%%41", "%e2%82%ac", "plain", "\x01\x7f" "ctl"};
    // A fixed seed makes the random texts repeat from run to run with the same C library.
    std::srand(7);
    for (int i = 0; i < 40; ++i) {
        std::string text;
        const int length = 1 + std::rand() % 20;
        for (int j = 0; j < length; ++j) {
            const char alphabet[] = "ab%+ ~&=?09AFaf\xC3\xA9/";
            // Subtracting 1 leaves out the array's terminating NUL. The two bytes of the accented
            // letter are drawn separately, so the texts also contain broken UTF-8.
            text += alphabet[std::rand() % (sizeof alphabet - 1)];
        }
        texts.push_back(text);
    }

    testsupport::TempDir dir;
    std::ostringstream input;
    // Hex keeps spaces, control bytes and broken UTF-8 intact on the way to the script, one text
    // per line.
    for (const std::string& text : texts) input << hex(text) << "\n";
    testsupport::writeFile(dir.file("in.txt"), input.str());
    const std::string script = testsupport::sourceDir() + "/tests/swf/core/url_oracle.py";
    std::istringstream output(testsupport::commandOutput("python3 '" + script + "' < '" + dir.file("in.txt") + "'"));

    for (const std::string& text : texts) {
        std::string wantEncoded;
        std::string wantDecoded;
        ASSERT_TRUE(output >> wantEncoded >> wantDecoded) << "python3 gave too few lines";
        // The script prints a dash for an empty result, because reading with >> skips blanks and
        // would otherwise take the next line's word. Hex never contains a dash.
        if (wantDecoded == "-") wantDecoded.clear();
        EXPECT_EQ(wantEncoded, hex(encoded(text.c_str()))) << text;
        EXPECT_EQ(wantDecoded, hex(decoded(text.c_str()))) << text;
        // Encoding escapes percent and plus signs, so decoding its output has to restore the
        // original text exactly.
        EXPECT_EQ(text, decoded(encoded(text.c_str()).c_str()));
    }
}

TEST(Random, MatchesAnIndependentModel) {
    ASSERT_TRUE(testsupport::haveProgram("python3")) << "python3 is installed by scripts/setup";
    const std::string script = testsupport::sourceDir() + "/tests/swf/core/random_oracle.py";
    // The first argument is the count per seed and the rest are the seeds. Their order must match
    // the loop below, since the numbers are read back as one stream.
    std::istringstream output(testsupport::commandOutput("python3 '" + script + "' 50 987654321 0 12345 1 4294967295"));
    for (uint32_t seed : {987654321u, 0u, 12345u, 1u, 4294967295u}) {
        random::Generator generator;
        generator.seedRandom(seed);
        for (int i = 0; i < 50; ++i) {
            uint32_t want = 0;
            ASSERT_TRUE(output >> want);
            EXPECT_EQ(want, generator.nextRandom()) << "seed " << seed << " value " << i;
        }
    }
}

// A new generator behaves as if seeded with 987654321, and a seed of 0 is replaced by 12345.
TEST(Random, DefaultSeedAndZeroSeed) {
    random::Generator byDefault;
    random::Generator seeded;
    seeded.seedRandom(987654321);
    random::Generator zero;
    zero.seedRandom(0);
    random::Generator twelve;
    twelve.seedRandom(12345);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(seeded.nextRandom(), byDefault.nextRandom());
        EXPECT_EQ(twelve.nextRandom(), zero.nextRandom());
    }
    for (int i = 0; i < 1000; ++i) {
        const float unit = byDefault.getUnitFloat();
        ASSERT_GE(unit, 0.0f);
        // The upper bound is inclusive: the float may reach 1.0, so code that scales it to an
        // index must allow for that.
        ASSERT_LE(unit, 1.0f);
    }
}

namespace {

// Shared by the clock function and the tests, since the time source is a plain function pointer
// and can carry no state of its own.
int64_t g_fakeSeconds = 0;
int32_t g_fakeMicroseconds = 0;

void fakeClock(int64_t* seconds, int32_t* microseconds) {
    *seconds = g_fakeSeconds;
    *microseconds = g_fakeMicroseconds;
}

// Puts the real clock back when the scope ends, so that later tests do not read the frozen time.
struct FakeClock {
    FakeClock() { timer::setTimeSource(fakeClock); }
    ~FakeClock() { timer::setTimeSource(nullptr); }
};

}  // namespace

TEST(Timer, MillisecondTickWrapsEvery65536Seconds) {
    FakeClock clock;
    // One second before a multiple of 65536, the seconds wrap to 65535. With 999 whole
    // milliseconds that gives 65535 * 1000 + 999 = 65535999, the largest tick there is.
    g_fakeSeconds = 65536LL * 20000 - 1;
    g_fakeMicroseconds = 999999;
    const int64_t before = timer::getTicks();
    EXPECT_EQ(65535999, before);
    // One second later the wrapped seconds are 0, and 1000 microseconds leave a tick of 1.
    g_fakeSeconds += 1;
    g_fakeMicroseconds = 1000;
    const int64_t after = timer::getMilliseconds();
    EXPECT_EQ(1, after);
    EXPECT_EQ(0, timer::elapsedTicks(before, after));  // wrapped: no negative frame time
    EXPECT_EQ(16, timer::elapsedTicks(100, 116));
    // The seconds clock does not wrap with the ticks.
    EXPECT_EQ(g_fakeSeconds, timer::getSysTime());
}

TEST(Timer, RealClockMovesForward) {
    const int64_t now = timer::getSysTime();
    // Allows two seconds because the two clocks are read at different moments.
    EXPECT_NEAR(static_cast<double>(std::time(nullptr)), static_cast<double>(now), 2.0);
    const int64_t ticks = timer::getTicks();
    EXPECT_GE(ticks, 0);
    EXPECT_LE(ticks, 65535999);
}

TEST(Timer, CalendarFieldsOfTheEpochInUtc) {
    const char* oldZone = std::getenv("TZ");
    // Copied at once, since the setenv call below may invalidate the pointer that getenv returned.
    const std::string saved = oldZone ? oldZone : "";
    // The fields are computed in local time, so the zone is pinned to get the same answers on any
    // machine.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(4, timer::getDay(0));  // a Thursday
    EXPECT_EQ(1970, timer::getFullYear(0));
    // Counted from 1900, and the month below counts from 0, whereas the day of the month starts at
    // 1.
    EXPECT_EQ(70, timer::getYear(0));
    EXPECT_EQ(0, timer::getMonth(0));
    EXPECT_EQ(1, timer::getDate(0));
    EXPECT_EQ(0, timer::getHours(0));
    EXPECT_EQ(1, timer::getMinutes(61));
    EXPECT_EQ(1, timer::getSeconds(61));
    // The argument is in whole seconds, so no milliseconds can be left; the line below turns 61 s
    // into 61000 ms.
    EXPECT_EQ(0, timer::getMilli(61));
    EXPECT_EQ(61000, timer::getTime(61));
    // A variable that was unset is removed again instead of being set to an empty string. The
    // checks above are EXPECTs, so a failed one still reaches this restoration.
    if (oldZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Outside input: every fixture truncated at random points and with random bytes replaced
// decodes or fails cleanly (the sanitisers watch every byte; loops are bounded).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/CZipReader.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderMPC8.h"
#include "zun/src/DecoderMSWav.h"
#include "zun/src/DecoderStbVorbis.h"
#include "zun/src/FileSystemStdio.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"
#include "zun/src/ZipTableSerializer.h"

namespace {

// Small fixtures made with sox, oggenc, mpcenc and zip are damaged in 80 ways each, and every copy
// goes through a decoder or the zip reader. Mutations makes the copies from a seed, Exercise
// drives one decoder over one copy, and ExerciseAll joins them after a first run on the undamaged
// bytes. Decoded output is compared with nothing: a damaged copy passes when every call returns,
// so a crash, a hang or a sanitiser report is the failure looked for. The constant counts each
// kind of damage, 40 truncations and 40 replacements.
constexpr int kVariants = 40;

// Truncations first, then copies with a few bytes replaced (never in the first bytes of
// every copy, so headers and bodies both get hit).
std::vector<std::vector<uint8_t>> Mutations(const std::vector<uint8_t>& original, uint32_t seed) {
    // The engine's sequence is fixed by the standard but the distributions are not, so a seed
    // reproduces a variant only with the same standard library.
    std::mt19937 random(seed);
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < kVariants; ++i) {
        // The cut is a length from 0 to size - 1: an empty copy can come up, the whole file
        // cannot. An empty original would make size() - 1 wrap around.
        size_t cut = std::uniform_int_distribution<size_t>(0, original.size() - 1)(random);
        out.emplace_back(original.begin(), original.begin() + static_cast<long>(cut));
    }
    for (int i = 0; i < kVariants; ++i) {
        std::vector<uint8_t> copy = original;
        // Positions may repeat and a new byte may equal the old one, so up to 8 bytes differ,
        // sometimes fewer.
        int flips = std::uniform_int_distribution<int>(1, 8)(random);
        // Even copies are hit within their first 256 bytes, odd ones anywhere. In a 10000-byte
        // file copy 0 draws from 0 to 255 and copy 1 from 0 to 9999.
        size_t limit = (i % 2 == 0) ? std::min<size_t>(copy.size(), 256) : copy.size();
        for (int f = 0; f < flips; ++f) {
            size_t at = std::uniform_int_distribution<size_t>(0, limit - 1)(random);
            copy[at] = static_cast<uint8_t>(random());
        }
        out.push_back(copy);
    }
    return out;
}

// Decodes, seeks and loops over the bytes with a cap on every loop.
void Exercise(const std::vector<uint8_t>& bytes, zun::DecoderFactory factory) {
    zun::StreamMemoryBufferParams params;
    params.m_buffer = const_cast<uint8_t*>(bytes.data());
    params.m_size = static_cast<int>(bytes.size());
    zun::StreamMemoryBuffer stream(&params);
    zun::StreamCursorInterface* streamCursor = stream.CreateNewCursor();
    if (!streamCursor) return;
    std::unique_ptr<zun::DecoderInterface> decoder(factory(nullptr));
    zun::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
    // The count may come from a damaged header, so it is used only to choose seek targets, not to
    // size a buffer or bound a loop.
    int total = cursor->GetTrackParams().m_sampleCount;
    std::vector<uint8_t> buffer(8192);
    // At most 400 calls of 8192 bytes, about 3.3 MB, however long the damaged data claims to be.
    for (int call = 0; call < 400 && cursor->HasData(); ++call) {
        if (cursor->Decode(buffer.data(), 8192) <= 0) break;
    }
    // Start, middle, end, just past the end and far past it: a count of 8820 gives 0, 4410, 8820,
    // 8897 and 123456789. The sums are unsigned, so a wild count wraps instead of overflowing.
    unsigned seeks[] = {0u, static_cast<unsigned>(total / 2), static_cast<unsigned>(total),
                        static_cast<unsigned>(total) + 77u, 123456789u};
    for (unsigned target : seeks) {
        cursor->Seek(target);
        cursor->Decode(buffer.data(), 3000);
    }
    cursor->SetLoop(true);
    cursor->Reset();
    // A looping cursor may never run out of data, so only the call count ends this.
    for (int call = 0; call < 60; ++call) {
        cursor->HasData();
        cursor->Decode(buffer.data(), 8192);
    }
    // The decoder cursor was made over the stream cursor, so it goes first.
    decoder->DestroyCursor(cursor);
    stream.DestroyCursor(streamCursor);
}

class CorruptInput : public ::testing::Test {
protected:
    // Musepack takes 44.1 kHz (not 22.05 kHz) input.
    std::string Source(int channels, int rate = 22050) {
        // The name holds the channel count but not the rate, so a second call with the same
        // channels overwrites the first file.
        std::string path = m_dir.file("source" + std::to_string(channels) + ".wav");
        EXPECT_TRUE(zuntest::MakeSignal(path, channels, rate, 0.4));
        return path;
    }

    std::vector<uint8_t> Converted(const std::string& encoding, int channels) {
        std::string path = m_dir.file("fixture.wav");
        EXPECT_TRUE(zuntest::Run("sox " + zuntest::Quote(Source(channels)) + " " + encoding + " " + zuntest::Quote(path)));
        return testsupport::readFile(path);
    }

    void ExerciseAll(const std::vector<uint8_t>& original, zun::DecoderFactory factory, uint32_t seed) {
        // The floor catches an encoder that left little or nothing behind, and keeps Mutations
        // from getting an empty original.
        ASSERT_GT(original.size(), 100u);
        Exercise(original, factory);
        for (const std::vector<uint8_t>& variant : Mutations(original, seed)) Exercise(variant, factory);
    }

    testsupport::TempDir m_dir;
};

TEST_F(CorruptInput, Wav) {
    uint32_t seed = 1;
    for (const char* encoding : {"-e signed-integer -b 16", "-e ima-adpcm", "-e ms-adpcm"}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(std::string(encoding) + " x" + std::to_string(channels));
            ExerciseAll(Converted(encoding, channels), zun::DecoderMSWavFactory, seed++);
        }
    }
}

TEST_F(CorruptInput, OggVorbis) {
    std::string path = m_dir.file("fixture.ogg");
    ASSERT_TRUE(zuntest::Run("oggenc -Q -q 3 -o " + zuntest::Quote(path) + " " + zuntest::Quote(Source(2))));
    ExerciseAll(testsupport::readFile(path), zun::DecoderStbVorbisFactory, 11);
}

TEST_F(CorruptInput, Musepack) {
    std::string path = m_dir.file("fixture.mpc");
    ASSERT_TRUE(zuntest::Run("mpcenc --silent --overwrite " + zuntest::Quote(Source(2, 44100)) + " " + zuntest::Quote(path)));
    ExerciseAll(testsupport::readFile(path), zun::DecoderMPC8Factory, 21);
}

// Indexes every variant (scanned and with a cached table) and reads each entry it opens.
TEST_F(CorruptInput, ZipIndex) {
    // The hooks are static and so shared by the whole process; the copy is written back at the
    // end.
    zun::FileIOHooks saved = zun::FileSystemInterface::m_IOFunc;
    zun::FileSystemStdio fs;
    std::string content = m_dir.file("content");
    ASSERT_EQ(testsupport::runCommand("mkdir -p " + zuntest::Quote(content + "/snd")), 0);
    for (const char* name : {"a.wav", "snd/b.ogg", "snd/c.txt"}) {
        testsupport::writeFile(content + "/" + name, std::string(300, name[0]));
    }
    std::string zip = m_dir.file("fixture.zip");
    // -0 stores the entries uncompressed and -D leaves out directory entries; the cd keeps the
    // stored names relative.
    ASSERT_TRUE(zuntest::Run("cd " + zuntest::Quote(content) + " && zip -q -0 -D " + zuntest::Quote(zip) +
                             " a.wav snd/b.ogg snd/c.txt"));
    // Taken before the block below appends a table to the same file.
    std::vector<uint8_t> scanned = testsupport::readFile(zip);
    {
        zun::CZipReader reader(fs, zip.c_str(), false, true);
        zun::ZipTableSerializer writer(fs, zip.c_str(), zun::ZUN_ZIP_APPEND);
        ASSERT_TRUE(reader.ExportHeader(writer));
    }
    std::vector<uint8_t> tabled = testsupport::readFile(zip);

    std::string path = m_dir.file("variant.zip");
    uint32_t seed = 31;
    for (const std::vector<uint8_t>* original : {&scanned, &tabled}) {
        for (const std::vector<uint8_t>& variant : Mutations(*original, seed++)) {
            testsupport::writeFile(path, variant);
            for (bool table : {false, true}) {
                zun::FileSystemStdio archives;
                // A refused archive is a clean failure. Each try has its own file system, so no
                // entry of an earlier variant can answer for this one.
                if (archives.AddArchive(path.c_str(), table, !table, true) != 0) continue;
                for (const char* name : {"a.wav", "snd/b.ogg", "b.ogg", "c.txt", "snd/c.txt"}) {
                    zun::FileInterface* file = archives.OpenFile(name, zun::ZUN_FILE_RB);
                    if (!file) continue;
                    char buffer[512];
                    file->Read(buffer, 1, sizeof buffer);
                    // The first read asked for 512 bytes of a 300-byte entry. From 10 bytes before
                    // the end, the next asks for 200, so both run past the end.
                    file->Seek(-10, zun::ZUN_SEEK_END);
                    file->Read(buffer, 2, 100);
                    archives.CloseFile(file);
                }
            }
        }
    }
    zun::FileSystemInterface::m_IOFunc = saved;
}

}  // namespace

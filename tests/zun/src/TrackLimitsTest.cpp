// What a file may claim and the mixer cannot play: every file decoder refuses a rate
// outside 1,000..384,000 Hz or a channel count other than 1 or 2 when it opens, with one
// line on the engine console, and an emitter's buffers stay bounded whatever its source
// says of itself.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/AllocationMeter.h"
#include "tests/zun/src/EngineFixture.h"
#include "tests/zun/src/NativeMusic.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DecoderMPC8.h"
#include "zun/src/DecoderMSWav.h"
#include "zun/src/DecoderNative.h"
#include "zun/src/DecoderRaw.h"
#include "zun/src/DecoderStbVorbis.h"
#include "zun/src/TrackLimits.h"

namespace {

using zuntest::ConsoleLines;
using zuntest::WavWriter;

// Data is 32 frames of 16-bit samples whatever the channel count: 3 channels give 192 bytes in
// 6-byte frames. The header stays consistent, which leaves the rate or the channel count as the
// reason for a refusal.
std::vector<uint8_t> Pcm(uint16_t channels, uint32_t rate) {
    std::vector<uint8_t> data(static_cast<size_t>(channels) * 64, 0x10);
    return WavWriter().Fmt(1, channels, rate, static_cast<uint16_t>(2 * channels), 16).Data(data).Bytes();
}

// One block of 256 bytes per channel. Its 4-byte header holds one sample and the other 252 bytes
// two each, so 252 x 2 + 1 = 505 samples, the 0x01F9 in the extension and the count in the fact
// chunk.
std::vector<uint8_t> Ima(uint16_t channels, uint32_t rate) {
    uint16_t align = static_cast<uint16_t>(256 * channels);
    return WavWriter().Fmt(17, channels, rate, align, 4, {2, 0, 0xF9, 0x01}).Fact(505).Data(std::vector<uint8_t>(align, 0x11)).Bytes();
}

// One block of 256 bytes per channel. A 7-byte header carries two samples and the other 249 bytes
// two each, so 249 x 2 + 2 = 500, or 0x01F4. The extension size of 32 covers two 2-byte fields and
// seven pairs of 4 bytes.
std::vector<uint8_t> Ms(uint16_t channels, uint32_t rate) {
    uint16_t align = static_cast<uint16_t>(256 * channels);
    // Extra size, samples per block, the standard seven coefficient pairs.
    std::vector<uint8_t> extension = {32, 0, 0xF4, 0x01, 7, 0};
    for (int16_t c : {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232}) {
        zuntest::Put16(extension, static_cast<uint16_t>(c));
    }
    return WavWriter().Fmt(2, channels, rate, align, 4, extension).Fact(500).Data(std::vector<uint8_t>(align, 0x11)).Bytes();
}

// A small tune with one state and one level. The rate is a signed int here, so 0x7FFFFFFF is the
// highest it can claim.
std::vector<uint8_t> Native(int channels, int rate) {
    zuntest::NativeMusic music(channels, rate);
    music.State("calm", {music.Level(100, 64)});
    return music.writer.Bytes();
}

}  // namespace

// Rows sit on both sides of each limit, 999 against 1000 Hz and 384000 against 384001 Hz, so a
// comparison that is off by one shows. Needs sox, oggenc and mpcenc on the machine.
TEST(TrackLimits, FileDecodersRefuseWhatTheMixerCannotPlayWhenTheyOpen) {
    testsupport::TempDir dir;
    // Vorbis allows any rate and channel count, and oggenc makes both kinds of file.
    auto vorbis = [&](const std::string& name, int channels, int rate) {
        std::string wav = dir.file(name + ".wav");
        std::string ogg = dir.file(name + ".ogg");
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // has to return the path.
        EXPECT_TRUE(zuntest::Run("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 " +
                                 zuntest::Quote(wav) + " synth 0.2 sine 300"));
        EXPECT_TRUE(zuntest::Run("oggenc -Q -o " + zuntest::Quote(ogg) + " " + zuntest::Quote(wav)));
        return ogg;
    };
    // mpcenc writes 44.1 kHz stereo only; the rate the decoder reports may be set.
    std::string mpcWav = dir.file("tone.wav");
    std::string mpc = dir.file("tone.mpc");
    ASSERT_TRUE(zuntest::MakeSignal(mpcWav, 2, 44100, 0.3));
    ASSERT_TRUE(zuntest::Run("mpcenc --silent --overwrite " + zuntest::Quote(mpcWav) + " " + zuntest::Quote(mpc)));
    // Both settings are used with the same 44.1 kHz file, so the different outcomes come from the
    // reported rate alone.
    zun::DecoderMPC8Params below;
    below.m_sampleRate = 999;
    zun::DecoderMPC8Params top;
    top.m_sampleRate = 384000;

    // Opening is deferred to a function so that it happens inside the console capture. The 0 that
    // marks a refusal is also the channel count a refused track must report.
    struct Case {
        const char* what;
        std::function<zuntest::Decoded()> open;
        int channels;  // 0: refused
    };
    // Captures the bytes by value, as the vector passed in is gone by the time the case runs.
    auto bytes = [](std::vector<uint8_t> file, zun::DecoderFactory factory) {
        return [file, factory] { return zuntest::DecodeBytes(file, factory); };
    };
    // The path is copied but params is kept as a bare pointer, so the settings it points to must
    // live until the loop has finished.
    auto path = [](std::string file, zun::DecoderFactory factory, void* params = nullptr) {
        return [file, factory, params] { return zuntest::DecodeFile(file, factory, params); };
    };
    // Building the table already runs the external tools for the vorbis rows, before any output is
    // captured.
    const Case cases[] = {
        {"wav pcm at the largest rate a header holds", bytes(Pcm(1, 0x7FFFFFFF), zun::DecoderMSWavFactory), 0},
        {"wav pcm at 4294967295 Hz", bytes(Pcm(1, 0xFFFFFFFF), zun::DecoderMSWavFactory), 0},
        {"wav pcm at 999 Hz", bytes(Pcm(1, 999), zun::DecoderMSWavFactory), 0},
        {"wav pcm at 384001 Hz", bytes(Pcm(2, 384001), zun::DecoderMSWavFactory), 0},
        {"wav pcm at 0 Hz", bytes(Pcm(1, 0), zun::DecoderMSWavFactory), 0},
        {"wav pcm of 3 channels", bytes(Pcm(3, 44100), zun::DecoderMSWavFactory), 0},
        {"wav pcm at 1000 Hz", bytes(Pcm(1, 1000), zun::DecoderMSWavFactory), 1},
        {"wav pcm at 384000 Hz", bytes(Pcm(2, 384000), zun::DecoderMSWavFactory), 2},
        {"ima adpcm of 3 channels", bytes(Ima(3, 22050), zun::DecoderMSWavFactory), 0},
        {"ima adpcm at 500000 Hz", bytes(Ima(1, 500000), zun::DecoderMSWavFactory), 0},
        {"ima adpcm stereo", bytes(Ima(2, 22050), zun::DecoderMSWavFactory), 2},
        {"ms adpcm at 500 Hz", bytes(Ms(1, 500), zun::DecoderMSWavFactory), 0},
        {"ms adpcm stereo", bytes(Ms(2, 22050), zun::DecoderMSWavFactory), 2},
        {"vorbis at 900 Hz", path(vorbis("low", 1, 900), zun::DecoderStbVorbisFactory), 0},
        {"vorbis of 3 channels", path(vorbis("three", 3, 8000), zun::DecoderStbVorbisFactory), 0},
        {"vorbis mono at 8000 Hz", path(vorbis("mono", 1, 8000), zun::DecoderStbVorbisFactory), 1},
        {"musepack reported at 999 Hz", path(mpc, zun::DecoderMPC8Factory, &below), 0},
        {"musepack reported at 384000 Hz", path(mpc, zun::DecoderMPC8Factory, &top), 2},
        {"native of 3 channels", bytes(Native(3, 8000), zun::DecoderNativeFactory), 0},
        {"native at 999 Hz", bytes(Native(1, 999), zun::DecoderNativeFactory), 0},
        {"native at 2147483647 Hz", bytes(Native(1, 0x7FFFFFFF), zun::DecoderNativeFactory), 0},
        {"native stereo at 384000 Hz", bytes(Native(2, 384000), zun::DecoderNativeFactory), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        zuntest::Decoded decoded = c.open();
        // Ends the capture before the checks, so that their failure messages reach the real
        // console and are not counted as decoder output.
        std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(decoded.track.m_channels, c.channels);
        if (c.channels == 0) {
            EXPECT_TRUE(decoded.samples.empty());
            EXPECT_EQ(ConsoleLines(console), 1u) << console;
            // The wording is checked as well as the line count, so a decoder that fails for
            // another reason and prints one line does not pass as a refusal.
            EXPECT_NE(console.find("refused a track"), std::string::npos) << console;
        } else {
            EXPECT_FALSE(decoded.samples.empty());
            EXPECT_EQ(ConsoleLines(console), 0u) << console;
        }
    }
}

// Adds nothing to the engine fixture; it only gives the test below its suite name.
class EmitterBuffers : public zuntest::EngineFixture {};

// A raw source's parameters are its caller's: whatever rate they claim, a voice is fed
// at most a quarter second of the highest rate at a time.
TEST_F(EmitterBuffers, AreBoundedWhateverTheSourceSays) {
    struct Case {
        const char* what;
        zun::TrackParams track;
        int expected;
    };
    // A quarter second is rate x channels x bytes per sample / 4. The last row gives 44100 x 2 x 2
    // / 4 = 44100 bytes and stays under the cap. The first would need about 1 GB, and its bytes
    // per second do not even fit a 32-bit int, so it must end at the cap.
    const Case cases[] = {
        {"mono at 2147483647 Hz", {1, 0x7FFFFFFF, 16, 1 << 20}, zun::kMaxEmitterBufferBytes},
        {"stereo of 32-bit samples at 384000 Hz", {2, 384000, 32, 1 << 20}, zun::kMaxEmitterBufferBytes},
        {"stereo at 44100 Hz: a quarter second", {2, 44100, 16, 1 << 20}, 44100},
    };
    std::string raw = dir.file("raw.pcm");
    // As many bytes as each row's track claims, and more than one buffer takes, so the end of the
    // data does not cut the first upload short.
    testsupport::writeFile(raw, std::vector<uint8_t>(1 << 20, 0x01));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zun::TrackParams track = c.track;
        zun::DataHandle source = engine->LoadDataSource(1, const_cast<char*>(raw.c_str()), 0, &track, 0);
        ASSERT_TRUE(engine->IsReady(source));
        zuntest::AllocationMeter::Figures figures;
        zun::EmitterHandle emitter;
        {
            // The meter lives only around CreateEmitter, so loading the source and playing it stay
            // out of the figures. The handle and the figures are declared outside to outlast it.
            zuntest::AllocationMeter meter;
            emitter = engine->CreateEmitter(source, 0, nullptr);
            figures = meter.Read();
        }
        ASSERT_TRUE(engine->IsAlive(emitter));
        // An exact match on the largest allocation, so it also fails if creating an emitter
        // allocates any bigger block.
        EXPECT_EQ(figures.largest, static_cast<size_t>(c.expected));
        engine->Play(emitter, false, 0.0f);
        Pass();
        // Read from the tapped voice, which counts the bytes it accepted since its last reset: one
        // pass must deliver one full buffer and no more.
        EXPECT_EQ(Voice(emitter)->UploadedBytes(), c.expected) << "one buffer on the first pass";
        // The emitter goes before the source it plays from, and one more pass runs before the next
        // row loads the same file again.
        engine->KillEmitter(emitter);
        engine->ReleaseDatasource(source);
        Pass();
    }
}

// The software mixer through its driver's FillBuffer, without threads: voices fed like an
// emitter feeds them, their gains, pitch, ramps and end-of-data fades, and the dropping of
// queued data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/zun/MixerTestDriver.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DriverAndroidSource.h"

namespace {

using zun::DriverCallbackSourceInterface;
using zuntest::MixerTestDriver;
using zuntest::VoiceFeeder;

constexpr int kRate = 44100;
constexpr int kQuarter = kRate / 4;
constexpr int kBlock = 1000;
// (int)(44100 * 0.003): frames of a gain ramp.
constexpr int kRamp = 132;

// A sox-made signal of channels at 44100 Hz, as 16-bit samples.
std::vector<int16_t> SoxSignal(testsupport::TempDir& dir, int channels, double seconds) {
    std::string path = dir.file("signal" + std::to_string(channels) + ".wav");
    if (!zuntest::MakeSignal(path, channels, kRate, seconds)) return {};
    return zuntest::SoxDecode(path);
}

std::vector<int16_t> Constant(int channels, int frames, int16_t value) {
    return std::vector<int16_t>(static_cast<size_t>(channels) * frames, value);
}

// Mixes blocks while the feeder keeps the voice full (every block has all its data).
std::vector<int16_t> MixWhileFed(MixerTestDriver& driver, DriverCallbackSourceInterface* voice, VoiceFeeder& feeder) {
    std::vector<int16_t> out;
    feeder.Feed(voice);
    while (!feeder.Done()) {
        std::vector<int16_t> block = driver.Mix(kBlock);
        out.insert(out.end(), block.begin(), block.end());
        feeder.Feed(voice);
    }
    return out;
}

// Mixes blocks until the voice has played everything it was given.
std::vector<int16_t> MixToEnd(MixerTestDriver& driver, DriverCallbackSourceInterface* voice,
                              VoiceFeeder* feeder = nullptr) {
    std::vector<int16_t> out;
    for (int guard = 0; guard < 10000; ++guard) {
        if (feeder) feeder->Feed(voice);
        if (voice->GetState() != DriverCallbackSourceInterface::STATE_PLAYING) break;
        std::vector<int16_t> block = driver.Mix(kBlock);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

long CountOf(const std::vector<int16_t>& samples, int16_t value) {
    return std::count(samples.begin(), samples.end(), value);
}

// What a voice played before its final fade: the stereo output without its trailing
// silence and the last ramp of frames.
std::vector<int16_t> BeforeTheFade(std::vector<int16_t> out) {
    while (!out.empty() && out.back() == 0) out.pop_back();
    out.resize(out.size() > kRamp * 2 ? out.size() - kRamp * 2 : 0);
    return out;
}

TEST(Mixer, DirectFillAddsStereoUnchangedAndMonoAtTheEqualPowerCentre) {
    testsupport::TempDir dir;
    for (int channels : {2, 1}) {
        SCOPED_TRACE(channels);
        std::vector<int16_t> input = SoxSignal(dir, channels, 1.0);
        ASSERT_FALSE(input.empty()) << "sox";
        MixerTestDriver driver;
        DriverCallbackSourceInterface* voice = driver.CreateVoice(channels, kRate);
        ASSERT_NE(voice, nullptr);
        VoiceFeeder feeder(input, channels, kQuarter);
        voice->Play();
        std::vector<int16_t> out = MixToEnd(driver, voice, &feeder);

        int frames = static_cast<int>(input.size()) / channels;
        // The block where the data ends fades out; every block before it is exact.
        int exact = frames / kBlock * kBlock;
        ASSERT_GE(out.size(), static_cast<size_t>(exact) * 2);
        int mismatches = 0;
        for (int i = 0; i < exact; ++i) {
            int left = channels == 2 ? input[2 * i] : (input[i] * 11585) >> 14;
            int right = channels == 2 ? input[2 * i + 1] : (input[i] * 11585) >> 14;
            if (out[2 * i] != left || out[2 * i + 1] != right) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(voice->GetState(), DriverCallbackSourceInterface::STATE_STOPPED);
        EXPECT_EQ(voice->GetByteOffset(), frames * channels * 2);
        driver.DestroyVoice(voice);
    }
}

TEST(Mixer, FullScaleVoicesSaturateInsteadOfWrapping) {
    for (int16_t value : {int16_t(30000), int16_t(-30000)}) {
        MixerTestDriver driver;
        std::vector<int16_t> pcm = Constant(2, kBlock, value);
        DriverCallbackSourceInterface* a = driver.CreateVoice(2, kRate);
        DriverCallbackSourceInterface* b = driver.CreateVoice(2, kRate);
        a->UploadData(pcm.data(), kBlock * 4);
        b->UploadData(pcm.data(), kBlock * 4);
        a->Play();
        b->Play();
        std::vector<int16_t> out = driver.Mix(kBlock / 2);
        int16_t expected = value > 0 ? 32767 : -32768;
        EXPECT_EQ(CountOf(out, expected), static_cast<long>(out.size())) << value;
        driver.DestroyVoice(a);
        driver.DestroyVoice(b);
    }
}

TEST(Mixer, VoiceRunningOutMidBlockFadesOverTheRampAndReportsStopped) {
    MixerTestDriver driver;
    std::vector<int16_t> pcm = Constant(2, kBlock, 16384);
    DriverCallbackSourceInterface* voice = driver.CreateVoice(2, kRate);
    voice->UploadData(pcm.data(), kBlock * 4);
    voice->Play();
    std::vector<int16_t> out = driver.Mix(2 * kBlock);

    int fadeStart = kBlock - kRamp;
    for (int i = 0; i < fadeStart; ++i) ASSERT_EQ(out[2 * i], 16384) << i;
    // A straight line from the full gain down to near 0 over the last ramp of data.
    int step = 16384 / kRamp;
    for (int i = fadeStart; i < kBlock; ++i) {
        ASSERT_EQ(out[2 * i], 16384 - (i - fadeStart + 1) * step) << i;
        ASSERT_EQ(out[2 * i + 1], out[2 * i]);
    }
    EXPECT_LT(out[2 * (kBlock - 1)], 16384 / 100);
    for (int i = kBlock; i < 2 * kBlock; ++i) ASSERT_EQ(out[2 * i], 0) << i;
    EXPECT_EQ(voice->GetState(), DriverCallbackSourceInterface::STATE_STOPPED);
    driver.DestroyVoice(voice);
}

// The reference: linear interpolation at every output frame's Q14 position over the
// whole signal.
int16_t Interpolated(const std::vector<int16_t>& input, int channels, int channel, long long position) {
    long long k = position >> 14;
    int f = static_cast<int>(position & 0x3FFF);
    int a = input[static_cast<size_t>(k * channels + channel)];
    int b = input[static_cast<size_t>((k + 1) * channels + channel)];
    return static_cast<int16_t>(a + (((b - a) * f) >> 14));
}

TEST(Mixer, PitchedVoicesMatchAReferenceInterpolatorAcrossBlocksAndBuffers) {
    testsupport::TempDir dir;
    std::vector<int16_t> input = SoxSignal(dir, 2, 2.0);
    ASSERT_FALSE(input.empty()) << "sox";
    for (float pitch : {2.0f, 0.7f, 1.37f}) {
        SCOPED_TRACE(pitch);
        MixerTestDriver driver;
        DriverCallbackSourceInterface* voice = driver.CreateVoice(2, kRate);
        voice->SetPitch(pitch);
        voice->Play();
        VoiceFeeder feeder(input, 2, kQuarter);
        std::vector<int16_t> out = MixWhileFed(driver, voice, feeder);
        ASSERT_FALSE(out.empty());

        long long step = static_cast<long long>(pitch * 16384);
        int frames = static_cast<int>(out.size() / 2);
        int mismatches = 0;
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < 2; ++c) {
                if (out[2 * i + c] != Interpolated(input, 2, c, i * step)) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
        // The byte offset is where the play position stands, in whole frames.
        EXPECT_EQ(voice->GetByteOffset(), static_cast<int>((frames * step) >> 14) * 4);
        driver.DestroyVoice(voice);
    }
}

TEST(Mixer, PauseThenPlayRampsTheGainUpFromZero) {
    MixerTestDriver driver;
    std::vector<int16_t> pcm = Constant(2, 3 * kBlock, 16384);
    DriverCallbackSourceInterface* voice = driver.CreateVoice(2, kRate);
    voice->UploadData(pcm.data(), static_cast<int>(pcm.size() * 2));
    voice->Play();
    EXPECT_EQ(CountOf(driver.Mix(500), 16384), 1000);
    voice->Pause();
    EXPECT_EQ(voice->GetState(), DriverCallbackSourceInterface::STATE_PAUSED);
    EXPECT_EQ(CountOf(driver.Mix(500), 0), 1000);

    voice->Play();
    std::vector<int16_t> first = driver.Mix(500);
    EXPECT_LT(first[0], 16384 / 100);
    for (int i = 1; i < kRamp; ++i) ASSERT_GT(first[2 * i], first[2 * (i - 1)]) << i;
    // About 3 ms to (almost) the full gain, which the next block reaches exactly.
    EXPECT_GE(first[2 * kRamp], 16384 * 99 / 100);
    std::vector<int16_t> second = driver.Mix(500);
    EXPECT_EQ(second[2 * 499], 16384);
    EXPECT_EQ(second[2 * 499 + 1], 16384);
    driver.DestroyVoice(voice);
}

TEST(Mixer, FreeDisposableDataDropsTheNewestUnplayedBytes) {
    // Three quarter-second slots of 1000, 2000 and 3000; 882 frames of the first played.
    // The next three mixes (3 x 884 frames) stay: the first slot keeps 14136 bytes.
    struct Case {
        int dropBytes;
        int buffersFreed;
        int bytesFreed;
        long framesOf1000;
        long framesOf2000;
    };
    const int slotBytes = kQuarter * 4;
    const Case cases[] = {
        {0, 0, 0, kQuarter - 882, kQuarter},
        {50000, 1, 50000, kQuarter - 882, (slotBytes - (50000 - slotBytes)) / 4},
        {200000, 2, 2 * slotBytes + slotBytes - 14136, 14136 / 4 - 882, 0},
    };
    std::vector<int16_t> slots[] = {Constant(2, kQuarter, 1000), Constant(2, kQuarter, 2000), Constant(2, kQuarter, 3000)};
    std::vector<int16_t> after = Constant(2, kQuarter, 4000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropBytes);
        MixerTestDriver driver;
        DriverCallbackSourceInterface* voice = driver.CreateVoice(2, kRate);
        for (auto& slot : slots) voice->UploadData(slot.data(), slotBytes);
        voice->Play();
        driver.Mix(882);

        int buffers = -1, bytes = -1;
        voice->FreeDisposableData(c.dropBytes, buffers, bytes);
        EXPECT_EQ(buffers, c.buffersFreed);
        EXPECT_EQ(bytes, c.bytesFreed);
        // What an emitter decodes again goes right behind what stays.
        ASSERT_EQ(voice->NeedData(), c.buffersFreed > 0);
        if (voice->NeedData()) voice->UploadData(after.data(), slotBytes);

        std::vector<int16_t> out = BeforeTheFade(MixToEnd(driver, voice));
        EXPECT_EQ(CountOf(out, 1000) / 2, c.framesOf1000);
        EXPECT_EQ(CountOf(out, 2000) / 2, c.framesOf2000);
        // Without a freed slot nothing new fits and the old data plays to its end.
        EXPECT_EQ(CountOf(out, 3000) / 2, c.buffersFreed == 0 ? kQuarter - kRamp : 0);
        EXPECT_EQ(CountOf(out, 4000) / 2, c.buffersFreed == 0 ? 0 : kQuarter - kRamp);
        EXPECT_EQ(static_cast<long>(out.size()) / 2,
                  c.framesOf1000 + c.framesOf2000 + kQuarter - kRamp);
        driver.DestroyVoice(voice);
    }
}

TEST(Mixer, FreeDisposableDataKeepsWhatTheNextMixesPlay) {
    MixerTestDriver driver;
    std::vector<int16_t> pcm = Constant(2, 2000, 500);
    DriverCallbackSourceInterface* voice = driver.CreateVoice(2, kRate);
    voice->UploadData(pcm.data(), 2000 * 4);
    voice->Play();
    int buffers = -1, bytes = -1;
    voice->FreeDisposableData(1 << 20, buffers, bytes);
    EXPECT_EQ(buffers, 0);
    EXPECT_EQ(bytes, 0);
    std::vector<int16_t> out = MixToEnd(driver, voice);
    EXPECT_GE(CountOf(out, 500) / 2, 2000 - kRamp);
    driver.DestroyVoice(voice);
}

TEST(Mixer, QueueStateAndControlEdges) {
    MixerTestDriver driver;
    DriverCallbackSourceInterface* voice = driver.CreateVoice(2, kRate);
    std::vector<int16_t> pcm = Constant(2, 100, 1);
    EXPECT_EQ(voice->GetBufferCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(voice->NeedData());
        voice->UploadData(pcm.data(), 400);
    }
    EXPECT_FALSE(voice->NeedData());
    std::vector<int16_t> fourth = Constant(2, 100, 7);
    voice->UploadData(fourth.data(), 400);  // ignored: every slot is busy
    voice->Play();
    std::vector<int16_t> out = driver.Mix(400);
    EXPECT_EQ(CountOf(out, 7), 0);
    EXPECT_EQ(voice->GetState(), DriverCallbackSourceInterface::STATE_STOPPED);

    voice->SetPitch(0.0f);
    EXPECT_FLOAT_EQ(voice->GetPitch(), 1.0f / 16384);
    voice->SetPitch(100.0f);
    EXPECT_LT(voice->GetPitch(), 100.0f);
    voice->SetGain(2.0f);
    EXPECT_FLOAT_EQ(voice->GetGain(), 1.0f);
    voice->SetGain(-1.0f);
    EXPECT_FLOAT_EQ(voice->GetGain(), 0.0f);
    voice->Reset();
    EXPECT_EQ(voice->GetState(), DriverCallbackSourceInterface::STATE_IDLE);
    EXPECT_TRUE(voice->NeedData());
    driver.DestroyVoice(voice);

    // No queue slots, or no source id: the voice is unusable and ignores play and data.
    DriverCallbackSourceInterface* empty = driver.CreateVoice(2, kRate, 0);
    EXPECT_EQ(empty->GetState(), DriverCallbackSourceInterface::STATE_UNUSABLE);
    EXPECT_FALSE(empty->NeedData());
    empty->Play();
    EXPECT_EQ(empty->GetState(), DriverCallbackSourceInterface::STATE_UNUSABLE);
    driver.DestroyVoice(empty);
    zun::TrackParams track{1, kRate, 16, 0};
    zun::DriverAndroidSource unnumbered(track, nullptr, 0);
    EXPECT_EQ(unnumbered.GetState(), DriverCallbackSourceInterface::STATE_UNUSABLE);
}

TEST(Mixer, VoicesTooShortOrTooSlowForARampStillMix) {
    MixerTestDriver driver;
    // 300 Hz has no frame in 3 ms: gains jump instead of ramping.
    std::vector<int16_t> slow = Constant(1, 300, 8000);
    DriverCallbackSourceInterface* a = driver.CreateVoice(1, 300);
    a->UploadData(slow.data(), 600);
    a->Play();
    driver.Mix(100);
    a->Pause();
    a->Play();
    std::vector<int16_t> out = driver.Mix(100);
    EXPECT_EQ(out[0], (8000 * 11585) >> 14);
    driver.DestroyVoice(a);

    // 50 frames left after a pause: the end fade starts at once, before any ramp.
    std::vector<int16_t> shortPcm = Constant(2, 60, 8000);
    DriverCallbackSourceInterface* b = driver.CreateVoice(2, kRate);
    b->UploadData(shortPcm.data(), 240);
    b->Play();
    driver.Mix(10);
    b->Pause();
    b->Play();
    out = driver.Mix(100);
    EXPECT_EQ(out[0], 0) << "fading from the paused gain of 0";
    EXPECT_EQ(b->GetState(), DriverCallbackSourceInterface::STATE_STOPPED);
    driver.DestroyVoice(b);
}

TEST(Mixer, PitchChangeWhilePlayingGlidesToTheTarget) {
    MixerTestDriver driver;
    std::vector<int16_t> pcm = Constant(2, kRate, 100);
    DriverCallbackSourceInterface* voice = driver.CreateVoice(2, kRate);
    voice->UploadData(pcm.data(), static_cast<int>(pcm.size() * 2));
    voice->Play();
    driver.Mix(kBlock);
    int before = voice->GetByteOffset();
    voice->SetPitch(1.5f);
    // The callback period (20 ms) is below the engine's (about 33 ms): the glide takes
    // a couple of mixes, each consuming more than the one before, then settles.
    std::vector<int> consumed;
    for (int i = 0; i < 6; ++i) {
        driver.Mix(kBlock);
        int now = voice->GetByteOffset();
        consumed.push_back((now - before) / 4);
        before = now;
    }
    EXPECT_GT(consumed[0], kBlock);
    EXPECT_LT(consumed[0], kBlock * 3 / 2);
    EXPECT_NEAR(consumed[5], kBlock * 3 / 2, 1);
    EXPECT_NEAR(consumed[4], kBlock * 3 / 2, 1);
    driver.DestroyVoice(voice);
}

}  // namespace

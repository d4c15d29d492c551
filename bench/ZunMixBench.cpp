// The software mixer's speed: 32 stereo 44.1 kHz voices mixed through the bus graph into
// one 20 ms period (882 frames) per iteration, at pitch 1 (direct fill) and at pitch 0.9
// (interpolating fill), next to a plain copy-and-add loop over the same buffers. Prints
// voices mixed per millisecond of CPU and the ratio of our time to the loop's.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/support/Ratio.h"
#include "tests/support/zun/MixerTestDriver.h"

namespace {

constexpr int kVoices = 32;
constexpr int kPeriod = 882;
constexpr int kRate = 44100;
constexpr int kChunkFrames = kRate / 4;
constexpr int kChunks = 8;

// CPU time of the calling thread, in milliseconds.
double CpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// One period of one voice is one voice mixed.
void CountVoices(benchmark::State& state, double cpuMs) {
    if (cpuMs > 0) state.counters["voices_per_cpu_ms"] = kVoices * static_cast<double>(state.iterations()) / cpuMs;
}

// Two seconds of stereo noise, quiet enough that 32 voices do not saturate.
const std::vector<int16_t>& Signal() {
    static std::vector<int16_t> signal = [] {
        std::vector<int16_t> samples(static_cast<size_t>(kChunkFrames) * kChunks * 2);
        std::mt19937 random(1);
        std::uniform_int_distribution<int> value(-900, 900);
        for (int16_t& s : samples) s = static_cast<int16_t>(value(random));
        return samples;
    }();
    return signal;
}

// Voices fed with the signal's quarter-second chunks in a loop, as emitters feed them.
class LoopedVoices {
public:
    LoopedVoices(zuntest::MixerTestDriver& driver, float pitch) : m_driver(driver) {
        for (int v = 0; v < kVoices; ++v) {
            zun::DriverCallbackSourceInterface* voice = driver.CreateVoice(2, kRate);
            voice->SetPitch(pitch);
            m_voices.push_back(voice);
            m_next.push_back(v % kChunks);
            Feed(v);
            voice->Play();
        }
    }
    ~LoopedVoices() {
        for (auto* voice : m_voices) m_driver.DestroyVoice(voice);
    }
    void FeedAll() {
        for (int v = 0; v < kVoices; ++v) Feed(v);
    }

private:
    void Feed(int v) {
        while (m_voices[v]->NeedData()) {
            const int16_t* chunk = Signal().data() + static_cast<size_t>(m_next[v]) * kChunkFrames * 2;
            m_voices[v]->UploadData(const_cast<int16_t*>(chunk), kChunkFrames * 4);
            m_next[v] = (m_next[v] + 1) % kChunks;
        }
    }
    zuntest::MixerTestDriver& m_driver;
    std::vector<zun::DriverCallbackSourceInterface*> m_voices;
    std::vector<int> m_next;
};

void MixVoices(benchmark::State& state, float pitch) {
    zuntest::MixerTestDriver driver(kRate, static_cast<float>(kPeriod) / kRate);
    {
        LoopedVoices voices(driver, pitch);
        std::vector<int16_t> out(kPeriod * 2);
        double start = CpuMs();
        for (auto _ : state) {
            driver.FillBuffer(out.data(), kPeriod);
            voices.FeedAll();
            benchmark::DoNotOptimize(out.data());
        }
        CountVoices(state, CpuMs() - start);
    }
}

void BM_MixPitch1(benchmark::State& state) { MixVoices(state, 1.0f); }
void BM_MixResampled(benchmark::State& state) { MixVoices(state, 0.9f); }

// The same voices' samples added into a 32-bit buffer and clamped to 16 bits.
void BM_CopyAdd(benchmark::State& state) {
    const std::vector<int16_t>& signal = Signal();
    const size_t frames = signal.size() / 2;
    std::vector<size_t> position(kVoices);
    for (int v = 0; v < kVoices; ++v) position[v] = static_cast<size_t>(v % kChunks) * kChunkFrames;
    std::vector<int> mix(kPeriod * 2);
    std::vector<int16_t> out(kPeriod * 2);
    double start = CpuMs();
    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 0);
        for (int v = 0; v < kVoices; ++v) {
            if (position[v] + kPeriod > frames) position[v] = 0;
            const int16_t* source = signal.data() + position[v] * 2;
            for (int i = 0; i < kPeriod * 2; ++i) mix[i] += source[i];
            position[v] += kPeriod;
        }
        for (int i = 0; i < kPeriod * 2; ++i)
            out[i] = static_cast<int16_t>(mix[i] > 32767 ? 32767 : mix[i] < -32768 ? -32768 : mix[i]);
        benchmark::DoNotOptimize(out.data());
    }
    CountVoices(state, CpuMs() - start);
}

BENCHMARK(BM_MixPitch1);
BENCHMARK(BM_MixResampled);
BENCHMARK(BM_CopyAdd);

}  // namespace

GC_BENCHMARK_MAIN({{"BM_MixPitch1", "BM_CopyAdd"}, {"BM_MixResampled", "BM_CopyAdd"}})

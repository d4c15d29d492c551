// Decode speed of the audio engine's codecs on a 60-second stereo file, each next to the
// reference tool decoding the same file in the same run: sox for PCM and ADPCM WAV (to
// raw), oggdec for Ogg Vorbis, mpcdec for Musepack. Prints times real time and the ratio
// of our speed to the reference's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderMPC8.h"
#include "zun/src/DecoderMSWav.h"
#include "zun/src/DecoderStbVorbis.h"
#include "zun/src/StreamCFile.h"
#include "zun/src/StreamCursorInterface.h"

namespace {

constexpr double kSeconds = 60.0;

struct Codec {
    const char* name;
    const char* file;
    zun::DecoderFactory factory;
    // The reference decoder's command line; %s is the file.
    const char* reference;
};

const Codec kCodecs[] = {
    {"pcm16", "pcm16.wav", zun::DecoderMSWavFactory, "sox %s -t raw -e signed-integer -b 16 /dev/null"},
    {"ima_adpcm", "ima.wav", zun::DecoderMSWavFactory, "sox %s -t raw -e signed-integer -b 16 /dev/null"},
    {"ms_adpcm", "ms.wav", zun::DecoderMSWavFactory, "sox %s -t raw -e signed-integer -b 16 /dev/null"},
    {"vorbis", "music.ogg", zun::DecoderStbVorbisFactory, "oggdec -Q -o /dev/null %s"},
    {"musepack", "music.mpc", zun::DecoderMPC8Factory, "mpcdec %s /dev/null"},
};

std::string g_dir;

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string PathOf(const Codec& codec) { return g_dir + "/" + codec.file; }

// Music-like material: two sweeping tones over pink noise, a different mix per channel.
bool MakeFiles() {
    g_dir = std::string(GC_BINARY_DIR) + "/bench/zun_decode_data";
    std::string src = g_dir + "/source.wav";
    std::string mono = g_dir + "/mono.wav";
    if (!Run("mkdir -p '" + g_dir + "'")) return false;
    bool made = Run("sox -n -r 44100 -c 1 -b 16 '" + mono +
                    "' synth 60 sine 110-880 synth 60 sine mix 1500-300 synth 60 pinknoise mix vol 0.35") &&
                Run("sox '" + mono + "' '" + src + "' remix 1 1v0.8") &&
                Run("sox '" + src + "' -e signed-integer -b 16 '" + g_dir + "/pcm16.wav'") &&
                Run("sox '" + src + "' -e ima-adpcm '" + g_dir + "/ima.wav'") &&
                Run("sox '" + src + "' -e ms-adpcm '" + g_dir + "/ms.wav'") &&
                Run("oggenc -Q -q 5 -o '" + g_dir + "/music.ogg' '" + src + "'") &&
                Run("mpcenc --silent --overwrite --standard '" + src + "' '" + g_dir + "/music.mpc'");
    return made;
}

// Decodes the whole file through the engine's file system, as an emitter would: a
// quarter of a second per call.
int64_t DecodeWhole(const Codec& codec) {
    std::string path = PathOf(codec);
    zun::StreamCFile stream(path.c_str());
    zun::StreamCursorInterface* streamCursor = stream.CreateNewCursor();
    zun::DecoderInterface* decoder = codec.factory(nullptr);
    zun::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
    const zun::TrackParams& track = cursor->GetTrackParams();
    int bytes = track.m_sampleRate * track.m_channels * 2 / 4;
    std::vector<unsigned char> buffer(static_cast<size_t>(bytes > 0 ? bytes : 4));
    int64_t total = 0;
    while (bytes > 0 && cursor->HasData()) {
        int got = cursor->Decode(buffer.data(), bytes);
        if (got <= 0) break;
        total += got;
        benchmark::DoNotOptimize(buffer.data());
    }
    decoder->DestroyCursor(cursor);
    delete decoder;
    stream.DestroyCursor(streamCursor);
    return total;
}

void BM_Ours(benchmark::State& state, const Codec* codec) {
    int64_t bytes = 0;
    for (auto _ : state) bytes = DecodeWhole(*codec);
    if (bytes < static_cast<int64_t>(kSeconds * 44100 * 4 * 0.99)) state.SkipWithError("short decode");
    state.counters["x_realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Reference(benchmark::State& state, const Codec* codec) {
    char command[1024];
    std::snprintf(command, sizeof command, codec->reference, ("'" + PathOf(*codec) + "'").c_str());
    for (auto _ : state) {
        if (!Run(command)) state.SkipWithError("reference decoder failed");
    }
    state.counters["x_realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps each run's real time per iteration, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        // Times are in the benchmarks' unit, milliseconds.
        std::printf("\n%-10s %14s %14s %18s\n", "codec", "ours x rt", "reference x rt", "ours / reference");
        for (const Codec& codec : kCodecs) {
            auto ours = m_times.find(std::string("ours/") + codec.name + "/real_time");
            auto ref = m_times.find(std::string("reference/") + codec.name + "/real_time");
            if (ours == m_times.end() || ref == m_times.end() || ours->second <= 0 || ref->second <= 0) continue;
            std::printf("%-10s %14.1f %14.1f %18.2f\n", codec.name, kSeconds * 1000.0 / ours->second,
                        kSeconds * 1000.0 / ref->second, ref->second / ours->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!MakeFiles()) {
        std::fprintf(stderr, "could not make the test files (sox, oggenc, mpcenc)\n");
        return 1;
    }
    for (const Codec& codec : kCodecs) {
        benchmark::RegisterBenchmark((std::string("ours/") + codec.name).c_str(), BM_Ours, &codec)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("reference/") + codec.name).c_str(), BM_Reference, &codec)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

#pragma once
// Helpers of the audio engine tests: peers (sox, oggenc, mpcenc, zip) making fixtures,
// whole-file decoding through the engine, writers for WAV layouts sox never makes and for
// interactive-music containers, and tone measurement.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zun/src/DecoderInterface.h"
#include "zun/src/DriverInterface.h"
#include "zun/src/TrackParams.h"

namespace zun {
class DecoderCursorInterface;
class StreamCursorInterface;
class StreamMemoryBuffer;
}  // namespace zun

namespace zuntest {

// Runs a peer command line (output silenced); true when it exits with 0.
bool Run(const std::string& command);
// Quotes a path for the shell.
std::string Quote(const std::string& path);
// The engine console's warning lines ("[ZUN W...") in captured output.
size_t ConsoleLines(const std::string& output);

// A sweeping tone over noise, 16-bit, written by sox; the second channel of a stereo
// signal is a quieter copy of the first. True when sox made it.
bool MakeSignal(const std::string& path, int channels, int rate, double seconds);

// Little-endian integers appended to a byte vector.
void Put16(std::vector<uint8_t>& out, uint16_t value);
void Put32(std::vector<uint8_t>& out, uint32_t value);

// Little-endian signed 16-bit samples of a file (a header of skipBytes is skipped).
std::vector<int16_t> ReadS16(const std::string& path, size_t skipBytes = 0);
// What sox decodes a file to, as 16-bit signed samples.
std::vector<int16_t> SoxDecode(const std::string& path);

struct Decoded {
    zun::TrackParams track;
    std::vector<int16_t> samples;
    bool opened = false;
};

// Decodes a whole file through the engine file system (standard I/O), a file stream and
// a cursor of the given decoder, asking for requestBytes per call, until the cursor has
// no more data (or maxCalls calls were made).
Decoded DecodeFile(const std::string& path, zun::DecoderFactory factory, void* params = nullptr,
                   int requestBytes = 4096, int maxCalls = 1 << 20);
// The same over a memory stream holding the bytes.
Decoded DecodeBytes(const std::vector<uint8_t>& bytes, zun::DecoderFactory factory, void* params = nullptr,
                    int requestBytes = 4096, int maxCalls = 1 << 20);

// The amplitude (in sample units) of one frequency in one channel of interleaved samples,
// by the Goertzel recurrence over the whole run.
double Goertzel(const std::vector<int16_t>& samples, int channels, int channel, double rate, double frequency);
// The same over frames [first, first + count) under a Hann window, which keeps what lies
// outside the run from leaking in: for where a tone begins or ends.
double WindowedGoertzel(const std::vector<int16_t>& samples, int channels, int channel, double rate, double frequency,
                        size_t first, size_t count);

// Interleaved samples without their leading and trailing silent frames.
std::vector<int16_t> TrimSilence(const std::vector<int16_t>& samples, int channels);

// Pearson correlation of two equally long sample runs.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b);

// Builds WAV files chunk by chunk; odd chunks get their pad byte.
class WavWriter {
public:
    // Starts with the RIFF header (form type "WAVE") unless noRiff is set.
    explicit WavWriter(bool noRiff = false);

    WavWriter& Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                   const std::vector<uint8_t>& extension = {});
    WavWriter& Fact(uint32_t samples);
    WavWriter& Data(const std::vector<uint8_t>& bytes);
    WavWriter& Chunk(const char tag[4], const std::vector<uint8_t>& bytes);

    // The finished file (the RIFF size filled in).
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint8_t> m_bytes;
    bool m_riff;
};

// The track of 16-bit PCM of channels at rate.
zun::TrackParams PcmTrack(int channels, int rate);

// Polls every millisecond, up to a generous real-time limit, until done() holds.
template <class Done>
bool WaitUntil(Done done) {
    for (int i = 0; i < 20000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Plays interleaved stereo 44100 Hz samples through one voice of a running driver, as one
// upload, until the voice has played them all; false when no voice could be had or it
// did not finish.
bool PlayToEnd(zun::DriverInterface& driver, const std::vector<int16_t>& stereo);

// Starts the engine as the game does (the façade's Initialize makes the output driver),
// plays a WAV file once as one emitter of gain and pitch 1 until it is done, and destroys
// the engine again; false when something along the way failed.
bool PlayThroughEngine(const std::string& wav);

// One value of `sox <file> -n stat` over the first channel ("RMS     amplitude", "Rough
// frequency", ...), or NaN.
double SoxStat(const std::string& path, const std::string& name);

// What a captured tone is: its amplitude at a frequency by the Goertzel recurrence over
// the first channel (in sample units) and sox's view of the same samples, stored as a
// WAV at rate.
struct ToneReading {
    double amplitude = 0;
    double soxRms = 0;
    double soxFrequency = 0;
};
ToneReading ReadTone(const std::vector<int16_t>& stereo, int rate, double frequency, const std::string& scratchWav);

// A WAV an output stand-in captured, against the 16-bit stereo WAV that was played: the
// captured header's format, how many samples differ (leading and trailing silence of both
// left out, and the voice's fade-out over the last rampFrames frames of the source), and
// the captured tone read at frequency.
struct CaptureComparison {
    int rate = 0;
    int channels = 0;
    size_t compared = 0;
    size_t mismatches = 0;
    ToneReading tone;
};
CaptureComparison CompareCapture(const std::string& capture, const std::string& played, int rampFrames, double frequency,
                                 const std::string& scratchWav);

// Checks (as test expectations) a capture of a stereo 44100 Hz WAV holding a 1 kHz tone
// at half of full scale that one voice of pitch 1 played: 44100 Hz stereo, the samples as
// they were made up to the voice's final fade, 1 kHz at half scale by the Goertzel
// recurrence, and sox agreeing on level and pitch. The reading is recorded as the test's
// properties "frequency", "amplitude" and "rms".
void ExpectKilohertzToneCaptured(const std::string& capture, const std::string& played, const std::string& scratchWav);

// Interleaved 16-bit samples as little-endian bytes.
std::vector<uint8_t> ToBytes(const std::vector<int16_t>& samples);

// count samples from from.
std::vector<int16_t> Slice(const std::vector<int16_t>& samples, size_t from, size_t count);

// The chunks of a RIFF file, by tag (the last of each tag wins).
struct WavChunks {
    std::vector<uint8_t> fmt, fact, data;
};
WavChunks SplitWavChunks(const std::vector<uint8_t>& file);

// A cursor of the given decoder over bytes held in memory, with everything it needs kept
// alive.
class MemoryCursor {
public:
    MemoryCursor(std::vector<uint8_t> bytes, zun::DecoderFactory factory, void* params = nullptr);
    ~MemoryCursor();
    MemoryCursor(const MemoryCursor&) = delete;
    MemoryCursor& operator=(const MemoryCursor&) = delete;

    zun::DecoderCursorInterface* operator->() { return m_cursor; }
    zun::DecoderCursorInterface* Cursor() { return m_cursor; }
    // Another cursor of the same decoder, on a stream cursor of its own.
    zun::DecoderCursorInterface* NewCursor();

    // Decodes frames frames (16-bit) in one call.
    std::vector<int16_t> Take(int frames);

private:
    std::vector<uint8_t> m_bytes;
    std::unique_ptr<zun::StreamMemoryBuffer> m_stream;
    std::unique_ptr<zun::DecoderInterface> m_decoder;
    std::vector<std::pair<zun::DecoderCursorInterface*, zun::StreamCursorInterface*>> m_cursors;
    zun::DecoderCursorInterface* m_cursor = nullptr;
};

// Decodes frames frames (16-bit) in one call of a cursor.
std::vector<int16_t> Take(zun::DecoderCursorInterface* cursor, int frames);

// A sine (or cosine) of the given frequency and amplitude (1.0 = full scale), the same on
// every channel.
std::vector<int16_t> Tone(double frequency, int frames, int channels, int rate, double amplitude = 0.5,
                          bool cosine = false);


// Builds interactive-music containers ("ZunN" files): the audio format, segments with their
// cues and data, states, transition rules and the table, playlists with their groups and
// elements, and the Microsoft ADPCM extension. Chunks() gives the chunks in the usual order
// and Assemble() puts any list of chunks behind a header, for layouts the writer never makes.
class NativeWriter {
public:
    struct Rule {
        int32_t type = 0;
        int32_t syncMode = 0;
        int32_t entryFlag = 0;
        int32_t endMode = 0;
        float fadeInLength = 0;
        float fadeInEnd = 0;
        float fadeOutLength = 0;
        float fadeOutDelay = 0;
    };

    NativeWriter& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits = 16);
    // Pairs flattened: coef1, coef2, coef1, ...
    NativeWriter& Extension(uint16_t samplesPerBlock, const std::vector<int16_t>& pairs);
    // The index of each thing added.
    int Segment(const std::vector<uint8_t>& data, int32_t samples, const std::vector<int32_t>& cues = {});
    int Playlist(int32_t mode = 0, int32_t loops = 1);
    int Group(int playlist, int32_t selectMode = 0, int32_t loops = 1, int32_t plays = -1, int32_t noRepeat = 0);
    int Element(int playlist, int group, int segment, int32_t entryFlag = 0, int32_t playToEnd = 0, int32_t loops = 1,
                int32_t weight = 1);
    int State(const std::string& name, int playlist);
    int AddRule(const Rule& rule);
    // Allows the change from one state to another with a rule (-1: refused).
    NativeWriter& Transition(int from, int to, int rule, int32_t reset = 0);

    std::vector<std::vector<uint8_t>> Chunks() const;
    std::vector<uint8_t> Bytes(uint32_t headerSize = 16) const { return Assemble(Chunks(), headerSize); }
    // The header (with headerSize - 16 extra bytes), the chunks, and the segments' data.
    std::vector<uint8_t> Assemble(const std::vector<std::vector<uint8_t>>& chunks, uint32_t headerSize = 16) const;

    // A chunk: tag, payload size, payload.
    static std::vector<uint8_t> Chunk(const char tag[4], const std::vector<uint8_t>& payload);
    // A counted chunk: the record count, then the records.
    static std::vector<uint8_t> Counted(const char tag[4], int32_t count, const std::vector<uint8_t>& records);

private:
    struct SegmentRecord {
        std::vector<uint8_t> data;
        int32_t samples;
        std::vector<int32_t> cues;
    };
    struct ElementRecord {
        int playlist, element, group, segment;
        int32_t entryFlag, playToEnd, loops, weight;
    };

    std::vector<uint8_t> m_format;
    std::vector<uint8_t> m_extension;
    std::vector<SegmentRecord> m_segments;
    std::vector<std::pair<int32_t, int32_t>> m_playlists;
    std::vector<std::vector<int32_t>> m_groups;
    std::vector<int> m_elementsPerPlaylist;
    std::vector<ElementRecord> m_elements;
    std::vector<std::pair<std::string, int>> m_states;
    std::vector<Rule> m_rules;
    // Per from-state, per to-state: {rule, reset}.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> m_transitions;
};

}  // namespace zuntest

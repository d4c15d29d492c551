/*
 * Supports audio tests from fixture to verdict: it has sox make or decode files, drives the
 * engine's streams, decoders and voices, and measures the samples that come out. Both whole-file
 * decoders go through one shared loop that opens a stream, lays a decoder cursor over it and
 * collects 16-bit samples. Two builders assemble binary files in memory, one gathering finished
 * chunks and the other records that become chunks when asked for. The capture checks sit on top,
 * trimming silence so that two recordings line up before comparing them and reading the tone.
 * Objects made through a factory or cursor call are released here too, with a cursor going before
 * what it reads from.
 */
#include "tests/zun/src/ZunTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tests/support/Files.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/StreamCFile.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"
#include "zun/src/ZunEngine.h"
#include "zun/src/ZunUtils.h"

namespace zuntest {

// The redirection is appended to the end of the text, so in a pipeline or list it silences the
// last command alone.
bool Run(const std::string& command) { return testsupport::runCommand(command + " >/dev/null 2>&1") == 0; }

// Single quotes keep spaces and dollar signs literal. The path itself must hold no single quote,
// since that would end the quoting.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// The low byte comes first, so 0x34 0x12 gives 0x1234, and 0x00 0x80 gives -32768 after the cast.
// An odd last byte is dropped, and a skip past the end gives an empty result.
std::vector<int16_t> ReadS16(const std::string& path, size_t skipBytes) {
    std::vector<uint8_t> bytes = testsupport::readFile(path);
    std::vector<int16_t> samples;
    for (size_t i = skipBytes; i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return samples;
}

// Works in two sox runs: the signal is first made in mono, then copied to the wanted path. The
// stereo copy takes both channels from that one mono file, so they differ in level alone (1
// against 0.6). The mono file stays beside the result.
bool MakeSignal(const std::string& path, int channels, int rate, double seconds) {
    std::string mono = path + ".mono.wav";
    char length[32];
    std::snprintf(length, sizeof length, "%.3f", seconds);
    // The second synth mixes pink noise into the sweep made by the first, and both get the same
    // length so neither outlasts the other.
    if (!Run("sox -n -r " + std::to_string(rate) + " -c 1 -b 16 " + Quote(mono) + " synth " + length +
             " sine 200-3000 synth " + length + " pinknoise mix vol 0.5")) {
        return false;
    }
    return Run("sox " + Quote(mono) + " " + Quote(path) + (channels == 2 ? " remix 1 1v0.6" : ""));
}

// The raw output has no header, so it is read from its first byte. A failed sox run gives an empty
// vector, which a caller can't tell from a file without samples.
std::vector<int16_t> SoxDecode(const std::string& path) {
    std::string raw = path + ".sox.raw";
    if (!Run("sox " + Quote(path) + " -t raw -e signed-integer -b 16 -L " + Quote(raw))) return {};
    return ReadS16(raw);
}

namespace {

// The stream stays the caller's to delete, while the decoder and both cursors are made and
// released here.
Decoded DecodeStream(zun::StreamInterface* stream, zun::DecoderFactory factory, void* params, int requestBytes,
                     int maxCalls) {
    Decoded result;
    zun::DecoderInterface* decoder = factory(params);
    zun::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    if (decoder && streamCursor) {
        zun::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
        result.track = cursor->GetTrackParams();
        // A track without channels counts as not opened, and the loop below then makes no Decode
        // call.
        result.opened = result.track.m_channels > 0;
        std::vector<uint8_t> buffer(static_cast<size_t>(requestBytes));
        // The call limit ends the test even if a cursor reports data for ever.
        for (int call = 0; result.opened && call < maxCalls && cursor->HasData(); ++call) {
            int got = cursor->Decode(buffer.data(), requestBytes);
            // A cursor may still claim to have data and yet deliver none or an error; stopping
            // here avoids asking again until maxCalls runs out.
            if (got <= 0) break;
            // Each call's bytes are paired on their own, so an odd last byte is dropped and not
            // joined to the next call's first byte.
            for (int i = 0; i + 1 < got; i += 2) {
                result.samples.push_back(static_cast<int16_t>(buffer[i] | (buffer[i + 1] << 8)));
            }
        }
        // The decoder cursor was built on the stream cursor, so it goes first, and the decoder
        // that made it is deleted after that.
        decoder->DestroyCursor(cursor);
    }
    stream->DestroyCursor(streamCursor);
    delete decoder;
    return result;
}

}  // namespace

Decoded DecodeFile(const std::string& path, zun::DecoderFactory factory, void* params, int requestBytes,
                   int maxCalls) {
    zun::StreamInterface* stream = zun::StreamCFileFactory(const_cast<char*>(path.c_str()));
    Decoded result = DecodeStream(stream, factory, params, requestBytes, maxCalls);
    delete stream;
    return result;
}

Decoded DecodeBytes(const std::vector<uint8_t>& bytes, zun::DecoderFactory factory, void* params, int requestBytes,
                    int maxCalls) {
    zun::StreamMemoryBufferParams memory;
    // The stream is given the caller's bytes by pointer. They outlive it, because the stream is
    // deleted before this function returns.
    memory.m_buffer = const_cast<uint8_t*>(bytes.data());
    memory.m_size = static_cast<int>(bytes.size());
    zun::StreamInterface* stream = zun::StreamMemoryBufferFactory(&memory);
    Decoded result = DecodeStream(stream, factory, params, requestBytes, maxCalls);
    delete stream;
    return result;
}

namespace {

// Runs a two-value recurrence over one channel and turns the final pair into a magnitude. A sine
// of amplitude A over N frames holding whole periods gives about A * N / 2, so doubling and
// dividing by the summed weights (N without a window) gives A back. Under the Hann window the
// weights sum to about N / 2, and the same division corrects for it.
double GoertzelAmplitude(const std::vector<int16_t>& samples, int channels, int channel, double rate,
                         double frequency, size_t first, size_t count, bool hann) {
    size_t frames = samples.size() / static_cast<size_t>(channels);
    if (first >= frames || count == 0) return 0.0;
    // Written as a subtraction so that a huge count can't overflow first + count; the check above
    // makes sure it doesn't go below zero.
    if (count > frames - first) count = frames - first;
    double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double previous = 0.0, beforePrevious = 0.0, weights = 0.0;
    for (size_t i = 0; i < count; ++i) {
        // The window divides by count - 1, so a single frame takes the plain weight of 1.
        double weight = hann && count > 1 ? 0.5 - 0.5 * std::cos(2.0 * M_PI * i / static_cast<double>(count - 1)) : 1.0;
        weights += weight;
        double value = weight * samples[(first + i) * channels + channel] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = value;
    }
    double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // Rounding can leave a power near zero slightly negative, and its square root would be NaN.
    return 2.0 * std::sqrt(power > 0.0 ? power : 0.0) / weights;
}

}  // namespace

double Goertzel(const std::vector<int16_t>& samples, int channels, int channel, double rate, double frequency) {
    // The sample count is at least the frame count, so it asks for more than there is in stereo
    // and is cut down to all frames.
    return GoertzelAmplitude(samples, channels, channel, rate, frequency, 0, samples.size(), false);
}

double WindowedGoertzel(const std::vector<int16_t>& samples, int channels, int channel, double rate, double frequency,
                        size_t first, size_t count) {
    return GoertzelAmplitude(samples, channels, channel, rate, frequency, first, count, true);
}

// Works on whole frames: one non-zero channel is enough to keep a frame, and silence between
// sounds stays. In stereo, 0,0, 0,5, 0,0, 7,0, 0,0 becomes 0,5, 0,0, 7,0.
std::vector<int16_t> TrimSilence(const std::vector<int16_t>& samples, int channels) {
    size_t frames = samples.size() / static_cast<size_t>(channels);
    auto silent = [&](size_t frame) {
        for (int c = 0; c < channels; ++c) {
            if (samples[frame * channels + c] != 0) return false;
        }
        return true;
    };
    size_t first = 0;
    while (first < frames && silent(first)) ++first;
    // The backward scan stops at first, so an input of nothing but silence gives an empty range
    // and not a reversed one.
    size_t end = frames;
    while (end > first && silent(end - 1)) --end;
    return std::vector<int16_t>(samples.begin() + static_cast<long>(first * channels),
                                samples.begin() + static_cast<long>(end * channels));
}

// Subtracting the means and dividing by the spread makes the result ignore offset and level: a
// signal against its copy at 0.6 still gives about 1. Runs of unequal length are compared over the
// shorter one.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    if (n == 0) return 0.0;
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < n; ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= n;
    meanB /= n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        double x = a[i] - meanA;
        double y = b[i] - meanB;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // A constant run has no spread to divide by, so it is reported as uncorrelated.
    if (aa == 0 || bb == 0) return 0.0;
    return ab / std::sqrt(aa * bb);
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

WavWriter::WavWriter(bool noRiff) : m_riff(!noRiff) {
    if (!m_riff) return;
    // The four zeros hold the place of the RIFF size, which Bytes() fills in.
    m_bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
}

// The size field counts the body without its pad byte: a 3-byte body takes 4 + 4 + 3 + 1 = 12
// bytes and states 3. The tag is read as exactly four characters.
WavWriter& WavWriter::Chunk(const char tag[4], const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), tag, tag + 4);
    Put32(m_bytes, static_cast<uint32_t>(bytes.size()));
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    if (bytes.size() & 1) m_bytes.push_back(0);
    return *this;
}

WavWriter& WavWriter::Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                          const std::vector<uint8_t>& extension) {
    std::vector<uint8_t> body;
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    // Bytes per second, such as 44100 * 4 = 176400 for 16-bit stereo.
    Put32(body, rate * blockAlign);
    Put16(body, blockAlign);
    Put16(body, bits);
    // The extension is appended as given, so a format that needs a length field before its extra
    // data must have it in these bytes.
    body.insert(body.end(), extension.begin(), extension.end());
    return Chunk("fmt ", body);
}

WavWriter& WavWriter::Fact(uint32_t samples) {
    std::vector<uint8_t> body;
    Put32(body, samples);
    return Chunk("fact", body);
}

WavWriter& WavWriter::Data(const std::vector<uint8_t>& bytes) { return Chunk("data", bytes); }

std::vector<uint8_t> WavWriter::Bytes() const {
    std::vector<uint8_t> out = m_bytes;
    // The size is patched into a copy, so chunks can still be added and Bytes() called again. It
    // leaves out the tag and the size field itself: a 48-byte file states 40.
    if (m_riff && out.size() >= 8) {
        uint32_t size = static_cast<uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    return out;
}

zun::TrackParams PcmTrack(int channels, int rate) {
    zun::TrackParams track;
    track.m_channels = channels;
    track.m_sampleRate = rate;
    track.m_bitsPerSample = 16;
    return track;
}

bool PlayToEnd(zun::DriverInterface& driver, const std::vector<int16_t>& stereo) {
    zun::TrackParams track = PcmTrack(2, 44100);
    zun::DriverSourceInterface* voice = nullptr;
    // Each poll tries to create a voice and the wait ends at the first success, so no more than
    // one voice is made.
    if (!WaitUntil([&] { return (voice = driver.CreateDriverSource(&track, nullptr, 0)) != nullptr; })) return false;
    // The length is in bytes, two for each sample.
    voice->UploadData(const_cast<int16_t*>(stereo.data()), static_cast<int>(stereo.size() * 2));
    voice->Play();
    // State 3 is taken as the end of playback. The voice is destroyed whether it was reached or
    // the wait ran out.
    bool ended = WaitUntil([&] { return voice->GetState() == 3; });
    driver.DestroyDriverSource(voice);
    return ended;
}

size_t ConsoleLines(const std::string& output) {
    size_t lines = 0;
    // Counts occurrences of the prefix, so two on one line would count as two.
    for (size_t at = output.find("[ZUN W"); at != std::string::npos; at = output.find("[ZUN W", at + 1)) ++lines;
    return lines;
}

bool PlayThroughEngine(const std::string& wav) {
    zun::ZunEngine* engine = zun::ZunEngine::GetZunEngine();
    engine->Initialize();
    zun::DataHandle source = zun::ZunUtils::LoadDataSourceFromFile(wav.c_str(), 1, 0);
    // The steps depend on each other: an emitter is asked for only when the source is ready, and
    // it is played only when its id is no longer -1. The engine is destroyed on the failing paths
    // too, so the next test starts anew.
    zun::EmitterHandle emitter;
    // Voices can be had once the output is active.
    bool played = engine->IsReady(source) &&
                  WaitUntil([&] { return (emitter = engine->CreateEmitter(source, 0, nullptr)).GetId() != -1; });
    if (played) {
        engine->Play(emitter, false, 0.0f);
        played = WaitUntil([&] { return engine->IsDone(emitter); });
    }
    zun::ZunEngine::DestroyZunEngine();
    return played;
}

double SoxStat(const std::string& path, const std::string& name) {
    // sox prints its statistics on the error stream, hence the redirection into the captured
    // output.
    std::string out = testsupport::commandOutput("sox " + Quote(path) + " -n remix 1 stat 2>&1");
    // The label must match sox's text, inner spaces included. The number is read after the first
    // colon that follows it.
    size_t at = out.find(name);
    if (at == std::string::npos) return NAN;
    size_t colon = out.find(':', at);
    return colon == std::string::npos ? NAN : std::atof(out.c_str() + colon + 1);
}

ToneReading ReadTone(const std::vector<int16_t>& stereo, int rate, double frequency, const std::string& scratchWav) {
    ToneReading reading;
    reading.amplitude = Goertzel(stereo, 2, 0, rate, frequency);
    // The samples are stored as PCM (tag 1) with two channels of 16 bits, so a frame takes 4
    // bytes. sox then reports its RMS on a scale where full level is 1, while the amplitude above
    // is in sample units.
    testsupport::writeFile(scratchWav, WavWriter().Fmt(1, 2, static_cast<uint32_t>(rate), 4, 16).Data(ToBytes(stereo)).Bytes());
    reading.soxRms = SoxStat(scratchWav, "RMS     amplitude");
    reading.soxFrequency = SoxStat(scratchWav, "Rough   frequency");
    return reading;
}

CaptureComparison CompareCapture(const std::string& capture, const std::string& played, int rampFrames, double frequency,
                                 const std::string& scratchWav) {
    CaptureComparison result;
    std::vector<uint8_t> header = testsupport::readFile(capture);
    // A capture too short for a plain 44-byte WAV header gives the default result, with a rate and
    // channel count of 0.
    if (header.size() < 44) return result;
    // Reads the fixed places of a plain WAV header: channels at byte 22, rate at byte 24, samples
    // from byte 44.
    result.channels = header[22] | header[23] << 8;
    result.rate = header[24] | header[25] << 8 | header[26] << 16 | header[27] << 24;
    std::vector<int16_t> heard = TrimSilence(ReadS16(capture, 44), 2);
    std::vector<int16_t> expected = TrimSilence(SoxDecode(played), 2);
    // Frames become samples of two channels, so 132 frames are 264 samples.
    size_t ramp = static_cast<size_t>(rampFrames) * 2;
    // Without the test, a source shorter than the ramp would wrap to a huge unsigned count.
    result.compared = expected.size() > ramp ? expected.size() - ramp : 0;
    // A sample that the capture lacks counts as a mismatch. Samples the capture has beyond the
    // compared range aren't counted.
    for (size_t i = 0; i < result.compared; ++i) result.mismatches += i >= heard.size() || heard[i] != expected[i];
    result.tone = ReadTone(heard, result.rate, frequency, scratchWav);
    return result;
}

void ExpectKilohertzToneCaptured(const std::string& capture, const std::string& played, const std::string& scratchWav) {
    // The voice's fade when its data ends (3 ms at 44100 Hz).
    constexpr int kRampFrames = 132;
    CaptureComparison heard = CompareCapture(capture, played, kRampFrames, 1000.0, scratchWav);
    EXPECT_EQ(heard.rate, 44100);
    EXPECT_EQ(heard.channels, 2);
    // Asks for more than 20000 stereo frames, about 0.45 s. Without this, an empty capture would
    // show zero mismatches. A failure leaves only this function, and the calling test goes on.
    ASSERT_GT(heard.compared, 2u * 20000);
    EXPECT_EQ(heard.mismatches, 0u) << "a voice of pitch 1 is mixed as it was made";
    EXPECT_NEAR(heard.tone.amplitude, 16384.0, 16384.0 * 0.02);
    // The RMS of a sine is its amplitude over the square root of 2: 16384 / 32768 / 1.414 is about
    // 0.354.
    EXPECT_NEAR(heard.tone.soxRms, heard.tone.amplitude / 32768.0 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(heard.tone.soxFrequency, 1000.0, 10.0);
    ::testing::Test::RecordProperty("frequency", std::to_string(heard.tone.soxFrequency));
    ::testing::Test::RecordProperty("amplitude", std::to_string(heard.tone.amplitude));
    ::testing::Test::RecordProperty("rms", std::to_string(heard.tone.soxRms));
}

std::vector<uint8_t> ToBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

// A range reaching past the end is cut short: with 10 samples, 5 from position 8 give 2, and a
// start beyond the end gives none.
std::vector<int16_t> Slice(const std::vector<int16_t>& samples, size_t from, size_t count) {
    if (from > samples.size()) from = samples.size();
    if (count > samples.size() - from) count = samples.size() - from;
    return std::vector<int16_t>(samples.begin() + static_cast<long>(from),
                                samples.begin() + static_cast<long>(from + count));
}

WavChunks SplitWavChunks(const std::vector<uint8_t>& file) {
    WavChunks chunks;
    // The first 12 bytes are the RIFF tag, its size and the form type.
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        uint32_t size = file[pos + 4] | (file[pos + 5] << 8) | (file[pos + 6] << 16) | (file[pos + 7] << 24);
        // A body whose stated size runs past the end of the file is cut to the bytes there are.
        std::vector<uint8_t> body(file.begin() + static_cast<long>(pos + 8),
                                  file.begin() + static_cast<long>(std::min<size_t>(file.size(), pos + 8 + size)));
        if (std::memcmp(&file[pos], "fmt ", 4) == 0) chunks.fmt = body;
        if (std::memcmp(&file[pos], "fact", 4) == 0) chunks.fact = body;
        if (std::memcmp(&file[pos], "data", 4) == 0) chunks.data = body;
        // Steps over the pad byte of an odd chunk: a size of 3 moves on by 8 + 3 + 1 = 12.
        pos += 8 + size + (size & 1);
    }
    return chunks;
}

// The stream gets a pointer into the member vector, not the argument, so the bytes live as long as
// this object. The members are declared so that the decoder goes first on destruction, then the
// stream, then the bytes.
MemoryCursor::MemoryCursor(std::vector<uint8_t> bytes, zun::DecoderFactory factory, void* params)
    : m_bytes(std::move(bytes)) {
    zun::StreamMemoryBufferParams memory;
    memory.m_buffer = m_bytes.data();
    memory.m_size = static_cast<int>(m_bytes.size());
    m_stream.reset(new zun::StreamMemoryBuffer(&memory));
    m_decoder.reset(factory(params));
    // Comes last because it uses both the stream and the decoder.
    m_cursor = NewCursor();
}

// Returns every pair of cursors to its makers while these still exist. This covers the ones handed
// out by NewCursor(), so callers must not destroy those themselves.
MemoryCursor::~MemoryCursor() {
    for (auto& cursor : m_cursors) {
        m_decoder->DestroyCursor(cursor.first);
        m_stream->DestroyCursor(cursor.second);
    }
}

zun::DecoderCursorInterface* MemoryCursor::NewCursor() {
    zun::StreamCursorInterface* streamCursor = m_stream->CreateNewCursor();
    zun::DecoderCursorInterface* cursor = m_decoder->CreateNewCursor(streamCursor);
    m_cursors.emplace_back(cursor, streamCursor);
    return cursor;
}

std::vector<int16_t> MemoryCursor::Take(int frames) { return zuntest::Take(m_cursor, frames); }

// The result is cut to what the cursor delivered, so a short vector means less data than asked
// for, and an empty one means none or an error. For 100 stereo frames it asks for 400 bytes; an
// answer of 200 gives 100 samples.
std::vector<int16_t> Take(zun::DecoderCursorInterface* cursor, int frames) {
    int channels = cursor->GetTrackParams().m_channels;
    // A track without channels is treated as one channel, so the cursor still gets a buffer for
    // the frames asked for.
    std::vector<int16_t> out(static_cast<size_t>(frames) * (channels > 0 ? channels : 1));
    int got = cursor->Decode(out.data(), static_cast<int>(out.size() * 2));
    out.resize(static_cast<size_t>(got > 0 ? got / 2 : 0));
    return out;
}

std::vector<int16_t> Tone(double frequency, int frames, int channels, int rate, double amplitude, bool cosine) {
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // The phase is worked out anew from the frame number, so rounding errors don't build up
        // over a long tone.
        double phase = 2 * M_PI * frequency * i / rate;
        // Scaling by 32767 keeps an amplitude of 1.0 within 16 bits, and larger ones may not fit.
        // The default of 0.5 peaks at 16383.5, which rounds to 16384.
        double value = amplitude * 32767.0 * (cosine ? std::cos(phase) : std::sin(phase));
        for (int c = 0; c < channels; ++c) samples.push_back(static_cast<int16_t>(std::lround(value)));
    }
    return samples;
}

namespace {

void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    // Copies the bit pattern, not the number: 1.0 is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    Put32(out, bits);
}

void PutI32(std::vector<uint8_t>& out, int32_t value) { Put32(out, static_cast<uint32_t>(value)); }

}  // namespace

// Keeps only the 12-byte payload, and Chunks() adds the tag. There is no bytes-per-second field
// here, unlike in WavWriter::Fmt. A second call replaces the first.
NativeWriter& NativeWriter::Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits) {
    m_format.clear();
    Put16(m_format, tag);
    Put16(m_format, channels);
    Put32(m_format, rate);
    Put16(m_format, blockAlign);
    Put16(m_format, bits);
    return *this;
}

// Stores a complete chunk with its tag and size, which Chunks() passes on as it is. Seven pairs
// are 14 values, so the size is 4 + 28 = 32 and the pair count is 7.
NativeWriter& NativeWriter::Extension(uint16_t samplesPerBlock, const std::vector<int16_t>& pairs) {
    m_extension.clear();
    m_extension.insert(m_extension.end(), {'M', 's', 'a', 'e'});
    Put32(m_extension, static_cast<uint32_t>(4 + 2 * pairs.size()));
    Put16(m_extension, samplesPerBlock);
    Put16(m_extension, static_cast<uint16_t>(pairs.size() / 2));
    for (int16_t value : pairs) Put16(m_extension, static_cast<uint16_t>(value));
    return *this;
}

int NativeWriter::Segment(const std::vector<uint8_t>& data, int32_t samples, const std::vector<int32_t>& cues) {
    m_segments.push_back({data, samples, cues});
    return static_cast<int>(m_segments.size()) - 1;
}

int NativeWriter::Playlist(int32_t mode, int32_t loops) {
    m_playlists.emplace_back(mode, loops);
    // Grows in step with the playlists, because Element() looks up its counter by playlist index.
    m_elementsPerPlaylist.push_back(0);
    return static_cast<int>(m_playlists.size()) - 1;
}

// The index returned counts within the playlist and not over all groups: groups added to playlists
// 0, 1 and 0 get 0, 0 and 1.
int NativeWriter::Group(int playlist, int32_t selectMode, int32_t loops, int32_t plays, int32_t noRepeat) {
    int index = 0;
    for (const auto& group : m_groups) index += group[0] == playlist;
    // The values are kept in the order Chunks() writes them, which differs from the parameter
    // order: noRepeat comes before loops and plays.
    m_groups.push_back({playlist, selectMode, noRepeat, loops, plays});
    return index;
}

int NativeWriter::Element(int playlist, int group, int segment, int32_t entryFlag, int32_t playToEnd, int32_t loops,
                          int32_t weight) {
    // Numbers run on through a playlist across its groups. The playlist must already have been
    // added, as its counter is indexed directly.
    int element = m_elementsPerPlaylist[static_cast<size_t>(playlist)]++;
    m_elements.push_back({playlist, element, group, segment, entryFlag, playToEnd, loops, weight});
    return element;
}

int NativeWriter::State(const std::string& name, int playlist) {
    m_states.emplace_back(name, playlist);
    return static_cast<int>(m_states.size()) - 1;
}

int NativeWriter::AddRule(const Rule& rule) {
    m_rules.push_back(rule);
    return static_cast<int>(m_rules.size()) - 1;
}

// The table grows on demand, and gaps in a row are filled as refused. A first call from 0 to 2
// with rule 1 leaves row 0 as {-1, 0}, {-1, 0}, {1, 0}. Setting the same pair again overwrites it.
NativeWriter& NativeWriter::Transition(int from, int to, int rule, int32_t reset) {
    if (m_transitions.size() <= static_cast<size_t>(from)) m_transitions.resize(static_cast<size_t>(from) + 1);
    auto& row = m_transitions[static_cast<size_t>(from)];
    if (row.size() <= static_cast<size_t>(to)) row.resize(static_cast<size_t>(to) + 1, {-1, 0});
    row[static_cast<size_t>(to)] = {rule, reset};
    return *this;
}

// Adds no pad byte for an odd payload, unlike WavWriter::Chunk.
std::vector<uint8_t> NativeWriter::Chunk(const char tag[4], const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(tag, tag + 4);
    Put32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The count is part of the payload, so two 8-byte records give a stated size of 20.
std::vector<uint8_t> NativeWriter::Counted(const char tag[4], int32_t count, const std::vector<uint8_t>& records) {
    std::vector<uint8_t> payload;
    PutI32(payload, count);
    payload.insert(payload.end(), records.begin(), records.end());
    return Chunk(tag, payload);
}

// Turns the collected records into chunks, using one buffer that is cleared before each new kind.
// The segment, state and playlist chunks are written even with a count of 0, while the others are
// left out when empty.
std::vector<std::vector<uint8_t>> NativeWriter::Chunks() const {
    std::vector<std::vector<uint8_t>> chunks;
    if (!m_format.empty()) chunks.push_back(Chunk("Afmt", m_format));
    if (!m_extension.empty()) chunks.push_back(m_extension);

    std::vector<uint8_t> records;
    // Offsets count from the start of the data area, so segments of 100 and 50 bytes get 0 and
    // 100. They hold only as long as Assemble() writes the data in this same order.
    int32_t offset = 0;
    int cueCount = 0;
    for (const SegmentRecord& segment : m_segments) {
        PutI32(records, offset);
        PutI32(records, static_cast<int32_t>(segment.data.size()));
        PutI32(records, segment.samples);
        records.insert(records.end(), 12, 0);
        offset += static_cast<int32_t>(segment.data.size());
        cueCount += static_cast<int>(segment.cues.size());
    }
    chunks.push_back(Counted("Segm", static_cast<int32_t>(m_segments.size()), records));
    records.clear();
    for (size_t i = 0; i < m_segments.size(); ++i) {
        for (int32_t cue : m_segments[i].cues) {
            PutI32(records, 0);
            PutI32(records, static_cast<int32_t>(i));
            PutI32(records, cue);
        }
    }
    if (cueCount > 0) chunks.push_back(Counted("Cues", cueCount, records));

    records.clear();
    for (const auto& state : m_states) {
        PutI32(records, state.second);
        char name[28] = {};
        // At most 27 characters are copied, so the fixed 28-byte name field ends in a zero byte.
        std::strncpy(name, state.first.c_str(), sizeof name - 1);
        records.insert(records.end(), name, name + sizeof name);
    }
    chunks.push_back(Counted("Stat", static_cast<int32_t>(m_states.size()), records));

    records.clear();
    int transitions = 0;
    for (size_t from = 0; from < m_transitions.size(); ++from) {
        // A record carries no number for the to-state, only its place in the row tells it, so
        // refused entries are written too.
        for (const auto& entry : m_transitions[from]) {
            PutI32(records, static_cast<int32_t>(from));
            PutI32(records, 0);
            PutI32(records, entry.first);
            PutI32(records, entry.second);
            ++transitions;
        }
    }
    if (transitions > 0) chunks.push_back(Counted("Trsn", transitions, records));

    records.clear();
    for (const Rule& rule : m_rules) {
        PutI32(records, rule.type);
        PutI32(records, rule.syncMode);
        PutI32(records, rule.entryFlag);
        PutI32(records, rule.endMode);
        PutFloat(records, rule.fadeInLength);
        PutFloat(records, rule.fadeInEnd);
        PutFloat(records, rule.fadeOutLength);
        PutFloat(records, rule.fadeOutDelay);
        PutI32(records, 0);
    }
    if (!m_rules.empty()) chunks.push_back(Counted("Rule", static_cast<int32_t>(m_rules.size()), records));

    records.clear();
    for (const auto& playlist : m_playlists) {
        PutI32(records, playlist.first);
        PutI32(records, playlist.second);
    }
    chunks.push_back(Counted("Plst", static_cast<int32_t>(m_playlists.size()), records));

    records.clear();
    for (const auto& group : m_groups) {
        PutI32(records, group[0]);
        PutI32(records, 0);
        // Starts at 1 because the playlist number was already written, ahead of the zero field.
        for (size_t i = 1; i < group.size(); ++i) PutI32(records, group[i]);
    }
    if (!m_groups.empty()) chunks.push_back(Counted("Grps", static_cast<int32_t>(m_groups.size()), records));

    records.clear();
    for (const ElementRecord& element : m_elements) {
        // This order is the record's layout in the file, eight integers or 32 bytes.
        for (int32_t value : {element.playlist, element.element, element.group, element.segment, element.entryFlag,
                              element.playToEnd, element.loops, element.weight}) {
            PutI32(records, value);
        }
    }
    if (!m_elements.empty()) chunks.push_back(Counted("Grpe", static_cast<int32_t>(m_elements.size()), records));
    return chunks;
}

std::vector<uint8_t> NativeWriter::Assemble(const std::vector<std::vector<uint8_t>>& chunks, uint32_t headerSize) const {
    std::vector<uint8_t> area;
    for (const auto& chunk : chunks) area.insert(area.end(), chunk.begin(), chunk.end());
    std::vector<uint8_t> out = {'Z', 'u', 'n', 'N'};
    // The header size counts what follows this field. It must be at least 16: the 12 zero bytes
    // and the data offset below fill that much whatever is passed. With 16 and 100 bytes of
    // chunks, the offset is 8 + 16 + 100 + 8 = 132.
    Put32(out, headerSize);
    out.insert(out.end(), 12, 0);
    // The data starts after the header, the chunk area and 8 bytes nobody reads.
    Put32(out, static_cast<uint32_t>(8 + headerSize + area.size() + 8));
    // Extra header bytes are filled with a non-zero value, so a reader that ignores the header
    // size meets 0xEE and not a chunk tag.
    if (headerSize > 16) out.insert(out.end(), headerSize - 16, 0xEE);
    out.insert(out.end(), area.begin(), area.end());
    // These 8 bytes are counted in the data offset above, so the two must change together.
    out.insert(out.end(), 8, 0);
    for (const SegmentRecord& segment : m_segments) out.insert(out.end(), segment.data.begin(), segment.data.end());
    return out;
}

}  // namespace zuntest

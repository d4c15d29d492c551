#include "tests/zun/src/ZunTestSupport.h"

#include <cmath>
#include <cstdio>

#include "tests/support/Files.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/StreamCFile.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"

namespace zuntest {

bool Run(const std::string& command) { return testsupport::runCommand(command + " >/dev/null 2>&1") == 0; }

std::string Quote(const std::string& path) { return "'" + path + "'"; }

std::vector<int16_t> ReadS16(const std::string& path, size_t skipBytes) {
    std::vector<uint8_t> bytes = testsupport::readFile(path);
    std::vector<int16_t> samples;
    for (size_t i = skipBytes; i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return samples;
}

bool MakeSignal(const std::string& path, int channels, int rate, double seconds) {
    std::string mono = path + ".mono.wav";
    char length[32];
    std::snprintf(length, sizeof length, "%.3f", seconds);
    if (!Run("sox -n -r " + std::to_string(rate) + " -c 1 -b 16 " + Quote(mono) + " synth " + length +
             " sine 200-3000 synth " + length + " pinknoise mix vol 0.5")) {
        return false;
    }
    return Run("sox " + Quote(mono) + " " + Quote(path) + (channels == 2 ? " remix 1 1v0.6" : ""));
}

std::vector<int16_t> SoxDecode(const std::string& path) {
    std::string raw = path + ".sox.raw";
    if (!Run("sox " + Quote(path) + " -t raw -e signed-integer -b 16 -L " + Quote(raw))) return {};
    return ReadS16(raw);
}

namespace {

Decoded DecodeStream(zun::StreamInterface* stream, zun::DecoderFactory factory, void* params, int requestBytes,
                     int maxCalls) {
    Decoded result;
    zun::DecoderInterface* decoder = factory(params);
    zun::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    if (decoder && streamCursor) {
        zun::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
        result.track = cursor->GetTrackParams();
        result.opened = result.track.m_channels > 0;
        std::vector<uint8_t> buffer(static_cast<size_t>(requestBytes));
        for (int call = 0; result.opened && call < maxCalls && cursor->HasData(); ++call) {
            int got = cursor->Decode(buffer.data(), requestBytes);
            if (got <= 0) break;
            for (int i = 0; i + 1 < got; i += 2) {
                result.samples.push_back(static_cast<int16_t>(buffer[i] | (buffer[i + 1] << 8)));
            }
        }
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
    memory.m_buffer = const_cast<uint8_t*>(bytes.data());
    memory.m_size = static_cast<int>(bytes.size());
    zun::StreamInterface* stream = zun::StreamMemoryBufferFactory(&memory);
    Decoded result = DecodeStream(stream, factory, params, requestBytes, maxCalls);
    delete stream;
    return result;
}

double Goertzel(const std::vector<int16_t>& samples, int channels, int channel, double rate, double frequency) {
    size_t frames = samples.size() / static_cast<size_t>(channels);
    if (frames == 0) return 0.0;
    double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double previous = 0.0, beforePrevious = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double value = samples[i * channels + channel] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = value;
    }
    double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return 2.0 * std::sqrt(power > 0.0 ? power : 0.0) / static_cast<double>(frames);
}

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
    size_t end = frames;
    while (end > first && silent(end - 1)) --end;
    return std::vector<int16_t>(samples.begin() + static_cast<long>(first * channels),
                                samples.begin() + static_cast<long>(end * channels));
}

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
    m_bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
}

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
    Put32(body, rate * blockAlign);
    Put16(body, blockAlign);
    Put16(body, bits);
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
    if (!WaitUntil([&] { return (voice = driver.CreateDriverSource(&track, nullptr, 0)) != nullptr; })) return false;
    voice->UploadData(const_cast<int16_t*>(stereo.data()), static_cast<int>(stereo.size() * 2));
    voice->Play();
    bool ended = WaitUntil([&] { return voice->GetState() == 3; });
    driver.DestroyDriverSource(voice);
    return ended;
}

std::vector<uint8_t> ToBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace zuntest

#pragma once
// Helpers of the audio engine tests: peers (sox, oggenc, mpcenc, zip) making fixtures,
// whole-file decoding through the engine, and a writer for WAV layouts sox never makes.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "zun/src/DecoderInterface.h"
#include "zun/src/DriverInterface.h"
#include "zun/src/TrackParams.h"

namespace zuntest {

// Runs a peer command line (output silenced); true when it exits with 0.
bool Run(const std::string& command);
// Quotes a path for the shell.
std::string Quote(const std::string& path);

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

// Interleaved 16-bit samples as little-endian bytes.
std::vector<uint8_t> ToBytes(const std::vector<int16_t>& samples);

}  // namespace zuntest

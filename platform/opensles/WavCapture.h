#pragma once
// A WAV file of what a player played: PCM appended buffer by buffer, the header's sizes
// written after each, so the file is whole whenever it is read.

#include <cstdint>
#include <cstdio>
#include <string>

namespace opensles {

class WavCapture {
public:
    WavCapture() = default;
    ~WavCapture() { Close(); }
    WavCapture(const WavCapture&) = delete;
    WavCapture& operator=(const WavCapture&) = delete;

    // Starts an empty file at path (truncating it); false when it cannot be written.
    bool Open(const std::string& path, int channels, int rate, int bits);
    void Append(const void* bytes, uint32_t size);
    void Close();

private:
    void WriteHeader();

    FILE* m_file = nullptr;
    int m_channels = 0;
    int m_rate = 0;
    int m_bits = 0;
    uint32_t m_dataBytes = 0;
};

}  // namespace opensles

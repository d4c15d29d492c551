/*
 * Writes PCM to a WAV file with a fixed 44-byte header. Open writes a header for zero data bytes,
 * and each Append adds its bytes at the end and rewrites the header from m_dataBytes. Append does
 * nothing while no file is open.
 */
#include "platform/opensles/WavCapture.h"

namespace opensles {

namespace {

// Lowest byte first, as WAV stores numbers: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
void Put(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

bool WavCapture::Open(const std::string& path, int channels, int rate, int bits) {
    Close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) return false;
    m_channels = channels;
    m_rate = rate;
    m_bits = bits;
    m_dataBytes = 0;
    WriteHeader();
    return true;
}

void WavCapture::Append(const void* bytes, uint32_t size) {
    if (!m_file || !bytes || size == 0) return;
    // WriteHeader leaves the position at byte 44, so without this seek a second buffer would
    // overwrite the first.
    std::fseek(m_file, 44 + static_cast<long>(m_dataBytes), SEEK_SET);
    // Counts what fwrite really wrote, so a short write does not inflate the sizes.
    m_dataBytes += static_cast<uint32_t>(std::fwrite(bytes, 1, size, m_file));
    WriteHeader();
}

void WavCapture::Close() {
    if (!m_file) return;
    std::fclose(m_file);
    m_file = nullptr;
}

void WavCapture::WriteHeader() {
    uint32_t blockAlign = static_cast<uint32_t>(m_channels * m_bits / 8);
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    Put(header + 4, 36 + m_dataBytes, 4);
    Put(header + 16, 16, 4);
    Put(header + 20, 1, 2);
    Put(header + 22, static_cast<uint32_t>(m_channels), 2);
    Put(header + 24, static_cast<uint32_t>(m_rate), 4);
    Put(header + 28, static_cast<uint32_t>(m_rate) * blockAlign, 4);
    Put(header + 32, blockAlign, 2);
    Put(header + 34, static_cast<uint32_t>(m_bits), 2);
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    Put(header + 40, m_dataBytes, 4);
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, m_file);
    std::fflush(m_file);
}

}  // namespace opensles

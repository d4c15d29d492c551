#pragma once
// Reader of a Musepack stream: decodes one libmpcdec frame at a time into a fixed float
// buffer and converts only what a call asks for to 16-bit PCM, keeping the rest for the
// next call.

#include <mpc/mpcdec.h>

#include "zun/src/DecoderCursorInterface.h"

namespace zun {

class DecoderMPC8;

class DecoderMPC8Cursor : public DecoderCursorInterface {
public:
    static constexpr int kFrameBufferFloats = MPC_DECODER_BUFFER_LENGTH;

    // Opens the stream; all track parameters stay 0 when it is not Musepack.
    DecoderMPC8Cursor(DecoderMPC8* decoder, StreamCursorInterface* stream);
    ~DecoderMPC8Cursor() override;

    int Decode(void* out, int bytes) override;
    bool HasData() override;
    // Beyond the end: wraps when looping, else clamps to the end.
    int Seek(unsigned sample) override;

    // Scales by 32768, truncates, saturates.
    static void ConvertFloatToShort(int16_t* dst, const float* src, int count);
    void ConvertFixedToShort() {}

    int GetPosition() const { return m_position; }
    int GetStatus() const { return m_status; }

private:
    // At the sample count: the end, or (looping) back to sample 0.
    bool CheckForEndOfSample();
    // Delivers up to frames buffered frames into out; the count delivered.
    int Deliver(int16_t* out, int frames);

    int m_position = 0;
    int m_frameFill = 0;
    int m_frameReadIndex = 0;
    mpc_demux* m_demux = nullptr;
    mpc_reader m_reader;
    float* m_frameBuffer = nullptr;
    int m_status = MPC_STATUS_OK;
};

}  // namespace zun

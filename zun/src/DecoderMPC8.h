#pragma once
// Decoder type 3: Musepack (SV7 and SV8 streams) through libmpcdec.

#include <cstdint>

#include "zun/src/DecoderInterface.h"

namespace zun {

// Creation argument: the sample rate to report, used only when greater than 0.
struct DecoderMPC8Params {
    int32_t m_sampleRate = 0;
};

class DecoderMPC8 : public DecoderInterface {
public:
    // Null stores no override (-1).
    explicit DecoderMPC8(const DecoderMPC8Params* params);

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return TYPE_MUSEPACK; }
    void* GetParam() override { return nullptr; }

    // The reported sample rate override, or -1.
    int32_t GetSampleRateOverride() const { return m_sampleRateOverride; }

private:
    int32_t m_sampleRateOverride = -1;
};

// The registered factory: the parameter points to DecoderMPC8Params.
DecoderInterface* DecoderMPC8Factory(void* params);

}  // namespace zun

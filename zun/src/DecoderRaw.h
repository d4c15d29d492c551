#pragma once
// Decoder type 0: bare interleaved PCM from byte 0 of the stream, described by the track
// parameters it is created with.

#include "zun/src/DecoderInterface.h"
#include "zun/src/TrackParams.h"

namespace zun {

class DecoderRaw : public DecoderInterface {
public:
    // Null gives all-zero parameters (which no load accepts).
    explicit DecoderRaw(const TrackParams* params);

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return TYPE_RAW; }
    void* GetParam() override { return &m_params; }

    const TrackParams& GetTrackParams() const { return m_params; }

private:
    TrackParams m_params;
};

// The registered factory: the parameter points to TrackParams (copied).
DecoderInterface* DecoderRawFactory(void* params);

}  // namespace zun

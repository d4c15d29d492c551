#pragma once
// A snapshot of an interactive-music sequencer, which a cursor restores to rewind. It
// holds its own copy of the cursor's playlists; the ADPCM codecs add which of their
// decoding buffers are in use.

#include "zun/src/NativePlaylistsManager.h"
#include "zun/src/NativeSequencerPlayState.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class NativeSubDecoderState : public ZunAllocated {
public:
    // Copies the playlists; IsValid() is false when memory was short.
    explicit NativeSubDecoderState(const NativePlaylistsManager& playlists)
        : m_playlists(new NativePlaylistsManager(playlists)) {}
    virtual ~NativeSubDecoderState() { delete m_playlists; }
    NativeSubDecoderState(const NativeSubDecoderState&) = delete;
    NativeSubDecoderState& operator=(const NativeSubDecoderState&) = delete;

    bool IsValid() const { return m_playlists && m_playlists->IsValid(); }

    NativePlaylistsManager* m_playlists;
    NativeSequencerPlayState m_playState;
};

using NativeSubDecoderPCMState = NativeSubDecoderState;

class NativeSubDecoderBlockState : public NativeSubDecoderState {
public:
    static constexpr int kDecodingBuffers = 3;

    using NativeSubDecoderState::NativeSubDecoderState;

    int32_t m_inUse[kDecodingBuffers] = {0, 0, 0};
};

using NativeSubDecoderIMAADPCMState = NativeSubDecoderBlockState;
using NativeSubDecoderMSADPCMState = NativeSubDecoderBlockState;

}  // namespace zun

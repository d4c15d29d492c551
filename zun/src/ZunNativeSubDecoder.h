#pragma once
// The segment sequencer of the interactive-music container: turns the container's tables
// into one stream of interleaved 16-bit PCM. It plays the segments the playlist of the
// current music state gives, loops them, and performs the transition a rule prescribes
// when another state is requested (at once or at a sync point, entering at the new
// segment's start or entry cue, fading the new music in and the old out). Up to three
// segments sound at once: the current, the old and the dying one.
//
// The codec variants (PCM, IMA ADPCM, MS ADPCM) supply the reading of segment frames; the
// playback loop, the fades and the mixing are shared. Decoding can also be emulated
// (advancing everything without output), which the cursor uses to rewind.

#include "zun/src/NativeContainer.h"
#include "zun/src/NativeSequencerPlayState.h"
#include "zun/src/NativeSubDecoderState.h"
#include "zun/src/TrackParams.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class StreamCursorInterface;

class ZunNativeSubDecoder : public ZunAllocated, protected NativeSequencerPlayState {
public:
    // Reads through stream and the container's tables (neither owned) and plays the given
    // playlists (the cursor's copy, not owned).
    ZunNativeSubDecoder(StreamCursorInterface* stream, const NativeContainer& container,
                       NativePlaylistsManager* playlists);
    virtual ~ZunNativeSubDecoder() = default;
    ZunNativeSubDecoder(const ZunNativeSubDecoder&) = delete;
    ZunNativeSubDecoder& operator=(const ZunNativeSubDecoder&) = delete;

    virtual bool HasData() { return m_hasData; }
    // Native music has no play cursor: does nothing.
    virtual int Seek(unsigned) { return 0; }
    // Back to the state of a new sequencer, every playlist reset.
    virtual void Reset();

    // Channels and rate; 0 channels when the codec refused the format.
    TrackParams GetTrackParams() const;

    // Requests a music state. Before any state plays this starts it; afterwards the
    // transition table decides, and a change it refuses changes nothing.
    void SetState(int state);
    int GetCurrentState() const { return m_currentState; }
    // The last SetState found a rule.
    bool HasStateChanged() const { return m_stateChanged; }
    // True when from is negative (nothing plays yet), false when to is; else whether the
    // table allows the change.
    bool IsStateChangeValid(int from, int to) const;

    // Bytes produced.
    int Decode(int16_t* out, int bytes);
    // Bytes a Decode would have produced; nothing is read or written.
    int EmulateDecode(int bytes);

    // A snapshot of the matching kind with its own copy of the playlists; null when
    // memory is short.
    virtual NativeSubDecoderState* CreateSnapshot() const;
    virtual void GetState(NativeSubDecoderState* snapshot) const;
    virtual void SetState(const NativeSubDecoderState* snapshot);

    // Frames for a time in seconds at the sample rate, held well inside int range.
    static int32_t FramesFromSeconds(int32_t rate, float seconds);
    // Frees the mixing buffer all sequencers share (at engine shutdown).
    static void Clean();

    // What the tests look at.
    const SegmentState& GetSegmentState(int role) const;
    int GetActiveCount() const { return m_activeCount; }
    int GetNextSync() const { return m_nextSync; }

protected:
    // Codec operations. Byte offset of a frame inside a segment's data.
    virtual int32_t GetBytePositionFromSampleOffset(int32_t sample) = 0;
    virtual int GetDecodingBuffer() { return -1; }
    virtual void ReleaseDecodingBuffer(int) {}
    // Delivers up to frames frames at the segment's position (into out, or nothing when
    // emulating) and advances it: the frames given, 0 when the codec cannot deliver.
    virtual int ReadFrames(int16_t* out, int frames, SegmentState* state, bool emulate) = 0;
    // Positions the segment at sample (-1: its loop start); 0 on success.
    virtual int SeekSegment(int32_t sample, SegmentState* state, bool emulate) = 0;
    // After an emulated decode: what the next real read must catch up on.
    virtual void AfterEmulation() {}

    // Refuses the format: the source reports 0 channels.
    void ClearFormat() { m_format = NativeAudioFormat(); }
    int FrameBytes() const { return m_format.m_channels * 2; }
    const AudioSegment* Segment(int32_t index) const;
    const CueList& Cues(int32_t segment) const;
    int32_t Cue(int32_t segment, int index) const;
    // Absolute stream offset of a byte position inside a segment.
    int64_t StreamOffset(const SegmentState& state, int64_t bytePosition) const;

    StreamCursorInterface* m_stream;
    NativeAudioFormat m_format;
    int32_t m_dataOffset;
    const NativeContainer& m_container;
    NativePlaylistsManager* m_playlists;
    bool m_stateChanged = false;

private:
    // Transitions.
    void InterpretTransitionRule(int rule);
    void UpdateSegmentsStates();
    void ApplyTransitionRule(const TransitionRule& rule);
    int GetNextDyingSegmentLifeState() const;
    bool IsExtraSegmentNeeded(const TransitionRule* rule) const;
    void UpdateCurrentSegmentState(const TransitionRule* rule);
    void UpdateOldSegmentState(const TransitionRule* rule);
    void UpdateDyingSegmentState(const TransitionRule* rule);
    // The segment in from moves to the slot to, keeping to's role.
    void HandOver(SegmentState& from, SegmentState& to);
    void SwapOldAndCurrentSegments();
    int32_t NextSyncPosition() const;
    int32_t FadeEnd(const SegmentState& state, int endMode) const;

    // Playback.
    int Run(int16_t* out, int bytes, bool emulate);
    int PlaySegment(int16_t* out, int frames, SegmentState* state, bool emulate);
    int PlayCurrentSegmentWithOffset(int16_t* out, int frames, bool emulate);
    bool EndOfPass(SegmentState* state, bool emulate);
    int MixMultipleSegments(int16_t* out, int frames, bool emulate);
    void MixSegmentInBuffer(const int16_t* samples, int32_t* mix, int frames, SegmentState* state);
    void StopSegment(SegmentState* state);
    void StopFinishedSegments();

    // One 32-bit value per output sample, shared by every sequencer (all decode on the
    // engine's update thread); it only grows until Clean().
    static int32_t* s_pMixingBuffer;
    static size_t s_nbMixingBufferBytes;
};

}  // namespace zun

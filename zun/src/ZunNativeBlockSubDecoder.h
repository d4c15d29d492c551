#pragma once
// Shared part of the two ADPCM codecs of interactive music. Each sounding segment reads
// through one of three decoding buffers that holds its current block, decoded once;
// emulated reading only counts the frames a block would give.

#include "zun/src/ZunNativeSubDecoder.h"

namespace zun {

class ZunNativeBlockSubDecoder : public ZunNativeSubDecoder {
public:
    static constexpr int kDecodingBuffers = NativeSubDecoderBlockState::kDecodingBuffers;

    ZunNativeBlockSubDecoder(StreamCursorInterface* stream, const NativeContainer& container,
                             NativePlaylistsManager* playlists);
    ~ZunNativeBlockSubDecoder() override;

    void Reset() override;
    NativeSubDecoderState* CreateSnapshot() const override;
    void GetState(NativeSubDecoderState* snapshot) const override;
    // Also marks every sounding segment for decoding its block again.
    void SetState(const NativeSubDecoderState* snapshot) override;
    using ZunNativeSubDecoder::SetState;

    int GetSamplesPerBlock() const { return m_samplesPerBlock; }

protected:
    // Expands a block of bytes into out: the frames written.
    virtual int DecodeBlockBytes(const unsigned char* block, int bytes, int16_t* out) = 0;
    // Frames a block of bytes gives.
    virtual int BlockFrames(int bytes) const = 0;

    // Allocates the buffers once the codec knows its samples per block; false (the format
    // refused) when memory is short.
    bool AllocateBuffers();

    int32_t GetBytePositionFromSampleOffset(int32_t sample) override;
    int GetDecodingBuffer() override;
    void ReleaseDecodingBuffer(int buffer) override;
    int ReadFrames(int16_t* out, int frames, SegmentState* state, bool emulate) override;
    int SeekSegment(int32_t sample, SegmentState* state, bool emulate) override;
    void AfterEmulation() override;

    int m_samplesPerBlock = 0;

private:
    bool HasBuffer(int buffer) const { return buffer >= 0 && buffer < kDecodingBuffers; }
    // Reads and decodes the block at the segment's byte position into a buffer (counts
    // it only when emulating): the frames it gives from blockStart on, up to the
    // segment's end.
    int DecodeBlock(int buffer, SegmentState* state, int32_t blockStart, bool emulate);
    // Decodes the block holding the sample position and points the buffer at it.
    void SetDecodingBufferToSegmentPosition(SegmentState* state, bool emulate);
    void MarkForReposition();

    int16_t* m_buffers[kDecodingBuffers] = {nullptr, nullptr, nullptr};
    int32_t m_framesHeld[kDecodingBuffers] = {0, 0, 0};
    int32_t m_framesRead[kDecodingBuffers] = {0, 0, 0};
    int32_t m_inUse[kDecodingBuffers] = {0, 0, 0};
    unsigned char* m_rawBlock = nullptr;
};

}  // namespace zun

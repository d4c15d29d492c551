// Playback of the sequencer's segments: the loop every codec's reading runs under, the
// placement of a new segment at its sync point, the fades and the mixing of up to three
// segments, and the emulated decoding that advances all of it without output.

#include <cstring>
#include <initializer_list>

#include "zun/src/NativeCount.h"
#include "zun/src/ZunNativeSubDecoder.h"

namespace zun {

int32_t* ZunNativeSubDecoder::s_pMixingBuffer = nullptr;
size_t ZunNativeSubDecoder::s_nbMixingBufferBytes = 0;

namespace {

// Clamps a mixed sum to 16 bits: 40000 becomes 32767, where a plain cast would wrap to -25536.
int16_t Saturate(int32_t value) {
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return static_cast<int16_t>(value);
}

// Adds frames [from, from + count) at full level.
void AddFull(const int16_t* samples, int32_t* mix, int channels, int from, int count) {
    if (!mix || count <= 0) return;
    size_t begin = static_cast<size_t>(from) * channels;
    size_t end = begin + static_cast<size_t>(count) * channels;
    for (size_t i = begin; i < end; ++i) mix[i] += samples[i];
}

}  // namespace

// Zeroing the size together with the pointer makes the next mix allocate again; a stale size would
// pass the check there with no buffer behind it.
void ZunNativeSubDecoder::Clean() {
    ZunFree(s_pMixingBuffer);
    s_pMixingBuffer = nullptr;
    s_nbMixingBufferBytes = 0;
}

// A null output yields 0 here and does not turn the call into an emulated one.
int ZunNativeSubDecoder::Decode(int16_t* out, int bytes) { return out ? Run(out, bytes, false) : 0; }

// AfterEmulation runs even when Run produced nothing.
int ZunNativeSubDecoder::EmulateDecode(int bytes) {
    int produced = Run(nullptr, bytes, true);
    AfterEmulation();
    return produced;
}

// Works in whole frames and drops a trailing partial one: with 4-byte frames, 1026 bytes give 256
// frames and a result of at most 1024.
int ZunNativeSubDecoder::Run(int16_t* out, int bytes, bool emulate) {
    int frameBytes = FrameBytes();
    if (frameBytes <= 0 || bytes <= 0) return 0;
    int frames = bytes / frameBytes;
    // When the sync point falls inside this call, the offset is set before the states change, so
    // that the incoming segment starts on it. At position 1000 with 512 frames and a sync at 1200,
    // m_startOffset is 200.
    if (m_nextSync >= 0 && static_cast<int64_t>(m_current.m_samplePosition) + frames >= m_nextSync) {
        m_startOffset = m_nextSync - m_current.m_samplePosition;
        UpdateSegmentsStates();
    }
    int produced = 0;
    // A lone segment without a fade is decoded straight into the output and needs no mixing
    // buffer.
    if (m_activeCount == 1 && !m_current.HasFade()) {
        produced = PlayCurrentSegmentWithOffset(out, frames, emulate);
    } else if (m_activeCount > 0) {
        produced = MixMultipleSegments(out, frames, emulate);
    }
    StopFinishedSegments();
    return produced * frameBytes;
}

// Puts the pending offset as silence before the current segment: an offset of 200 in 512 frames
// gives 200 zero frames and then up to 312 decoded ones. The offset is cleared at once, so it
// applies to one call only, and the silence counts as produced.
int ZunNativeSubDecoder::PlayCurrentSegmentWithOffset(int16_t* out, int frames, bool emulate) {
    int silence = m_startOffset > 0 ? (m_startOffset < frames ? m_startOffset : frames) : 0;
    m_startOffset = 0;
    int channels = m_format.m_channels;
    if (out && silence > 0) std::memset(out, 0, static_cast<size_t>(silence) * channels * sizeof(int16_t));
    int16_t* rest = out ? out + static_cast<size_t>(silence) * channels : nullptr;
    return silence + PlaySegment(rest, frames - silence, &m_current, emulate);
}

int ZunNativeSubDecoder::PlaySegment(int16_t* out, int frames, SegmentState* state, bool emulate) {
    int channels = m_format.m_channels;
    int produced = 0;
    while (produced < frames && state->IsSounding()) {
        // m_end is inclusive, hence the + 1: position 990 with end 999 leaves 10 frames.
        int64_t untilEnd = static_cast<int64_t>(state->m_end) - state->m_samplePosition + 1;
        if (untilEnd > 0) {
            int wanted = frames - produced;
            if (untilEnd < wanted) wanted = static_cast<int>(untilEnd);
            int16_t* into = out ? out + static_cast<size_t>(produced) * channels : nullptr;
            int got = ReadFrames(into, wanted, state, emulate);
            // A read that yields nothing finishes the segment, since otherwise this loop would
            // never advance.
            if (got <= 0) {
                state->m_playState = SegmentState::PLAY_FINISHED;
                break;
            }
            produced += got;
        }
        if (state->m_samplePosition > state->m_end && !EndOfPass(state, emulate)) break;
    }
    // A dying segment sounds for one call only.
    if (state->m_role == SegmentState::ROLE_DYING && state->m_playState != SegmentState::PLAY_STOPPED) {
        state->m_playState = SegmentState::PLAY_FINISHED;
    }
    return produced;
}

// Handles the position passing m_end. True lets PlaySegment carry on filling the same call, false
// ends its loop.
bool ZunNativeSubDecoder::EndOfPass(SegmentState* state, bool emulate) {
    int32_t segment = state->m_segment;
    // Later passes start at the entry cue.
    if (static_cast<uint32_t>(state->m_loopCount) > 1 && state->m_loopCount == state->m_loopsRemaining) {
        state->m_loopStart = Cue(segment, 1);
    }
    int32_t passes = state->m_loopsRemaining;
    state->m_loopsRemaining = CountDown(passes);
    // The value from before the countdown is tested, so this branch belongs to the last pass. The
    // play state is read again afterwards because UpdateSegmentsStates may have changed it.
    if (passes == 1) {
        if (state->m_endMode == 1) state->m_end = Cue(segment, -1);
        // The next element takes over the slot, possibly within this call.
        if (state == &m_current) UpdateSegmentsStates();
    }
    if (state->m_playState == SegmentState::PLAY_LOOPING && state->m_loopsRemaining != 0) {
        if (SeekSegment(-1, state, emulate) == 0) return true;
        state->m_playState = SegmentState::PLAY_FINISHED;
        return false;
    }
    // If m_end was moved beyond the position above, the segment is not finished yet and plays on
    // to the new end.
    if (state->m_playState == SegmentState::PLAY_OUT && state->m_end < state->m_samplePosition) {
        state->m_playState = SegmentState::PLAY_FINISHED;
        return false;
    }
    return true;
}

// Uses out as scratch space: each segment is decoded into it and added to the 32-bit buffer before
// the next one overwrites it. Only at the end does out receive the clamped sum. The result is the
// longest segment's frame count, not the total.
int ZunNativeSubDecoder::MixMultipleSegments(int16_t* out, int frames, bool emulate) {
    int channels = m_format.m_channels;
    size_t samples = static_cast<size_t>(frames) * channels;
    int32_t* mix = nullptr;
    if (!emulate) {
        size_t needed = samples * sizeof(int32_t);
        // The buffer is shared by all decoders and only grows. Its old content is not needed, so
        // it is freed before the larger one is allocated.
        if (s_nbMixingBufferBytes < needed) {
            ZunFree(s_pMixingBuffer);
            s_pMixingBuffer = static_cast<int32_t*>(ZunAlloc(needed));
            s_nbMixingBufferBytes = s_pMixingBuffer ? needed : 0;
        }
        // Without a buffer all three slots are marked finished, and StopFinishedSegments then
        // clears them at the end of Run.
        if (!s_pMixingBuffer) {
            for (SegmentState* slot : {&m_dying, &m_old, &m_current}) slot->m_playState = SegmentState::PLAY_FINISHED;
            return 0;
        }
        mix = s_pMixingBuffer;
        std::memset(mix, 0, needed);
    }
    int most = 0;
    for (SegmentState* slot : {&m_dying, &m_old}) {
        if (!slot->IsSounding()) continue;
        int got = PlaySegment(out, frames, slot, emulate);
        MixSegmentInBuffer(out, mix, got, slot);
        if (got > most) most = got;
    }
    int got = PlayCurrentSegmentWithOffset(out, frames, emulate);
    MixSegmentInBuffer(out, mix, got, &m_current);
    if (got > most) most = got;
    if (mix) {
        for (size_t i = 0; i < samples; ++i) out[i] = Saturate(mix[i]);
    }
    return most;
}

// Adds one decoded segment to the mix and advances its fade by the frames actually decoded. Gain
// is fixed point with 30 fractional bits: 1 << 29 gives level 16384, which turns a sample of 1000
// into 500. A null mix still moves the fade on.
void ZunNativeSubDecoder::MixSegmentInBuffer(const int16_t* samples, int32_t* mix, int frames, SegmentState* state) {
    int channels = m_format.m_channels;
    bool dying = state->m_role == SegmentState::ROLE_DYING;
    if (!state->HasFade()) {
        AddFull(samples, mix, channels, 0, frames);
        if (dying) state->m_playState = SegmentState::PLAY_FINISHED;
        return;
    }
    bool fadingOut = state->m_gainStep < 0;
    // The delay: a segment fading out sounds at full level, one fading in is silent.
    int delayed = state->m_fadeDelay < frames ? state->m_fadeDelay : frames;
    if (delayed < 0) delayed = 0;
    // A delay longer than the call carries over: 600 with 512 frames leaves 88.
    state->m_fadeDelay = state->m_fadeDelay > frames ? state->m_fadeDelay - frames : 0;
    if (fadingOut) AddFull(samples, mix, channels, 0, delayed);

    int frame = delayed;
    int left = frames - frame;
    int fading = state->m_fadeRemaining < left ? state->m_fadeRemaining : left;
    if (fading < 0) fading = 0;
    // A dying segment reaches silence within the call.
    if (dying && left > 0 && state->m_fadeRemaining > left) state->m_gainStep = -state->m_gain / left;
    if (mix) {
        for (int f = 0; f < fading; ++f) {
            int32_t level = state->m_gain >> 15;
            size_t base = static_cast<size_t>(frame + f) * channels;
            for (int c = 0; c < channels; ++c) mix[base + c] += (level * samples[base + c]) >> 15;
            state->m_gain += state->m_gainStep;
        }
    } else {
        // Emulation reaches the same gain as the loop above in one step, so later audible output
        // continues at the right level. The product needs 64 bits.
        state->m_gain = static_cast<int32_t>(state->m_gain + static_cast<int64_t>(state->m_gainStep) * fading);
    }
    state->m_fadeRemaining -= fading;
    frame += fading;
    if (state->m_fadeRemaining <= 0) {
        state->ClearFade();
        if (fadingOut) {
            state->m_playState = SegmentState::PLAY_FINISHED;
        } else {
            AddFull(samples, mix, channels, frame, frames - frame);
        }
    }
    if (dying) state->m_playState = SegmentState::PLAY_FINISHED;
}

// The buffer is released and the count adjusted before the slot is overwritten, as both read its
// old state. The slot keeps its role.
void ZunNativeSubDecoder::StopSegment(SegmentState* state) {
    ReleaseDecodingBuffer(state->m_decodingBuffer);
    // Only finished slots lower the count. The zero guard matters after a failed mixing
    // allocation, which marks idle slots finished too.
    if (state->m_playState == SegmentState::PLAY_FINISHED && m_activeCount > 0) --m_activeCount;
    // The music has ended.
    if (state == &m_current) m_hasData = false;
    *state = SegmentState::Idle(state->m_role);
}

void ZunNativeSubDecoder::StopFinishedSegments() {
    for (SegmentState* slot : {&m_dying, &m_old, &m_current}) {
        // Relies on the order of the enum: each state that compares below PLAY_IDLE is cleared
        // here.
        if (slot->m_playState < SegmentState::PLAY_IDLE) StopSegment(slot);
    }
}

}  // namespace zun

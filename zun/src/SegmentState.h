#pragma once
// One sounding segment of the interactive-music sequencer: where it plays, how it loops,
// and its fade. Gains are fixed point with 1.0 = 2^30.

#include <cstdint>

namespace zun {

struct SegmentState {
    enum Role : int32_t { ROLE_CURRENT = 1, ROLE_OLD = 2, ROLE_DYING = 3 };
    enum PlayState : int32_t {
        // Stopped, and already taken off the active count.
        PLAY_STOPPED = 0,
        PLAY_FINISHED = 1,
        PLAY_IDLE = 2,
        // Playing, loops allowed.
        PLAY_LOOPING = 3,
        // Playing out: no further loop.
        PLAY_OUT = 4,
    };
    static constexpr int32_t kUnityGain = 1 << 30;

    // The reset values of a slot with the given role.
    static SegmentState Idle(int32_t role) {
        SegmentState state;
        state.m_role = role;
        return state;
    }

    bool HasFade() const { return m_fadeLength != 0 || m_fadeRemaining != 0; }
    void ClearFade() {
        m_fadeDelay = 0;
        m_fadeLength = 0;
        m_fadeRemaining = 0;
        m_gainStep = 0;
        m_gain = 0;
    }
    // A fade over length frames after delay frames, from silence to full level or from
    // gain to silence; none when length is not positive.
    void FadeIn(int32_t delay, int32_t length) { StartFade(delay, length, 0, length > 0 ? kUnityGain / length : 0); }
    void FadeOut(int32_t delay, int32_t length, int32_t gain) {
        StartFade(delay, length, gain, length > 0 ? -gain / length : 0);
    }
    bool IsSounding() const { return m_playState == PLAY_LOOPING || m_playState == PLAY_OUT; }

    int32_t m_segment = -1;
    int32_t m_role = ROLE_CURRENT;
    // Byte position in the segment's data.
    int32_t m_bytePosition = 0;
    // Frame position in the segment.
    int32_t m_samplePosition = 0;
    // Where a loop goes back to.
    int32_t m_loopStart = 0;
    // Last frame of a pass (inclusive).
    int32_t m_end = 0;
    // Compared as unsigned where passes are counted, so -1 loops practically forever.
    int32_t m_loopCount = 1;
    int32_t m_loopsRemaining = 1;
    // 1: when the last loop reaches the end, the end moves on to the segment's last cue.
    int32_t m_endMode = 0;
    int32_t m_playState = PLAY_IDLE;
    // Frames before the fade starts.
    int32_t m_fadeDelay = 0;
    int32_t m_fadeLength = 0;
    int32_t m_fadeRemaining = 0;
    // Per frame; negative when fading out.
    int32_t m_gainStep = 0;
    int32_t m_gain = 0;
    // ADPCM only: the decoding buffer the segment reads through, -1 for none.
    int32_t m_decodingBuffer = -1;
    // The codec must seek and decode again at the sample position before reading.
    bool m_reposition = false;

private:
    void StartFade(int32_t delay, int32_t length, int32_t gain, int32_t step) {
        if (length <= 0) {
            ClearFade();
            return;
        }
        m_fadeDelay = delay;
        m_fadeLength = length;
        m_fadeRemaining = length;
        m_gain = gain;
        m_gainStep = step;
    }
};

}  // namespace zun

// The voice's mix: the gains of a fill with their ramp and end-of-data fade, the direct
// fill (step exactly 1.0) straight from the queued memory, and the interpolating fill
// through the driver's shared work buffer.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "zun/src/DriverCallbackInterface.h"
#include "zun/src/DriverCallbackSourceInterface.h"
#include "zun/src/Q14.h"

namespace zun {

namespace {
// The largest resampling step (source frames per output frame, Q14).
constexpr int kMaxStepQ14 = 1 << 24;
constexpr int kNoFade = INT_MAX;
}  // namespace

// The gains of one fill. Output frame i (counted across every buffer the fill touches)
// first moves the gains by their steps when i < rampEnd or i >= fadeStart, then mixes.
struct DriverCallbackSourceInterface::Ramp {
    int target[2] = {0, 0};
    int gain[2] = {0, 0};
    int step[2] = {0, 0};
    int rampEnd = 0;
    int fadeStart = kNoFade;
    int fadeLength = 0;
    // Both targets 0: the fill adds nothing but still consumes its data.
    bool silent = false;
};

namespace {

using Ramp = DriverCallbackSourceInterface::Ramp;

// Adds count stereo frames at constant gains: a mono sample goes to both channels with
// the left and right gain, a stereo frame's samples each with the one gain. The loops go
// in blocks of a fixed size, which compilers vectorise even under their cheapest cost
// models.
constexpr int kBlock = 8;

void AddMono(int* __restrict out, const int16_t* __restrict in, int count, int left, int right) {
    int j = 0;
    for (; j + kBlock <= count; j += kBlock) {
        int* o = out + 2 * j;
        const int16_t* i = in + j;
        for (int k = 0; k < kBlock; ++k) {
            o[2 * k] += (left * i[k]) >> kQ14Shift;
            o[2 * k + 1] += (right * i[k]) >> kQ14Shift;
        }
    }
    for (; j < count; ++j) {
        int s = in[j];
        out[2 * j] += (left * s) >> kQ14Shift;
        out[2 * j + 1] += (right * s) >> kQ14Shift;
    }
}

void AddStereo(int* __restrict out, const int16_t* __restrict in, int count, int gain) {
    int values = count * 2;
    int j = 0;
    for (; j + kBlock <= values; j += kBlock) {
        int* o = out + j;
        const int16_t* i = in + j;
        for (int k = 0; k < kBlock; ++k) o[k] += (gain * i[k]) >> kQ14Shift;
    }
    for (; j < values; ++j) out[j] += (gain * in[j]) >> kQ14Shift;
}

// Where the samples of a span come from: straight from a buffer (direct fill) or
// interpolated at Q14 positions (interpolating fill). Frame(j, a, b) gives frame j's left
// and right input (the one sample twice for mono); Add mixes frames j0.. at constant gains.
struct DirectSource {
    const int16_t* samples;
    bool mono;
    void Frame(int j, int& a, int& b) const {
        if (mono) {
            a = b = samples[j];
        } else {
            a = samples[2 * j];
            b = samples[2 * j + 1];
        }
    }
    void Add(int* out, int j0, int count, int left, int right) const {
        if (mono) {
            AddMono(out, samples + j0, count, left, right);
        } else if (left == right) {
            AddStereo(out, samples + 2 * j0, count, left);
        } else {
            for (int j = j0; j < j0 + count; ++j, out += 2) {
                int a, b;
                Frame(j, a, b);
                out[0] += (left * a) >> kQ14Shift;
                out[1] += (right * b) >> kQ14Shift;
            }
        }
    }
};

struct InterpolatedSource {
    const int16_t* samples;
    int64_t start;
    int step;
    bool mono;
    void Frame(int j, int& a, int& b) const {
        int64_t pos = start + static_cast<int64_t>(j) * step;
        int f = static_cast<int>(pos & kQ14FractionMask);
        if (mono) {
            const int16_t* p = samples + (pos >> kQ14Shift);
            a = b = p[0] + (((p[1] - p[0]) * f) >> kQ14Shift);
        } else {
            const int16_t* p = samples + 2 * (pos >> kQ14Shift);
            a = p[0] + (((p[2] - p[0]) * f) >> kQ14Shift);
            b = p[1] + (((p[3] - p[1]) * f) >> kQ14Shift);
        }
    }
    // Interpolates a chunk at a time into local frames, then adds those as the direct
    // fill does. Inside a chunk every frame's position is computed on its own (no chain
    // from one frame to the next); 64 steps of at most 2^24 fit 32 bits.
    void Add(int* out, int j0, int count, int left, int right) const {
        constexpr int kChunk = 64;
        int16_t frames[kChunk * 2];
        int64_t pos = start + static_cast<int64_t>(j0) * step;
        while (count > 0) {
            int n = count < kChunk ? count : kChunk;
            const int channels = mono ? 1 : 2;
            const int16_t* base = samples + channels * (pos >> kQ14Shift);
            const int first = static_cast<int>(pos & kQ14FractionMask);
            if (mono) {
                for (int j = 0; j < n; ++j) {
                    int relative = first + j * step;
                    const int16_t* p = base + (relative >> kQ14Shift);
                    int f = relative & kQ14FractionMask;
                    frames[j] = static_cast<int16_t>(p[0] + (((p[1] - p[0]) * f) >> kQ14Shift));
                }
                AddMono(out, frames, n, left, right);
            } else {
                for (int j = 0; j < n; ++j) {
                    int relative = first + j * step;
                    const int16_t* p = base + 2 * (relative >> kQ14Shift);
                    int f = relative & kQ14FractionMask;
                    frames[2 * j] = static_cast<int16_t>(p[0] + (((p[2] - p[0]) * f) >> kQ14Shift));
                    frames[2 * j + 1] = static_cast<int16_t>(p[1] + (((p[3] - p[1]) * f) >> kQ14Shift));
                }
                if (left == right) {
                    AddStereo(out, frames, n, left);
                } else {
                    for (int j = 0; j < n; ++j) {
                        out[2 * j] += (left * frames[2 * j]) >> kQ14Shift;
                        out[2 * j + 1] += (right * frames[2 * j + 1]) >> kQ14Shift;
                    }
                }
            }
            pos += static_cast<int64_t>(n) * step;
            out += 2 * n;
            count -= n;
        }
    }
};

// Mixes output frames first..first+count-1, the span's frames 0..count-1.
template <class Source>
void MixFrames(int* out, int first, int count, Ramp& ramp, const Source& source) {
    int i = first;
    int end = first + count;
    while (i < end) {
        if (i < ramp.rampEnd || i >= ramp.fadeStart) {
            if (i == ramp.fadeStart) {
                for (int c = 0; c < 2; ++c) ramp.step[c] = -std::abs(ramp.gain[c] / ramp.fadeLength);
            }
            ramp.gain[0] += ramp.step[0];
            ramp.gain[1] += ramp.step[1];
            int a, b;
            source.Frame(i - first, a, b);
            out[2 * i] += (ramp.gain[0] * a) >> kQ14Shift;
            out[2 * i + 1] += (ramp.gain[1] * b) >> kQ14Shift;
            ++i;
            continue;
        }
        int runEnd = std::min(end, ramp.fadeStart);
        source.Add(out + 2 * i, i - first, runEnd - i, ramp.gain[0], ramp.gain[1]);
        i = runEnd;
    }
}

}  // namespace

void DriverCallbackSourceInterface::FillBuffer(int* mix, int frames) {
    MutexLock lock(m_mutex);
    if (frames <= 0 || !mix || m_state != STATE_PLAYING || !HasQueue() || m_queue[m_readIndex].m_free) return;

    if (m_currentPitch != m_targetPitch) {
        if (std::abs(m_targetPitch - m_currentPitch) < std::abs(m_pitchStep)) {
            m_currentPitch = m_targetPitch;
        } else {
            m_currentPitch += m_pitchStep;
        }
    }
    bool mono = m_trackParams.m_channels == 1;
    float doppler = mono ? GetDopplerPitch() : 1.0f;
    float step = static_cast<float>(m_currentPitch) / kQ14One * m_rateRatio * doppler;
    m_resampleStep = ToQ14Within(std::min(step, m_maxStep), 1, kMaxStepQ14);

    if (m_trackParams.m_bitsPerSample != 16) return;
    if (m_trackParams.m_channels != 1 && m_trackParams.m_channels != 2) return;
    if (m_resampleStep == kQ14One) {
        FillDirect(mix, frames);
    } else {
        FillInterpolated(mix, frames, m_resampleStep);
    }
}

void DriverCallbackSourceInterface::StartRamp(Ramp& ramp, int frames, int available) {
    if (m_trackParams.m_channels == 1) {
        int total = MulQ14Gain(GetDirectionalGain(), MulQ14Gain(m_gain, GetDistanceGain()));
        int panLeft = 0, panRight = 0;
        GetStereoPanning(panLeft, panRight);
        ramp.target[0] = MulQ14Gain(total, panLeft);
        ramp.target[1] = MulQ14Gain(panRight, total);
    } else {
        ramp.target[0] = ramp.target[1] = m_gain;
    }
    ramp.silent = ramp.target[0] == 0 && ramp.target[1] == 0;

    // Data running short fades out over the last ramp's worth of frames it has.
    ramp.fadeStart = kNoFade;
    if (available < frames) {
        int start = available - m_rampLength;
        int length = m_rampLength;
        if (start < 0) {
            start = 0;
            length = available;
        }
        if (length > 0) {
            ramp.fadeStart = start;
            ramp.fadeLength = length;
        }
    }

    if (!m_gainsInitialised) {
        m_currentGains[0] = ramp.target[0];
        m_currentGains[1] = ramp.target[1];
        m_gainsInitialised = true;
    }
    ramp.gain[0] = m_currentGains[0];
    ramp.gain[1] = m_currentGains[1];
    if (ramp.gain[0] == ramp.target[0] && ramp.gain[1] == ramp.target[1]) return;

    int length = ramp.fadeStart < m_rampLength ? ramp.fadeStart : std::min(m_rampLength, frames);
    if (length <= 0) {
        // No room for a ramp: without a fade the gains jump; a fade starts from here.
        if (ramp.fadeStart == kNoFade) {
            ramp.gain[0] = ramp.target[0];
            ramp.gain[1] = ramp.target[1];
        }
        return;
    }
    for (int c = 0; c < 2; ++c) {
        int difference = ramp.target[c] - ramp.gain[c];
        ramp.step[c] = difference / length;
        if (ramp.step[c] == 0 && difference != 0) {
            ramp.step[c] = difference > 0 ? 1 : -1;
            length = std::abs(difference);
        }
    }
    ramp.rampEnd = length;
}

int DriverCallbackSourceInterface::GetNbAvailableSamples(int frames) {
    if (!HasQueue()) return -1;
    int index = m_readIndex;
    if (m_queue[index].m_free) return 0;
    int sum = 0;
    for (int n = 0; n < m_bufferCount; ++n) {
        const Buffer& slot = m_queue[index];
        if (slot.m_free) return sum;
        sum += slot.m_size / m_frameSize - slot.m_framePosition;
        if (sum >= frames) return frames;
        index = NextIndex(index);
    }
    return -1;
}

void DriverCallbackSourceInterface::FillDirect(int* mix, int frames) {
    Ramp ramp;
    StartRamp(ramp, frames, GetNbAvailableSamples(frames));

    Buffer* first = &m_queue[m_readIndex];
    if (first->m_fraction != 0) {
        // Left mid-frame by an interpolating fill.
        first->m_framePosition += 1;
        first->m_fraction = 0;
    }
    bool mono = m_trackParams.m_channels == 1;
    int done = 0;
    while (done < frames) {
        Buffer& slot = m_queue[m_readIndex];
        if (slot.m_free) break;
        int left = std::max(slot.m_size / m_frameSize - slot.m_framePosition, 0);
        int n = std::min(frames - done, left);
        if (n > 0 && !ramp.silent) {
            const int16_t* samples =
                reinterpret_cast<const int16_t*>(slot.m_data) + static_cast<size_t>(slot.m_framePosition) * (mono ? 1 : 2);
            MixFrames(mix, done, n, ramp, DirectSource{samples, mono});
        }
        m_byteOffset += n * m_frameSize;
        done += n;
        if (n < left) {
            slot.m_framePosition += n;
            break;
        }
        slot.m_free = true;
        m_readIndex = NextIndex(m_readIndex);
        if (m_queue[m_readIndex].m_free) break;
    }
    m_currentGains[0] = ramp.silent ? 0 : ramp.gain[0];
    m_currentGains[1] = ramp.silent ? 0 : ramp.gain[1];
}

void DriverCallbackSourceInterface::FillInterpolated(int* mix, int frames, int step) {
    bool mono = m_trackParams.m_channels == 1;
    int64_t advance = static_cast<int64_t>(frames) * step;
    int64_t needed = (advance >> kQ14Shift) + 3;
    if (needed > INT_MAX / 8) {
        m_state = STATE_UNUSABLE;
        return;
    }
    // Two frames more than the copy may fill: the last frames read for interpolation are
    // held at the last sample when the data ends inside the block.
    auto* work = static_cast<int16_t*>(DriverCallbackInterface::GetWorkBuffer(static_cast<int>((needed + 2) * 4)));
    if (!work) {
        m_state = STATE_UNUSABLE;
        return;
    }
    int64_t start = m_queue[m_readIndex].m_fraction;
    int copied = GetWorkData(reinterpret_cast<uint8_t*>(work), static_cast<int>(needed) * m_frameSize, advance);
    int copiedFrames = copied / m_frameSize;
    int possible = static_cast<int>((static_cast<int64_t>(copiedFrames) * kQ14One) / step);
    int available = possible - 1;
    int produced = std::max(std::min(frames, available), 0);

    Ramp ramp;
    StartRamp(ramp, frames, available);
    if (copiedFrames > 0 && produced > 0 && !ramp.silent) {
        int channels = mono ? 1 : 2;
        for (int pad = copiedFrames; pad < copiedFrames + 2; ++pad) {
            for (int c = 0; c < channels; ++c) work[pad * channels + c] = work[(copiedFrames - 1) * channels + c];
        }
        MixFrames(mix, 0, produced, ramp, InterpolatedSource{work, start, step, mono});
    }
    m_currentGains[0] = ramp.silent ? 0 : ramp.gain[0];
    m_currentGains[1] = ramp.silent ? 0 : ramp.gain[1];
}

int DriverCallbackSourceInterface::GetWorkData(uint8_t* buffer, int bytes, int64_t advance) {
    int copied = 0;
    int64_t consumedFrames = 0;
    while (true) {
        Buffer& slot = m_queue[m_readIndex];
        if (slot.m_free) break;
        int slotFrames = slot.m_size / m_frameSize;
        int bytePosition = slot.m_framePosition * m_frameSize;
        int have = std::max(slotFrames * m_frameSize - bytePosition, 0);
        int wanted = bytes - copied;
        int take = std::min(wanted, have);
        if (take > 0) std::memcpy(buffer + copied, slot.m_data + bytePosition, static_cast<size_t>(take));
        copied += take;

        int oldPosition = slot.m_framePosition;
        int64_t fraction = slot.m_fraction + advance;
        int64_t newPosition = oldPosition + (fraction >> kQ14Shift);
        slot.m_fraction = static_cast<int>(fraction & kQ14FractionMask);
        if (have >= wanted || newPosition < slotFrames) {
            slot.m_framePosition = static_cast<int>(std::min<int64_t>(newPosition, slotFrames));
            consumedFrames += slot.m_framePosition - oldPosition;
            if (have >= wanted) break;
            int next = NextIndex(m_readIndex);
            if (!m_queue[next].m_free) {
                // The first frame of the next buffer, to interpolate across the boundary.
                if (bytes - copied >= m_frameSize) {
                    std::memcpy(buffer + copied, m_queue[next].m_data, static_cast<size_t>(m_frameSize));
                    copied += m_frameSize;
                }
            } else {
                slot.m_free = true;
                m_readIndex = next;
            }
            break;
        }
        // Played past the end: the rest of the advance, fraction included, goes on in the
        // next buffer.
        consumedFrames += slotFrames - oldPosition;
        advance = ((newPosition - slotFrames) << kQ14Shift) + slot.m_fraction;
        slot.m_free = true;
        m_readIndex = NextIndex(m_readIndex);
    }
    m_byteOffset += static_cast<int>(consumedFrames * m_frameSize);
    return copied;
}

}  // namespace zun

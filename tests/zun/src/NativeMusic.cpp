/*
 * Builds test containers while keeping a copy of the samples put in, so that decoded output can be
 * compared with its source. Tone and Level both end in Samples, which stores the copy and writes
 * the segment. State then lists those segments by number, and NativePlayer decodes the finished
 * bytes.
 */
#include "tests/zun/src/NativeMusic.h"

#include "zun/src/DecoderNative.h"

namespace zuntest {

NativeMusic::NativeMusic(int channelCount, int sampleRate) : channels(channelCount), rate(sampleRate) {
    writer.Format(1, static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), static_cast<uint16_t>(2 * channels));
}

int NativeMusic::Samples(const std::vector<int16_t>& samples, const std::vector<int32_t>& cues) {
    segments.push_back(samples);
    // The number returned here also indexes segments, so a segment written past this method would
    // shift the later lookups.
    return writer.Segment(ToBytes(samples), static_cast<int32_t>(samples.size() / channels), cues);
}

int NativeMusic::Tone(double frequency, int frames, const std::vector<int32_t>& cues, double amplitude) {
    std::vector<int16_t> samples = zuntest::Tone(frequency, frames, channels, rate, amplitude, true);
    // A little noise of its own makes every frame of every segment tell where it is.
    uint32_t noise = 12345u + 977u * static_cast<uint32_t>(segments.size());
    for (int16_t& sample : samples) {
        noise = noise * 1103515245u + 12345u;
        // Adds -650 to 650 without clamping, so the amplitude must leave that much headroom.
        sample = static_cast<int16_t>(sample + static_cast<int>((noise >> 16) % 1301) - 650);
    }
    return Samples(samples, cues);
}

int NativeMusic::Level(int16_t value, int frames, const std::vector<int32_t>& cues) {
    return Samples(std::vector<int16_t>(static_cast<size_t>(frames) * channels, value), cues);
}

int NativeMusic::State(const std::string& name, const std::vector<int>& list, int32_t entryFlag, int32_t loops,
                       int32_t playToEnd) {
    int playlist = writer.Playlist();
    int group = writer.Group(playlist);
    // The writer takes playToEnd before loops, the reverse of State's own order.
    for (int segment : list) writer.Element(playlist, group, segment, entryFlag, playToEnd, loops);
    writer.State(name, playlist);
    return states++;
}

// Covers only the states added so far, so call it after the last State.
void NativeMusic::AllowAll(int rule) {
    for (int from = 0; from < states; ++from) {
        for (int to = 0; to < states; ++to) {
            if (from != to) writer.Transition(from, to, rule);
        }
    }
}

int16_t NativeMusic::At(int segment, int frame, int channel) const {
    return segments[static_cast<size_t>(segment)][static_cast<size_t>(frame) * channels + channel];
}

std::vector<int16_t> NativeMusic::Frames(int segment, int first, int count) const {
    return Slice(segments[static_cast<size_t>(segment)], static_cast<size_t>(first) * channels,
                 static_cast<size_t>(count) * channels);
}

// Wraps by frame: 200 frames from 900 of a 1000-frame segment give 900 to 999, then 0 to 99. An
// empty segment would divide by zero.
std::vector<int16_t> NativeMusic::Looped(int segment, int first, int count) const {
    std::vector<int16_t> out;
    int frames = static_cast<int>(segments[static_cast<size_t>(segment)].size()) / channels;
    out.reserve(static_cast<size_t>(count) * channels);
    for (int i = 0; i < count; ++i) {
        std::vector<int16_t> frame = Frames(segment, (first + i) % frames, 1);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// m_native points into m_memory's cursor, so m_memory must stay declared first.
NativePlayer::NativePlayer(std::vector<uint8_t> bytes)
    : m_memory(std::move(bytes), zun::DecoderNativeFactory),
      m_native(static_cast<zun::DecoderNativeCursor*>(m_memory.Cursor())) {}

// Shifting the gain first keeps the product within 32 bits: 2^29 becomes 16384, and a sample of
// 1000 gives 500.
int32_t Faded(int32_t gain, int16_t sample) { return ((gain >> 15) * sample) >> 15; }

int16_t Saturated(int32_t value) {
    return static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

}  // namespace zuntest

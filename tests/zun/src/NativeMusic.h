#pragma once
// Interactive music for the tests: containers whose segments are distinct tones (or other
// known samples), played through the cursor of decoder type 4 with access to its
// sequencer, so tests can judge what is heard against the segments' own samples.

#include <memory>
#include <string>
#include <vector>

#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DecoderNativeCursor.h"
#include "zun/src/ZunNativeSubDecoder.h"

namespace zuntest {

// A 16-bit PCM container under construction, remembering each segment's samples.
class NativeMusic {
public:
    explicit NativeMusic(int channels = 1, int rate = 8000);

    // A cosine (its first sample is its peak, so an onset shows in one frame) over a
    // little noise of the segment's own, so no two frames are alike.
    int Tone(double frequency, int frames, const std::vector<int32_t>& cues = {}, double amplitude = 0.4);
    // A constant level.
    int Level(int16_t value, int frames, const std::vector<int32_t>& cues = {});
    int Samples(const std::vector<int16_t>& samples, const std::vector<int32_t>& cues = {});
    // A state named name playing a new playlist with one sequential group of the given
    // segments, each entered at its start (entry flag 1) or its entry cue.
    int State(const std::string& name, const std::vector<int>& segments, int32_t entryFlag = 0, int32_t loops = 1,
              int32_t playToEnd = 0);
    int Rule(const NativeWriter::Rule& rule) { return writer.AddRule(rule); }
    // Allows the change from each state to each other one with the rule.
    void AllowAll(int rule);

    // Frame f of a segment (mono: sample f).
    int16_t At(int segment, int frame, int channel = 0) const;
    std::vector<int16_t> Frames(int segment, int first, int count) const;
    // Frames [first, first + count) of the segment looped without end.
    std::vector<int16_t> Looped(int segment, int first, int count) const;

    NativeWriter writer;
    std::vector<std::vector<int16_t>> segments;
    int channels;
    int rate;
    int states = 0;
};

// A cursor over a container, with its sequencer.
class NativePlayer {
public:
    explicit NativePlayer(std::vector<uint8_t> bytes);
    explicit NativePlayer(const NativeMusic& music) : NativePlayer(music.writer.Bytes()) {}

    zun::DecoderNativeCursor* operator->() { return m_native; }
    zun::DecoderNativeCursor* Cursor() { return m_native; }
    zun::ZunNativeSubDecoder* Sequencer() { return m_native->GetSequencer(); }
    MemoryCursor& Memory() { return m_memory; }

    // One decode call of frames frames.
    std::vector<int16_t> Take(int frames) { return m_memory.Take(frames); }
    // Queues a state change.
    void Request(const char* name) { m_native->SetInteractiveMusicState(name); }

private:
    MemoryCursor m_memory;
    zun::DecoderNativeCursor* m_native;
};

// A sample under a fade at gain (1.0 = 2^30), as the mixer computes it.
int32_t Faded(int32_t gain, int16_t sample);
int16_t Saturated(int32_t value);

}  // namespace zuntest

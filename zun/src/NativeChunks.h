#pragma once
// The records of the interactive-music container ("ZunN" files, extension "zna") as they
// are kept after parsing. Each record is filled from the file's little-endian fields; a
// record shorter in the file than here leaves the remaining fields at their defaults.

#include <cstdint>

namespace zun {

// The "Afmt" chunk: the format of the audio data.
struct NativeAudioFormat {
    static constexpr int16_t kPCM = 1;
    static constexpr int16_t kMSADPCM = 2;
    static constexpr int16_t kIMAADPCM = 17;

    int16_t m_formatTag = 0;
    int16_t m_channels = 0;
    int32_t m_sampleRate = 0;
    // Bytes per frame for PCM, bytes per block for ADPCM.
    int16_t m_blockAlign = 0;
    // Always 16 once parsed: every codec outputs 16-bit samples.
    int16_t m_bitsPerSample = 0;
};

// The file header and the audio format.
struct NativeChunks {
    char m_magic[4] = {0, 0, 0, 0};
    uint32_t m_headerSize = 0;
    // Bytes 8 to 19, kept as read.
    uint32_t m_headerWords[3] = {0, 0, 0};
    // Absolute file offset of the audio data; segment offsets count from here.
    uint32_t m_dataOffset = 0;
    NativeAudioFormat m_format;
};

// The "Msae" chunk: the coefficient pairs of Microsoft ADPCM data.
struct FmtExtendedInfos {
    static constexpr int kMaxCoefficients = 256;

    uint16_t m_size = 0;
    uint16_t m_samplesPerBlock = 0;
    int16_t m_coefficientCount = 0;
    int16_t m_coefficients[kMaxCoefficients][2] = {};
};

// A "Segm" record: one stretch of the audio data.
struct AudioSegment {
    int32_t m_offset = 0;
    int32_t m_byteSize = 0;
    int32_t m_sampleCount = 0;
};

// A "Rule" record: how a change of music state is performed.
struct TransitionRule {
    // 1: go back to the segment that is fading out; otherwise start the next element.
    int32_t m_type = 0;
    // 0: switch at once; otherwise at the exit cue, the value also anchoring the fade-out
    // (4 next cue, 5 next cue from the fourth on, 6 exit cue).
    int32_t m_syncMode = 0;
    // 1: the new segment starts at its first cue, otherwise at its entry cue.
    int32_t m_entryFlag = 0;
    // 1: the old segment may play to its last cue, otherwise to its exit cue.
    int32_t m_endMode = 0;
    float m_fadeInLength = 0.0f;
    float m_fadeInEnd = 0.0f;
    float m_fadeOutLength = 0.0f;
    float m_fadeOutDelay = 0.0f;
};

// One cell of the transition table: the rule for changing from one state to another.
struct TransitionParams {
    // -1 when the change is not allowed.
    int32_t m_rule = -1;
    // Non-zero: the destination playlist is reset before its first element is taken.
    int32_t m_reset = 0;
};

// A "Plst" record.
struct PlaylistInfos {
    // 0: a group's elements until it runs out, then the next group; otherwise one element
    // from each group in turn.
    int32_t m_mode = 0;
    int32_t m_loopCount = 1;
};

// A "Grps" record.
struct GroupInfos {
    int32_t m_playlist = 0;
    // 0 sequential, otherwise weighted random.
    int32_t m_selectMode = 0;
    // Random groups: how many recent picks stay excluded; -1 every element.
    int32_t m_noRepeatCount = 0;
    int32_t m_loopCount = 0;
    int32_t m_playCount = 0;
};

// A "Grpe" record: one playlist element and the group that holds it.
struct PlaylistElementInfos {
    int32_t m_playlist = 0;
    // Its position in the playlist's element list.
    int32_t m_element = 0;
    // The group within the playlist.
    int32_t m_group = 0;
    int32_t m_segment = 0;
    int32_t m_entryFlag = 0;
    int32_t m_playToEnd = 0;
    int32_t m_loopCount = 0;
    int32_t m_weight = 0;
};

}  // namespace zun

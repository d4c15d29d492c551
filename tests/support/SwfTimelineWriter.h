#pragma once
// Bodies of the timeline tags, written for tests: place and remove tags, sprites,
// buttons and their sounds, movie sounds, StartSound, video streams and frames, DoAction
// and DoInitAction, and the filter lists of PlaceObject3 and DefineButton2 records. Pass
// them to SwfWriter::addTag (or SwfWriter::tagBytes, for the tags of a sprite) with the
// matching code. Action blocks are given as their raw bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/SwfBitWriter.h"
#include "tests/support/SwfRecordWriter.h"

namespace testsupport {

typedef std::vector<uint8_t> Bytes;

// One clip-event record of a PlaceObject2/3: the event flags (16 bits up to version 5, 32
// bits from 6), the key code of a key press (bit 17), the action block. The record length
// is the block's size (plus the key code byte) unless given.
struct ClipEventRecord {
    uint32_t flags = 0;
    int keyCode = -1;
    Bytes actions;
    int64_t lengthOverride = -1;
};

// PlaceObject2 and PlaceObject3: a field that is set is written with its flag.
struct PlaceRecord {
    int depth = 1;
    std::optional<int> characterId;
    bool move = false;
    std::optional<MatrixRecord> matrix;
    std::optional<CxFormRecord> cxform;
    std::optional<int> ratio;
    std::optional<std::string> name;
    std::optional<int> clipDepth;
    // PlaceObject3 only: a whole FILTERLIST record and the blend mode; the class name, the
    // cache-as-bitmap byte, the visibility byte and the opaque background (RGBA), which the
    // player reads past.
    std::optional<Bytes> filterList;
    std::optional<int> blendMode;
    std::optional<std::string> className;
    std::optional<int> cacheAsBitmap;
    std::optional<int> visible;
    std::optional<uint32_t> opaqueBackground;
    // Written, with the all-events word, when there is at least one (or when forced).
    std::vector<ClipEventRecord> clipEvents;
    bool forceClipActions = false;
};

// PlaceObject (4); without cxform the tag ends after the matrix.
Bytes placeObjectBody(int id, int depth, const MatrixRecord& matrix, const CxFormRecord* cxform = nullptr);
// PlaceObject2 (26) and PlaceObject3 (70); version decides the width of the event flags.
Bytes placeObject2Body(const PlaceRecord& place, int version = 10);
Bytes placeObject3Body(const PlaceRecord& place, int version = 10);
// PlaceObject2 of a new named instance of the character at the depth.
Bytes placeNamedBody(int depth, int characterId, const std::string& name);
Bytes removeObjectBody(int id, int depth);
Bytes removeObject2Body(int depth);
Bytes backgroundColorBody(uint8_t r, uint8_t g, uint8_t b);

// DefineSprite (39): the id, the frame count and the sprite's tags (complete tags, as
// SwfWriter::tagBytes makes them, one after the other).
Bytes defineSpriteBody(int id, int frameCount, const Bytes& tags);
// Tags of a sprite, joined: {code, body} pairs.
Bytes spriteTags(const std::vector<std::pair<int, Bytes>>& tags);

// One button record. The states are the flag byte's bits: up 0x01, over 0x02, down 0x04,
// hit test 0x08. DefineButton2 records also carry a colour transform (identity unless
// given), the filter list and the blend mode when set.
struct ButtonRecordFields {
    int states = 0x01;
    int characterId = 1;
    int depth = 1;
    MatrixRecord matrix;
    std::optional<CxFormRecord> cxform;
    std::optional<Bytes> filterList;
    std::optional<int> blendMode;
};

// One condition record of a DefineButton2: conditions and the block. The size field is
// the record's own size (0 for the last record) unless given.
struct ConditionActionFields {
    int conditions = 0;
    Bytes actions;
    std::optional<int> sizeOverride;
};

Bytes defineButtonBody(int id, const std::vector<ButtonRecordFields>& records, const Bytes& actions);
// The action offset points at the first condition record (0 without any) unless given.
Bytes defineButton2Body(int id, bool trackAsMenu, const std::vector<ButtonRecordFields>& records,
                        const std::vector<ConditionActionFields>& conditions, std::optional<int> offsetOverride = {});

struct EnvelopePoint {
    uint32_t position = 0;
    uint16_t left = 0;
    uint16_t right = 0;
};

struct SoundInfoFields {
    bool stop = false;
    bool noMultiple = false;
    std::optional<uint32_t> inPoint;
    std::optional<uint32_t> outPoint;
    std::optional<uint16_t> loops;
    std::optional<std::vector<EnvelopePoint>> envelope;
};
void writeSoundInfo(SwfBitWriter& out, const SoundInfoFields& info);

// DefineButtonSound (17): four entries, sound id 0 for none (no SOUNDINFO follows it).
struct ButtonSoundFields {
    int soundId = 0;
    SoundInfoFields info;
};
Bytes defineButtonSoundBody(int buttonId, const std::vector<ButtonSoundFields>& entries);

// DefineSound (14): format 4 bits, rate index 2 bits, 16-bit flag, stereo flag, the
// sample count, then the data as given.
Bytes defineSoundBody(int id, int format, int rateIndex, bool sixteenBits, bool stereo, uint32_t sampleCount,
                      const Bytes& data);
Bytes startSoundBody(int soundId, const SoundInfoFields& info);

Bytes defineVideoStreamBody(int id, int frameCount, int width, int height, int deblocking, bool smoothing, int codec);
Bytes videoFrameBody(int streamId, int frame, const Bytes& data = {});

Bytes doActionBody(const Bytes& actions);
Bytes doInitActionBody(int spriteId, const Bytes& actions);

// FILTERLIST records: the count byte, then the filters as written by the helpers below.
Bytes filterList(const std::vector<Bytes>& filters);
// Values in the record's own units: FIXED as raw 16.16, FIXED8 as raw 8.8.
Bytes blurFilter(int32_t blurX, int32_t blurY, int passes);
Bytes dropShadowFilter(const uint8_t rgba[4], int32_t blurX, int32_t blurY, int32_t angle, int32_t distance,
                       int16_t strength, uint8_t flags);
Bytes glowFilter(const uint8_t rgba[4], int32_t blurX, int32_t blurY, int16_t strength, uint8_t flags);
// 20 floats, row by row: four multipliers and an offset for each of r, g, b, a.
Bytes colorMatrixFilter(const float values[20]);
// Filters that are read past: a bevel (27 bytes of parameters), a gradient glow (id 4) or
// gradient bevel (7) with `colors` colours, a convolution of width x height.
Bytes bevelFilter();
Bytes gradientFilter(int id, int colors);
Bytes convolutionFilter(int width, int height);

}  // namespace testsupport

/*
 * Builds the bodies of tags that place and remove objects, nest sprites, define buttons, carry
 * actions, and describe sound and video, along with the filter records that placements and buttons
 * embed. Data flows from the inside out: filter functions return bytes, filterList joins them, and
 * a place or button record copies the result in unchanged; spriteTags does the same for
 * defineSpriteBody. Optional members drive both the flag bits and the fields behind them. Lengths
 * and offsets are worked out here unless an override is given, which then goes out as is, even if
 * it contradicts the data.
 */
#include "tests/support/SwfTimelineWriter.h"

#include "tests/support/SwfWriter.h"

namespace testsupport {

namespace {

// Lies above the low 16 bits, so it fits only in the 32-bit flags written for version 6 and up.
constexpr uint32_t kKeyPressFlag = 1u << 17;

// The union, the flags of each event and the end marker must share one width, so all three go
// through here with the same version.
void writeEventFlags(SwfBitWriter& out, uint32_t flags, int version) {
    if (version <= 5)
        out.writeU16(flags);
    else
        out.writeU32(flags);
}

void writeClipEvents(SwfBitWriter& out, const std::vector<ClipEventRecord>& events, int version) {
    out.writeU16(0);  // reserved
    // The list opens with the union of the flags of its events; flags 1 and 4 give 5.
    uint32_t all = 0;
    for (const ClipEventRecord& event : events) all |= event.flags;
    writeEventFlags(out, all, version);
    for (const ClipEventRecord& event : events) {
        writeEventFlags(out, event.flags, version);
        const bool keyPress = (event.flags & kKeyPressFlag) && event.keyCode >= 0;
        // The key code byte counts towards the length, so 5 action bytes with a key code give 6.
        // Leaving it out would make a reader start the next event one byte early.
        const int64_t length =
            event.lengthOverride >= 0 ? event.lengthOverride : int64_t(event.actions.size()) + (keyPress ? 1 : 0);
        out.writeU32(static_cast<uint32_t>(length));
        if (keyPress) out.writeU8(static_cast<uint32_t>(event.keyCode));
        out.writeBytes(event.actions);
    }
    // Zero flags end the list, so an event whose own flags are 0 would be taken for the end.
    writeEventFlags(out, 0, version);
}

// Serves both place tags. After the depth, fields follow the flags from the low bit up, first byte
// before second, with two exceptions: the class name comes straight after the depth and the clip
// actions come last. Members that belong to the newer tag are dropped without notice when place3
// is false.
Bytes placeBody(const PlaceRecord& p, bool place3, int version) {
    SwfBitWriter out;
    // Forcing with no events still writes a complete empty list: 2 + 4 + 4 = 10 bytes from version
    // 6, 6 bytes before.
    const bool clipActions = !p.clipEvents.empty() || p.forceClipActions;
    // High bit first: a name and a character id alone give 0x20 + 0x02 = 0x22.
    out.writeBool(clipActions);
    out.writeBool(p.clipDepth.has_value());
    out.writeBool(p.name.has_value());
    out.writeBool(p.ratio.has_value());
    out.writeBool(p.cxform.has_value());
    out.writeBool(p.matrix.has_value());
    out.writeBool(p.characterId.has_value());
    out.writeBool(p.move);
    if (place3) {
        // The second flag byte exists only in the newer tag; a filter list alone gives 0x01.
        out.writeUInt(0, 1);
        out.writeBool(p.opaqueBackground.has_value());
        out.writeBool(p.visible.has_value());
        out.writeBool(false);  // image
        out.writeBool(p.className.has_value());
        out.writeBool(p.cacheAsBitmap.has_value());
        out.writeBool(p.blendMode.has_value());
        out.writeBool(p.filterList.has_value());
    }
    out.writeU16(static_cast<uint32_t>(p.depth));
    if (place3 && p.className) out.writeString(*p.className);
    if (p.characterId) out.writeU16(static_cast<uint32_t>(*p.characterId));
    if (p.matrix) writeMatrix(out, *p.matrix);
    if (p.cxform) writeCxForm(out, *p.cxform, true);
    if (p.ratio) out.writeU16(static_cast<uint32_t>(*p.ratio));
    if (p.name) out.writeString(*p.name);
    if (p.clipDepth) out.writeU16(static_cast<uint32_t>(*p.clipDepth));
    if (place3 && p.filterList) out.writeBytes(*p.filterList);
    if (place3 && p.blendMode) out.writeU8(static_cast<uint32_t>(*p.blendMode));
    if (place3 && p.cacheAsBitmap) out.writeU8(static_cast<uint32_t>(*p.cacheAsBitmap));
    if (place3 && p.visible) out.writeU8(static_cast<uint32_t>(*p.visible));
    if (place3 && p.opaqueBackground) out.writeU32(*p.opaqueBackground);
    if (clipActions) writeClipEvents(out, p.clipEvents, version);
    return out.bytes();
}

void writeButtonRecord(SwfBitWriter& out, const ButtonRecordFields& r, bool button2) {
    // Only four state bits are kept. A record needs a state, or a filter or blend flag in the
    // newer form, because a zero byte here reads as the end of the records.
    uint32_t flags = static_cast<uint32_t>(r.states) & 0x0F;
    if (button2 && r.filterList) flags |= 0x10;
    if (button2 && r.blendMode) flags |= 0x20;
    out.writeU8(flags);
    out.writeU16(static_cast<uint32_t>(r.characterId));
    out.writeU16(static_cast<uint32_t>(r.depth));
    writeMatrix(out, r.matrix);
    if (!button2) return;
    // The newer form has no flag for the colour transform, so a default one is written when none
    // is given. Skipping it would shift the filter list and blend mode.
    writeCxForm(out, r.cxform ? *r.cxform : CxFormRecord(), true);
    if (r.filterList) out.writeBytes(*r.filterList);
    if (r.blendMode) out.writeU8(static_cast<uint32_t>(*r.blendMode));
}

// Takes a raw 16.16 value and does not scale it: 1.0 is passed as 65536.
void writeFixed(SwfBitWriter& out, int32_t raw) { out.writeS32(raw); }

void writeColor(SwfBitWriter& out, const uint8_t rgba[4]) {
    for (int i = 0; i < 4; ++i) out.writeU8(rgba[i]);
}

}  // namespace

Bytes placeObjectBody(int id, int depth, const MatrixRecord& matrix, const CxFormRecord* cxform) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    out.writeU16(static_cast<uint32_t>(depth));
    writeMatrix(out, matrix);
    // No flag tells of the transform; a reader knows it is there from the bytes left in the tag. A
    // null pointer leaves it out, and the format has no alpha terms here, hence false.
    if (cxform) writeCxForm(out, *cxform, false);
    return out.bytes();
}

Bytes placeObject2Body(const PlaceRecord& place, int version) { return placeBody(place, false, version); }

Bytes placeObject3Body(const PlaceRecord& place, int version) { return placeBody(place, true, version); }

Bytes placeNamedBody(int depth, int characterId, const std::string& name) {
    PlaceRecord place;
    place.depth = depth;
    place.characterId = characterId;
    place.name = name;
    return placeObject2Body(place);
}

Bytes removeObjectBody(int id, int depth) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    out.writeU16(static_cast<uint32_t>(depth));
    return out.bytes();
}

Bytes removeObject2Body(int depth) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(depth));
    return out.bytes();
}

Bytes backgroundColorBody(uint8_t r, uint8_t g, uint8_t b) {
    SwfBitWriter out;
    writeRgb(out, r, g, b);
    return out.bytes();
}

// The frame count is written as given and not compared with the tags. No end tag is added, so the
// caller includes one in the tags.
Bytes defineSpriteBody(int id, int frameCount, const Bytes& tags) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    out.writeU16(static_cast<uint32_t>(frameCount));
    out.writeBytes(tags);
    return out.bytes();
}

Bytes spriteTags(const std::vector<std::pair<int, Bytes>>& tags) {
    Bytes joined;
    for (const auto& tag : tags) {
        const Bytes bytes = SwfWriter::tagBytes(tag.first, tag.second);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    return joined;
}

Bytes defineButtonBody(int id, const std::vector<ButtonRecordFields>& records, const Bytes& actions) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    for (const ButtonRecordFields& record : records) writeButtonRecord(out, record, false);
    // Zero flags close the record list; the actions then run to the end of the tag.
    out.writeU8(0);
    out.writeBytes(actions);
    return out.bytes();
}

Bytes defineButton2Body(int id, bool trackAsMenu, const std::vector<ButtonRecordFields>& records,
                        const std::vector<ConditionActionFields>& conditions, std::optional<int> offsetOverride) {
    // The records are built apart because their total size is needed for the offset, which is
    // written before them.
    SwfBitWriter recordBytes;
    for (const ButtonRecordFields& record : records) writeButtonRecord(recordBytes, record, true);
    recordBytes.writeU8(0);
    const Bytes& recordsWritten = recordBytes.bytes();

    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    out.writeU8(trackAsMenu ? 1 : 0);
    // From the start of the offset field to the first condition record.
    const int offset = conditions.empty() ? 0 : 2 + static_cast<int>(recordsWritten.size());
    out.writeU16(static_cast<uint32_t>(offsetOverride ? *offsetOverride : offset));
    out.writeBytes(recordsWritten);
    for (size_t i = 0; i < conditions.size(); ++i) {
        const ConditionActionFields& condition = conditions[i];
        const bool last = i + 1 == conditions.size();
        // Size 0 marks the last condition. Otherwise it is the distance to the next one, the 4
        // covering the size and condition fields: 6 action bytes give 10.
        const int size = last ? 0 : 4 + static_cast<int>(condition.actions.size());
        out.writeU16(static_cast<uint32_t>(condition.sizeOverride ? *condition.sizeOverride : size));
        out.writeU16(static_cast<uint32_t>(condition.conditions));
        out.writeBytes(condition.actions);
    }
    return out.bytes();
}

// Two reserved and six flag bits fill one byte, and the fields then follow from the low bit up. An
// in point with loops gives 0x01 + 0x04 = 0x05.
void writeSoundInfo(SwfBitWriter& out, const SoundInfoFields& info) {
    out.writeUInt(0, 2);
    out.writeBool(info.stop);
    out.writeBool(info.noMultiple);
    out.writeBool(info.envelope.has_value());
    out.writeBool(info.loops.has_value());
    out.writeBool(info.outPoint.has_value());
    out.writeBool(info.inPoint.has_value());
    if (info.inPoint) out.writeU32(*info.inPoint);
    if (info.outPoint) out.writeU32(*info.outPoint);
    if (info.loops) out.writeU16(*info.loops);
    if (!info.envelope) return;
    // The count is one byte, so up to 255 points of 8 bytes each. An envelope that is present but
    // empty still writes a zero count.
    out.writeU8(static_cast<uint32_t>(info.envelope->size()));
    for (const EnvelopePoint& point : *info.envelope) {
        out.writeU32(point.position);
        out.writeU16(point.left);
        out.writeU16(point.right);
    }
}

Bytes defineButtonSoundBody(int buttonId, const std::vector<ButtonSoundFields>& entries) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(buttonId));
    for (const ButtonSoundFields& entry : entries) {
        out.writeU16(static_cast<uint32_t>(entry.soundId));
        // Sound id 0 means no sound for that button state, and no sound info may follow it.
        if (entry.soundId != 0) writeSoundInfo(out, entry.info);
    }
    return out.bytes();
}

Bytes defineSoundBody(int id, int format, int rateIndex, bool sixteenBits, bool stereo, uint32_t sampleCount,
                      const Bytes& data) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    // These four fields share one byte: format 2, rate index 3, 16 bits and stereo give 0010 11 1
    // 1, or 0x2F. The sample count after it is the caller's and is not derived from the data.
    out.writeUInt(static_cast<uint32_t>(format), 4);
    out.writeUInt(static_cast<uint32_t>(rateIndex), 2);
    out.writeBool(sixteenBits);
    out.writeBool(stereo);
    out.writeU32(sampleCount);
    out.writeBytes(data);
    return out.bytes();
}

Bytes startSoundBody(int soundId, const SoundInfoFields& info) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(soundId));
    writeSoundInfo(out, info);
    return out.bytes();
}

Bytes defineVideoStreamBody(int id, int frameCount, int width, int height, int deblocking, bool smoothing, int codec) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    out.writeU16(static_cast<uint32_t>(frameCount));
    out.writeU16(static_cast<uint32_t>(width));
    out.writeU16(static_cast<uint32_t>(height));
    // Five reserved bits, two for deblocking (0 to 3) and one for smoothing fill a byte:
    // deblocking 2 with smoothing gives 0x05.
    out.writeUInt(0, 5);
    out.writeUInt(static_cast<uint32_t>(deblocking), 2);
    out.writeBool(smoothing);
    out.writeU8(static_cast<uint32_t>(codec));
    return out.bytes();
}

Bytes videoFrameBody(int streamId, int frame, const Bytes& data) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(streamId));
    out.writeU16(static_cast<uint32_t>(frame));
    out.writeBytes(data);
    return out.bytes();
}

Bytes doActionBody(const Bytes& actions) { return actions; }

Bytes doInitActionBody(int spriteId, const Bytes& actions) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(spriteId));
    out.writeBytes(actions);
    return out.bytes();
}

// Filters carry no length, only their leading id byte, so each must be complete or the ones after
// it are misread. The count byte allows 255.
Bytes filterList(const std::vector<Bytes>& filters) {
    SwfBitWriter out;
    out.writeU8(static_cast<uint32_t>(filters.size()));
    for (const Bytes& filter : filters) out.writeBytes(filter);
    return out.bytes();
}

Bytes blurFilter(int32_t blurX, int32_t blurY, int passes) {
    SwfBitWriter out;
    out.writeU8(1);
    writeFixed(out, blurX);
    writeFixed(out, blurY);
    // The passes sit in the high five bits, so 3 passes give 0x18.
    out.writeUInt(static_cast<uint32_t>(passes), 5);
    out.writeUInt(0, 3);
    return out.bytes();
}

Bytes dropShadowFilter(const uint8_t rgba[4], int32_t blurX, int32_t blurY, int32_t angle, int32_t distance,
                       int16_t strength, uint8_t flags) {
    SwfBitWriter out;
    out.writeU8(0);
    writeColor(out, rgba);
    writeFixed(out, blurX);
    writeFixed(out, blurY);
    writeFixed(out, angle);
    writeFixed(out, distance);
    // Strength is a raw 8.8 value, 256 for 1.0.
    out.writeS16(strength);
    out.writeU8(flags);
    return out.bytes();
}

// Laid out like the drop shadow but without angle and distance, 16 bytes in all.
Bytes glowFilter(const uint8_t rgba[4], int32_t blurX, int32_t blurY, int16_t strength, uint8_t flags) {
    SwfBitWriter out;
    out.writeU8(2);
    writeColor(out, rgba);
    writeFixed(out, blurX);
    writeFixed(out, blurY);
    out.writeS16(strength);
    out.writeU8(flags);
    return out.bytes();
}

Bytes colorMatrixFilter(const float values[20]) {
    SwfBitWriter out;
    out.writeU8(6);
    for (int i = 0; i < 20; ++i) out.writeFloat(values[i]);
    return out.bytes();
}

Bytes bevelFilter() {
    SwfBitWriter out;
    out.writeU8(3);
    // Filler of the length a bevel has after its id: two colours (8), four fixed values (16),
    // strength (2) and flags (1). It checks sizes, not values.
    for (int i = 0; i < 27; ++i) out.writeU8(0x5A);
    return out.bytes();
}

Bytes gradientFilter(int id, int colors) {
    SwfBitWriter out;
    out.writeU8(static_cast<uint32_t>(id));
    out.writeU8(static_cast<uint32_t>(colors));
    // Each colour takes 4 bytes plus 1 for its ratio, and 19 bytes of fixed fields follow; 2
    // colours give 29 bytes of filler.
    for (int i = 0; i < 19 + 5 * colors; ++i) out.writeU8(0xA5);
    return out.bytes();
}

Bytes convolutionFilter(int width, int height) {
    SwfBitWriter out;
    out.writeU8(5);
    out.writeU8(static_cast<uint32_t>(width));
    out.writeU8(static_cast<uint32_t>(height));
    out.writeFloat(1.0f);
    out.writeFloat(0.0f);
    // One float per matrix cell, after the divisor and bias: a 3 by 3 matrix takes 36 bytes and
    // makes the whole filter 52.
    for (int i = 0; i < width * height; ++i) out.writeFloat(0.5f);
    const uint8_t transparent[4] = {0, 0, 0, 0};
    writeColor(out, transparent);
    out.writeU8(0);
    return out.bytes();
}

}  // namespace testsupport

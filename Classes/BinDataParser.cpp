// Reading the binary skeleton and atlas data into the runtime's data model. Every read is
// bounded by the data; a count is refused at once when its records cannot fit in what is
// left, so a lying count costs neither time nor memory.

#include "Classes/BinDataParser.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/dbones/DataDerivation.h"
#include "platform/engine/Log.h"

using namespace dbones;

namespace {

// The smallest size of each record, for the count checks.
constexpr size_t kKeyBytes = 12;
// An absent transform block is just its u16 flag; a present one adds eight floats, 34 bytes in
// all.
constexpr size_t kMinTransformBlock = 2;
constexpr size_t kMinFrame = 4 + 2 + 2;
// Optional parts count as absent: 8 for the frame, 2 for visible, 16 for four 4-byte values, 2 for
// the transform flag and 2 for the colour flag make 30 bytes.
constexpr size_t kMinTransformFrame = kMinFrame + 2 + 4 + 4 + 4 + 4 + kMinTransformBlock + 2;
// Includes the bone key, which readAnimation reads after readTimeline has returned: 12 + 12 = 24
// bytes.
constexpr size_t kMinTimeline = 4 + 4 + 4 + kKeyBytes;
constexpr size_t kMinAnimation = kKeyBytes + 2 + 4 * 4 + 4 + 4;
constexpr size_t kMinDisplay = kKeyBytes + 2 + kMinTransformBlock;
constexpr size_t kMinSlot = 2 * kKeyBytes + 4 + 2 + 2;
constexpr size_t kMinSkin = kKeyBytes + 4;
constexpr size_t kMinBone = kKeyBytes + 2 + 4 + 4 + 2 + kMinTransformBlock;
constexpr size_t kMinArmature = kKeyBytes + 4 + 4 + 2;
constexpr size_t kRegionBytes = kKeyBytes + 4 * 4;

const char kSupportedVersion[] = "2.3";

// A cursor over borrowed bytes whose failure sticks. After one failed read nothing remains, so
// later reads give 0 or null without touching memory, and a caller may read a run of fields and
// test ok() once at the end. A copy has a position of its own, which readSlot uses to look ahead.
class Reader {
public:
    // Null data counts as empty whatever size says, so the first read fails instead of following
    // the pointer.
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    bool ok() const { return m_ok; }
    size_t remaining() const { return m_size - m_pos; }
    void fail() {
        m_ok = false;
        m_pos = m_size;
    }

    // The low byte comes first: the bytes 86 19 (hex) give 0x1986.
    uint16_t u16() {
        const uint8_t* p = take(2);
        return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
    }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() {
        const uint8_t* p = take(4);
        // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        return p ? static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24
                 : 0;
    }
    int32_t s32() { return static_cast<int32_t>(u32()); }
    // The bits are taken as they are, so NaN and infinities get through; callers that can't bear
    // them test for themselves.
    float f32() {
        uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    StringFindKey key() {
        // Declared one after another so that the hashes are read in file order; as arguments of
        // one call their order would be unspecified.
        uint32_t a = u32(), b = u32(), c = u32();
        return StringFindKey::fromHashes(a, b, c);
    }
    const uint8_t* take(size_t n) {
        // Compared with what is left rather than as m_pos + n, which could wrap for a huge n. A
        // read that is too long consumes nothing useful: the cursor goes to the end.
        if (!m_ok || n > remaining()) {
            fail();
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    // A count of records of at least minBytes each: refused when they cannot fit.
    bool fits(uint64_t count, size_t minBytes) {
        // Dividing avoids the overflow that count * minBytes could have. With 100 bytes left and
        // 28-byte regions, 100 / 28 = 3, so a count of 3 passes and 4 is refused. A count of 0
        // passes on a reader that is still ok.
        if (m_ok && count <= remaining() / minBytes) return true;
        fail();
        return false;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

// The head shared by both forms: magic, format version and the string table.
struct Head {
    // Points into the caller's bytes and isn't owned; readString copies out what has to outlive
    // them.
    const char* strings = nullptr;
    size_t stringsSize = 0;
};

bool readHead(Reader& in, Head& head) {
    in.u16();  // magic and format version: not checked, as the files in use never varied
    in.u16();
    uint32_t size = in.u32();
    const uint8_t* table = in.take(size);
    if (!in.ok()) return false;
    head.strings = reinterpret_cast<const char*>(table);
    head.stringsSize = size;
    return true;
}

// The string at an offset of the table: it must start inside and end with a zero there.
bool readString(Reader& in, const Head& head, std::string& out) {
    // A bad offset or a missing terminator returns false but leaves the reader ok, so callers must
    // keep this result and can't rely on in.ok() alone.
    uint32_t offset = in.u32();
    if (!in.ok() || offset >= head.stringsSize) return false;
    const void* end = std::memchr(head.strings + offset, 0, head.stringsSize - offset);
    if (!end) return false;
    out.assign(head.strings + offset, static_cast<const char*>(end));
    return true;
}

// Converting a double outside int's range is undefined, so large values are clamped and NaN or an
// infinity becomes 0. The fraction is cut towards zero: -3.7 gives -3.
int truncateToInt(double value) {
    if (!std::isfinite(value)) return 0;
    if (value <= INT_MIN) return INT_MIN;
    if (value >= INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

class SkeletonReader {
public:
    SkeletonReader(Reader& in, SkeletonData& data) : m_in(in), m_data(data) {}

    bool readArmatures() {
        uint32_t count = m_in.u32();
        if (!m_in.fits(count, kMinArmature)) return false;
        m_data.armatures.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto armature = std::make_unique<ArmatureData>();
            if (!readArmature(*armature)) return false;
            m_data.armatures.push_back(std::move(armature));
        }
        return m_in.ok();
    }

private:
    // Durations are stored in frames and kept in seconds.
    bool readDuration(float& seconds) {
        // 30 frames at a frame rate of 24 give 1.25 seconds. The division relies on
        // parseSkeletonData having refused a rate of 0; the finite test also catches NaN.
        float frames = m_in.f32();
        seconds = frames / static_cast<float>(m_data.frameRate);
        return m_in.ok() && std::isfinite(seconds) && seconds >= 0;
    }

    void readTransform(DBTransform& transform, Point* pivot) {
        // With any flag but 1 the transform and pivot keep the values they had.
        if (m_in.u16() != 1) return;
        transform.x = m_in.f32();
        transform.y = m_in.f32();
        transform.skewX = m_in.f32();
        transform.skewY = m_in.f32();
        transform.scaleX = m_in.f32();
        transform.scaleY = m_in.f32();
        // The pivot is consumed even when the caller wants none, as for bones; otherwise the next
        // field would be read 8 bytes too early.
        float px = m_in.f32(), py = m_in.f32();
        if (pivot) *pivot = Point(px, py);
    }

    // Reads bones and skins, then animations. The order matters beyond the file layout:
    // transformAnimationData takes the armature, so the bones must have been through
    // transformArmatureData before the first animation is read.
    bool readArmature(ArmatureData& armature) {
        armature.name = m_in.key();
        uint32_t bones = m_in.u32();
        if (!m_in.fits(bones, kMinBone)) return false;
        armature.bones.reserve(bones);
        for (uint32_t i = 0; i < bones; ++i) {
            auto bone = std::make_unique<BoneData>();
            // readBone reports nothing; if the data ran out in it, the fits check on the skin
            // count refuses the armature.
            readBone(*bone);
            armature.bones.push_back(std::move(bone));
        }
        uint32_t skins = m_in.u32();
        if (!m_in.fits(skins, kMinSkin)) return false;
        armature.skins.reserve(skins);
        for (uint32_t i = 0; i < skins; ++i) {
            auto skin = std::make_unique<SkinData>();
            if (!readSkin(*skin)) return false;
            armature.skins.push_back(std::move(skin));
        }
        // Keeps a half-read armature away from transformArmatureData.
        if (!m_in.ok()) return false;
        if (!transformArmatureData(armature)) {
            engine::printLog("CBinDataParser: the bones' parents form a cycle");
            m_in.fail();
            return false;
        }
        uint16_t animations = m_in.u16();
        if (!m_in.fits(animations, kMinAnimation)) return false;
        armature.animations.reserve(animations);
        for (uint16_t i = 0; i < animations; ++i) {
            auto animation = std::make_unique<AnimationData>();
            if (!readAnimation(*animation)) return false;
            transformAnimationData(*animation, armature);
            armature.animations.push_back(std::move(animation));
        }
        return m_in.ok();
    }

    void readBone(BoneData& bone) {
        bone.name = m_in.key();
        bone.hasParent = m_in.u16() == 1;
        // The parent's key is in the file only behind a flag of 1, which is why kMinBone leaves it
        // out.
        if (bone.hasParent) bone.parent = m_in.key();
        bone.length = m_in.f32();
        bone.scaleMode = static_cast<int>(m_in.u32());
        bone.fixedRotation = m_in.u16() == 1;
        readTransform(bone.global, nullptr);
        // The file holds one transform per bone; both fields start from it.
        bone.transform = bone.global;
    }

    bool readSkin(SkinData& skin) {
        skin.name = m_in.key();
        uint32_t slots = m_in.u32();
        if (!m_in.fits(slots, kMinSlot)) return false;
        skin.slots.reserve(slots);
        for (uint32_t i = 0; i < slots; ++i) {
            auto slot = std::make_unique<SlotData>();
            if (!readSlot(*slot)) return false;
            skin.slots.push_back(std::move(slot));
        }
        return m_in.ok();
    }

    bool readSlot(SlotData& slot) {
        slot.name = m_in.key();
        slot.parent = m_in.key();
        slot.zOrder = m_in.f32();
        m_in.u16();  // reserved
        uint16_t displays = m_in.u16();
        if (!m_in.fits(displays, kMinDisplay)) return false;
        // One pivot table serves all slots of the skeleton, so room is added to what earlier slots
        // put there. The fits check above bounds the growth.
        m_data.subTexturePivots.reserveForBulk(m_data.subTexturePivots.size() + displays);
        slot.displays.reserve(displays);
        for (uint16_t i = 0; i < displays; ++i) {
            auto display = std::make_unique<DisplayData>();
            display->name = m_in.key();
            // Any type value other than 1 is taken as an armature.
            display->type = m_in.u16() == 1 ? DisplayData::IMAGE : DisplayData::ARMATURE;
            bool hasTransform = false;
            {
                // The block's presence decides whether the pivot is recorded.
                Reader probe = m_in;
                // Peeks at the flag through a copy of the reader, leaving m_in in place for
                // readTransform, which has to read the same flag again.
                hasTransform = probe.u16() == 1;
            }
            readTransform(display->transform, &display->pivot);
            if (!m_in.ok()) return false;
            // A display without a transform block adds no entry to the pivot table, though its own
            // pivot keeps its initial value. The ok test above stops a pivot made of failed reads
            // from being recorded.
            if (hasTransform) m_data.subTexturePivots.set(display->name, display->pivot);
            slot.displays.push_back(std::move(display));
        }
        return m_in.ok();
    }

    // The common start of an animation's frames and of a timeline's transform frames; the action
    // key is present only behind a flag of 1.
    bool readFrame(Frame& frame) {
        if (!readDuration(frame.duration)) return false;
        frame.hasAction = m_in.u16() == 1;
        if (frame.hasAction) frame.action = m_in.key();
        frame.event = m_in.u16();
        return m_in.ok();
    }

    bool readAnimation(AnimationData& animation) {
        animation.frameRate = m_data.frameRate;
        animation.name = m_in.key();
        animation.loop = m_in.s16();
        // Kept as stored, not divided by the frame rate as the durations are; only NaN is
        // replaced, by 0.
        animation.fadeInTime = m_in.f32();
        if (std::isnan(animation.fadeInTime)) animation.fadeInTime = 0;
        if (!readDuration(animation.duration)) return false;
        animation.scale = m_in.f32();
        animation.tweenEasing = m_in.f32();
        uint32_t frames = m_in.u32();
        if (!m_in.fits(frames, kMinFrame)) return false;
        animation.frames.reserve(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            auto frame = std::make_unique<Frame>();
            if (!readFrame(*frame)) return false;
            animation.frames.push_back(std::move(frame));
        }
        animation.layOutFrames();
        uint32_t timelines = m_in.u32();
        if (!m_in.fits(timelines, kMinTimeline)) return false;
        animation.timelines.reserveForBulk(static_cast<int>(timelines));
        for (uint32_t i = 0; i < timelines; ++i) {
            auto timeline = std::make_unique<TransformTimeline>();
            if (!readTimeline(*timeline)) return false;
            // A timeline has no duration of its own in the file, so it gets the animation's before
            // its frames are laid out.
            timeline->duration = animation.duration;
            timeline->layOutFrames();
            StringFindKey bone = m_in.key();
            // Tested before adding, as a key read past the end would be made of three zero hashes
            // and file the timeline under a false bone.
            if (!m_in.ok()) return false;
            animation.addTimeline(bone, std::move(timeline));
        }
        return m_in.ok();
    }

    bool readTimeline(TransformTimeline& timeline) {
        uint32_t frames = m_in.u32();
        if (!m_in.fits(frames, kMinTransformFrame)) return false;
        timeline.frames.reserve(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            auto frame = std::make_unique<TransformFrame>();
            if (!readTransformFrame(*frame)) return false;
            timeline.frames.push_back(std::move(frame));
        }
        timeline.scale = m_in.f32();
        timeline.offset = m_in.f32();
        return m_in.ok();
    }

    bool readTransformFrame(TransformFrame& frame) {
        if (!readFrame(frame)) return false;
        frame.visible = m_in.u16() == 1;
        frame.tweenEasing = m_in.f32();
        // Stored as a float but kept whole: 1.9 becomes 1, and NaN becomes 0.
        frame.tweenRotate = truncateToInt(m_in.f32());
        frame.displayIndex = static_cast<int32_t>(m_in.u32());
        frame.zOrder = m_in.f32();
        readTransform(frame.global, &frame.pivot);
        frame.transform = frame.global;
        frame.hasColor = m_in.u16() == 1;
        // The eight floats are present only behind the flag, offsets before multipliers and alpha
        // first in both groups.
        if (frame.hasColor) {
            ColorTransform& c = frame.color;
            c.alphaOffset = m_in.f32();
            c.redOffset = m_in.f32();
            c.greenOffset = m_in.f32();
            c.blueOffset = m_in.f32();
            c.alphaMultiplier = m_in.f32();
            c.redMultiplier = m_in.f32();
            c.greenMultiplier = m_in.f32();
            c.blueMultiplier = m_in.f32();
        }
        return m_in.ok();
    }

    Reader& m_in;
    SkeletonData& m_data;
};

}  // namespace

// Reads on past a failure, since failed reads are harmless, and sorts out the cause afterwards.
// The version is judged before the frame rate and the armatures, so data of another version gets
// its own message even if the rest can't be read. On every failure the partly filled data is freed
// with its unique_ptr.
std::unique_ptr<SkeletonData> CBinDataParser::parseSkeletonData(const uint8_t* bytes, size_t size) {
    Reader in(bytes, size);
    Head head;
    auto data = std::make_unique<SkeletonData>();
    bool strings = readHead(in, head) && readString(in, head, data->version) && readString(in, head, data->name);
    if (strings && data->version != kSupportedVersion) {
        engine::printLog("Nonsupport version!");
        return nullptr;
    }
    data->frameRate = in.u32();
    // A failed read also gives 0, so the rate is blamed only when it really was in the data;
    // otherwise the data is reported as corrupt below.
    if (strings && in.ok() && data->frameRate == 0) {
        engine::printLog("CBinDataParser: skeleton data with frame rate 0");
        return nullptr;
    }
    if (!strings || !in.ok() || !SkeletonReader(in, *data).readArmatures()) {
        engine::printLog("CBinDataParser: corrupt skeleton data (%zu bytes)", size);
        return nullptr;
    }
    return data;
}

std::unique_ptr<TextureAtlasData> CBinDataParser::parseTextureAtlasData(const uint8_t* bytes, size_t size,
                                                                         float scale) {
    // Written to refuse NaN too, and tested before any division by scale.
    if (!std::isfinite(scale) || scale <= 0) {
        engine::printLog("CBinDataParser: atlas scale %g refused", static_cast<double>(scale));
        return nullptr;
    }
    Reader in(bytes, size);
    Head head;
    auto data = std::make_unique<TextureAtlasData>();
    bool ok = readHead(in, head) && readString(in, head, data->name) && readString(in, head, data->imagePath);
    uint32_t count = in.u32();
    // Regions have a fixed size, so once the count fits, the loop below can't run out of data.
    ok = ok && in.fits(count, kRegionBytes);
    if (ok) {
        data->regions.reserveForBulk(static_cast<int>(count));
        for (uint32_t i = 0; i < count; ++i) {
            StringFindKey name = in.key();
            Rectangle r;
            // Divided as double, which holds every 32-bit integer exactly: 101 at scale 2 is 50.5
            // and gives 50, and -101 gives -50. A very small scale clamps at the limits of int.
            r.x = truncateToInt(in.s32() / static_cast<double>(scale));
            r.y = truncateToInt(in.s32() / static_cast<double>(scale));
            r.width = truncateToInt(in.s32() / static_cast<double>(scale));
            r.height = truncateToInt(in.s32() / static_cast<double>(scale));
            data->regions.set(name, r);
        }
        ok = in.ok();
    }
    if (!ok) {
        engine::printLog("CBinDataParser: corrupt texture atlas data (%zu bytes)", size);
        return nullptr;
    }
    return data;
}

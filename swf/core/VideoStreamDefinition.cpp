/*
 * Reads the header of a video stream and checks the numbers of its frame tags. The header tag must
 * be read first, because it sizes the slot array that frame tags are checked against; until then
 * the array is empty and each frame tag is logged and ignored. Placed instances take their size
 * from the values read here.
 */
#include "swf/core/VideoStreamDefinition.h"

#include "swf/core/Log.h"
#include "swf/core/Rect.h"
#include "swf/core/Stream.h"
#include "swf/core/TypeIds.h"
#include "swf/core/VideoStreamInstance.h"

namespace swf {

namespace {

constexpr int kDefineVideoStream = 60;
constexpr int kVideoFrame = 61;

}  // namespace

VideoStreamDefinition::VideoStreamDefinition(Player* player) : CharacterDef(player) {}

bool VideoStreamDefinition::is(int typeId) const { return typeId == AS_VIDEO_DEF || CharacterDef::is(typeId); }

void VideoStreamDefinition::read(Stream* in, int tagType, MovieDefinition*) {
    if (tagType == kDefineVideoStream) {
        const int frameCount = in->readU16();
        m_frames.resize(frameCount);
        for (void*& frame : m_frames) frame = nullptr;
        m_width = static_cast<uint16_t>(in->readU16());
        m_height = static_cast<uint16_t>(in->readU16());
        // These 5 bits and the next 2 and 1 make up one whole byte, so the codec id starts on a
        // byte boundary.
        in->readUInt(5);  // reserved
        m_deblocking = static_cast<uint8_t>(in->readUInt(2));
        m_smoothing = in->readUInt(1) != 0;
        m_codecId = static_cast<uint8_t>(in->readU8());
        return;
    }
    if (tagType != kVideoFrame) return;
    const int frame = in->readU16();
    // The number is an unsigned 16-bit value, so only the upper bound needs a check.
    if (frame >= m_frames.size()) {
        logError("VideoFrame: frame %d is past the %d frames of its video; ignored\n", frame, m_frames.size());
        return;
    }
    m_frames[frame] = nullptr;
}

void VideoStreamDefinition::getBound(Rect* bound) {
    if (!bound) return;
    *bound = Rect(0, m_width, 0, m_height);
}

Character* VideoStreamDefinition::createCharacterInstance(Character* parent, int id) {
    return new VideoStreamInstance(getPlayer(), this, parent, id);
}

}  // namespace swf

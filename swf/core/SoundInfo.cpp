/*
 * Parses a sound record whose leading flag bits decide which later fields are in the stream.
 */
#include "swf/core/SoundInfo.h"

#include "swf/core/Stream.h"

namespace swf {

void sound_info::read(Stream* in) {
    in->readUInt(2);  // reserved
    m_stopPlayback = in->readBool();
    m_noMultiple = in->readBool();
    m_hasEnvelope = in->readBool();
    m_hasLoops = in->readBool();
    m_hasOutPoint = in->readBool();
    m_hasInPoint = in->readBool();
    // The fields come in the reverse order of their flags. An absent one takes no bytes and leaves
    // its member as it was.
    if (m_hasInPoint) m_inPoint = static_cast<uint32_t>(in->readU32());
    if (m_hasOutPoint) m_outPoint = static_cast<uint32_t>(in->readU32());
    if (m_hasLoops) m_loopCount = static_cast<uint16_t>(in->readU16());
    m_envelopes.resize(0);
    if (!m_hasEnvelope) return;
    const int count = in->readU8();
    // A failed resize returns with the stream just after the count and the points unread.
    if (!m_envelopes.resize(count)) return;
    for (sound_envelope& point : m_envelopes) {
        point.m_position = static_cast<uint32_t>(in->readU32());
        point.m_leftLevel = static_cast<uint16_t>(in->readU16());
        point.m_rightLevel = static_cast<uint16_t>(in->readU16());
    }
}

}  // namespace swf

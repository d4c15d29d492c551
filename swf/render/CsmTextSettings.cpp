/*
 * Fills the settings in stream order; the discarded reads consume reserved bits so that later
 * fields align.
 */
#include "swf/render/CsmTextSettings.h"

#include "swf/core/Stream.h"

namespace swf {

void CsmTextSettings::read(Stream* in) {
    m_useFlashType = in->readUInt(2) != 0;
    m_gridFit = in->readUInt(3);
    in->readUInt(3);
    m_thickness = in->readFixed();
    m_sharpness = in->readFixed();
    in->readU8();
}

}  // namespace swf

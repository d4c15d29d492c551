/*
 * Serves a block of memory as a stream, either borrowed, taken over or copied, as the parameters
 * choose.
 */
#include "zun/src/StreamMemoryBuffer.h"

#include <cstring>

#include "zun/src/StreamMemoryBufferCursor.h"

namespace zun {

StreamMemoryBuffer::StreamMemoryBuffer(const StreamMemoryBufferParams* params) {
    if (!params) return;
    m_size = params->m_size;
    m_owned = params->m_copy || params->m_takeOwnership;
    // Taking ownership wins over copying: with both flags set the given pointer is adopted and no
    // copy is made.
    bool copy = params->m_copy && !params->m_takeOwnership;
    if (!copy) {
        m_buffer = params->m_buffer;
        return;
    }
    if (m_size <= 0) return;
    m_buffer = static_cast<unsigned char*>(ZunAlloc(static_cast<size_t>(m_size)));
    if (!m_buffer) {
        m_size = 0;
        return;
    }
    // Without source data the copy mode provides a zero-filled buffer of the requested size.
    if (params->m_buffer) {
        std::memcpy(m_buffer, params->m_buffer, static_cast<size_t>(m_size));
    } else {
        std::memset(m_buffer, 0, static_cast<size_t>(m_size));
    }
}

StreamMemoryBuffer::~StreamMemoryBuffer() {
    // A buffer that was taken over ends here as well, so it must have come from ZunAlloc.
    if (m_buffer && m_owned) ZunFree(m_buffer);
}

StreamCursorInterface* StreamMemoryBuffer::CreateNewCursor() {
    if (!m_buffer) return nullptr;
    return new StreamMemoryBufferCursor(this);
}

void StreamMemoryBuffer::DestroyCursor(StreamCursorInterface* cursor) { delete cursor; }

StreamInterface* StreamMemoryBufferFactory(void* params) {
    return new StreamMemoryBuffer(static_cast<const StreamMemoryBufferParams*>(params));
}

}  // namespace zun

#include "zun/src/StreamCursorInterface.h"

#include "zun/src/StreamInterface.h"

namespace zun {

int StreamCursorInterface::Size() { return m_stream ? m_stream->Size() : 0; }

}  // namespace zun

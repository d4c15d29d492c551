#include "swf/vm/AbcDef.h"

#include "swf/core/Log.h"
#include "swf/core/Stream.h"
#include "swf/runtime/Player.h"

namespace swf {

abc_def::abc_def(Player* player, const String& name) : m_player(player), m_name(name) {}

abc_def::~abc_def() = default;

bool abc_def::read(Stream* stream, Player*) {
    const int bytes = stream ? stream->getTagEndPosition() - stream->getPosition() : 0;
    logMsg("DoABC block of '%s' (%d bytes) kept unread: no bytecode reader\n", m_name.c_str(), bytes > 0 ? bytes : 0);
    return true;
}

}  // namespace swf

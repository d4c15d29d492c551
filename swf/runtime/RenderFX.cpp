#include "swf/runtime/RenderFX.h"

namespace swf {

RenderFX::EventListener::~EventListener() = default;

void RenderFX::EventListener::onFSCommand(const char*, const char*) {}

RenderFX::RenderFX() : m_listener(&m_defaultListener) {}

RenderFX::~RenderFX() = default;

void RenderFX::notifyFSCommand(const char* command, const char* args) {
    if (m_listener) m_listener->onFSCommand(command ? command : "", args ? args : "");
}

}  // namespace swf

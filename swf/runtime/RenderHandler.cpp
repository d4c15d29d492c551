#include "swf/runtime/RenderHandler.h"

namespace swf {

RenderHandler::~RenderHandler() = default;

void RenderHandler::pushTransform(const Transform& transform, Character* pusher) {
    m_transformStack.pushTransform(transform, pusher);
}

void RenderHandler::popTransform() { m_transformStack.popTransform(); }

void RenderHandler::beginDisplayCallback() {}

void RenderHandler::endDisplayCallback() {}

}  // namespace swf

#include "swf/vm/AS3Engine.h"

#include "swf/runtime/Player.h"
#include "swf/vm/ASPackage.h"

namespace swf {

AS3Engine::AS3Engine() = default;

AS3Engine::~AS3Engine() { release(); }

void AS3Engine::init(Player* player) { ASClassManager::init(player); }

void AS3Engine::release() {
    m_event = nullptr;
    m_mouseEvent = nullptr;
    clearClasses();
}

ASEvent* AS3Engine::getEvent(const String& type) {
    if (!m_event) {
        Player* player = getPlayer();
        if (!player) return nullptr;
        m_event = new ASEvent(player, "");
    }
    m_event->reset(type);
    return m_event.get_ptr();
}

ASMouseEvent* AS3Engine::getMouseEvent(const String& type) {
    if (!m_mouseEvent) {
        Player* player = getPlayer();
        if (!player) return nullptr;
        m_mouseEvent = new ASMouseEvent(player);
    }
    m_mouseEvent->reset(type);
    m_mouseEvent->setPropagate(true);
    return m_mouseEvent.get_ptr();
}

void AS3Engine::alive() {
    const string_hash<smart_ptr<ASPackage>>& packages = getPackages();
    for (auto it = packages.begin(); it != packages.end(); ++it) {
        if (ASPackage* package = it->second.get_ptr()) package->thisAlive();
    }
    if (m_event) m_event->thisAlive();
    if (m_mouseEvent) m_mouseEvent->thisAlive();
}

}  // namespace swf

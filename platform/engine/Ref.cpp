#include "platform/engine/Ref.h"

#include <cassert>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/ScriptEngine.h"

namespace engine {

namespace {
std::atomic<unsigned int> s_lastObjectId{0};
}

Ref::Ref() : m_referenceCount(1), m_objectId(++s_lastObjectId) {}

Ref::~Ref() {
    // An object that scripts have seen tells the script engine, which drops its handle
    // so scripts keeping the userdata see a null object.
    if (m_scriptRefId != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->removeScriptObjectByObject(this);
    }
}

void Ref::retain() {
    assert(getReferenceCount() > 0);
    m_referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    assert(getReferenceCount() > 0);
    if (m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

}  // namespace engine

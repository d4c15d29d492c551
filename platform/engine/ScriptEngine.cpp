#include "platform/engine/ScriptEngine.h"

namespace engine {

ScriptEngineManager* ScriptEngineManager::getInstance() {
    static ScriptEngineManager* manager = new ScriptEngineManager;
    return manager;
}

}  // namespace engine

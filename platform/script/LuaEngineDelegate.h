#pragma once
// What the program adds to the engine's script engine, behind one hook: how a new Lua
// state is opened (the program's module list), which module files the searcher may run,
// and the services that live as long as the script engine. The stand-in calls it at
// those points and knows nothing else of the program. Without a delegate a state gets
// only the engine's own modules: the standard libraries, the engine binding, print and
// the module searcher.

#include <lua.hpp>

#include <cstddef>
#include <string>

namespace engine {

class LuaEngine;

class LuaEngineDelegate {
public:
    virtual ~LuaEngineDelegate();

    // Opens every module of a new state.
    virtual void openLuaState(lua_State* L) = 0;
    // The searcher read the file of a module: false refuses it, with the message to raise.
    // mode is the load mode, "bt" (binary chunks too) unless the delegate narrows it.
    virtual bool acceptModuleFile(const char* module, const std::string& file, const unsigned char* data,
                                  size_t size, const char** mode, std::string* refusal);
    // Right after the engine opened its stack, and after it closed it at its end.
    virtual void engineCreated(LuaEngine* engine);
    virtual void engineDestroyed(LuaEngine* engine);
};

// Not owned; null removes it. Set before the script engine is created.
void setLuaEngineDelegate(LuaEngineDelegate* delegate);
LuaEngineDelegate* getLuaEngineDelegate();

// The engine's own modules, what a state gets without a delegate.
void openEngineModules(lua_State* L);

}  // namespace engine

#pragma once
// A fresh script engine for each test: created, made the active script engine, and torn
// down at the end (pool drained and scenes removed first, so objects die while the engine
// listens). Log lines are recorded. Header-only: only tests that link the script engine
// include it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScriptEngine.h"
#include "Classes/GameScriptHost.h"
#include "platform/script/LuaEngine.h"
#include "platform/tolua/tolua++.h"
#include "tests/support/LuaChunk.h"

namespace testsupport {

class ScriptEngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_logListener = engine::addLogListener([this](const std::string& line) { logLines.push_back(line); });
        GameScriptHost::install();
        luaEngine = engine::LuaEngine::defaultEngine();
        engine::ScriptEngineManager::getInstance()->setScriptEngine(luaEngine);
        L = luaEngine->getLuaState();
    }

    void TearDown() override {
        engine::Director::getInstance()->removeAllScenes();
        engine::AutoreleasePool::getInstance()->clear();
        delete luaEngine;
        engine::AutoreleasePool::getInstance()->clear();
        engine::removeLogListener(m_logListener);
    }

    // Runs code in the engine's state (see runLuaChunk).
    std::string run(const std::string& code) { return runLuaChunk(luaEngine->getLuaState(), code); }

    // The error of running code without its position, also where Lua shortened the chunk's
    // name in it ("" on success).
    std::string error(const std::string& code) {
        std::string message = run(code);
        size_t at = message.find("]:1: ");
        return at == std::string::npos ? message : message.substr(at + 5);
    }

    // The object a global holds: null for none, and for an object that is no more.
    template <class T>
    T* global(const char* name) {
        lua_getglobal(L, name);
        auto* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return object;
    }

    // The string form of a Lua expression ("nil" for nil).
    std::string eval(const std::string& expression) {
        EXPECT_EQ(run("__result = tostring(" + expression + ")"), "") << expression;
        lua_State* state = luaEngine->getLuaState();
        lua_getglobal(state, "__result");
        const char* s = lua_tostring(state, -1);
        std::string value = s ? s : "nil";
        lua_settop(state, 0);
        return value;
    }

    // A chunk or an expression and what it is to give.
    struct Expectation {
        const char* code;
        const char* expected;
    };

    // Each chunk runs with the error expected ("" for none).
    void expectRuns(const std::vector<Expectation>& cases) {
        for (const Expectation& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
    }

    // Each expression has the string form expected.
    void expectValues(const std::vector<Expectation>& cases) {
        for (const Expectation& c : cases) EXPECT_EQ(eval(c.code), c.expected) << c.code;
    }

    bool logged(const std::string& line) const {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }

    size_t countLogged(const std::string& prefix) const {
        return std::count_if(logLines.begin(), logLines.end(),
                             [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; });
    }

    engine::LuaEngine* luaEngine = nullptr;
    lua_State* L = nullptr;
    std::vector<std::string> logLines;

private:
    int m_logListener = 0;
};

}  // namespace testsupport

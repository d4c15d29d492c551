#pragma once
// The program's part of the script engine, installed as its delegate: every new Lua state
// is opened with the program's module list (LuaModules.cpp); the module searcher runs a
// file downloaded into the writable directory only as the manifest describes it, and
// binary chunks only from the APK; and the services the scripts use for as long as the
// engine lives are made when it is created and ended after its state closed: HtmlSystem
// (then its initialise), Downloader, NetSystem (then its start), ended in the reverse
// order.

#include "platform/script/LuaEngineDelegate.h"

class Downloader;
class HtmlSystem;
class NetSystem;

class GameScriptHost : public engine::LuaEngineDelegate {
public:
    // The one instance, made on first use and kept for the process; installs it as the
    // script engine's delegate.
    static GameScriptHost* install();
    // Null before install.
    static GameScriptHost* instance();

    HtmlSystem* getHtmlSystem() const { return m_htmlSystem; }
    Downloader* getDownloader() const { return m_downloader; }
    NetSystem* getNetSystem() const { return m_netSystem; }

    void openLuaState(lua_State* L) override;
    bool acceptModuleFile(const char* module, const std::string& file, const unsigned char* data, size_t size,
                          const char** mode, std::string* refusal) override;
    void engineCreated(engine::LuaEngine* engine) override;
    void engineDestroyed(engine::LuaEngine* engine) override;

private:
    GameScriptHost() = default;

    HtmlSystem* m_htmlSystem = nullptr;
    Downloader* m_downloader = nullptr;
    NetSystem* m_netSystem = nullptr;
};

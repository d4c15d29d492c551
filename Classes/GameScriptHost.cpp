#include "Classes/GameScriptHost.h"

#include "Classes/FileUtilsPackage.h"
#include "Classes/LuaModules.h"
#include "net/Downloader.h"
#include "net/NetSystem.h"
#include "platform/engine/Log.h"
#include "ui/html/HtmlSystem.h"

namespace {

GameScriptHost* s_host = nullptr;

}  // namespace

GameScriptHost* GameScriptHost::install() {
    if (!s_host) s_host = new GameScriptHost;  // lives for the process
    engine::setLuaEngineDelegate(s_host);
    return s_host;
}

GameScriptHost* GameScriptHost::instance() { return s_host; }

void GameScriptHost::openLuaState(lua_State* L) { openLuaModules(L); }

bool GameScriptHost::acceptModuleFile(const char* module, const std::string& file, const unsigned char* data,
                                      size_t size, const char** mode, std::string* refusal) {
    FileUtilsPackage* store = FileUtilsPackage::getSingletonPtr();
    if (!store) return true;
    // Code downloaded into the writable directory runs only as the manifest describes it,
    // and never falls through to Lua's own searchers (which would look in "./").
    if (!store->matchesManifestMd5(file, data, size)) {
        engine::printLog("refused %s: its content does not match the manifest md5", file.c_str());
        *refusal = std::string("module ") + module + " refused: its content does not match the manifest";
        return false;
    }
    // Lua does not verify binary chunks: only those shipped in the APK may be binary.
    const FileInfo* entry = file[0] == '/' ? nullptr : store->findEntry(file);
    if (!entry || !entry->isRom) *mode = "t";
    return true;
}

void GameScriptHost::engineCreated(engine::LuaEngine*) {
    m_htmlSystem = new HtmlSystem;
    m_htmlSystem->initialise();
    m_downloader = new Downloader;
    m_netSystem = new NetSystem;
    m_netSystem->start();
}

// The state is closed: the network clients it held have left their reactors.
void GameScriptHost::engineDestroyed(engine::LuaEngine*) {
    if (m_netSystem) {
        m_netSystem->shutdown();
        delete m_netSystem;
        m_netSystem = nullptr;
    }
    if (m_downloader) {
        m_downloader->shutdown();
        m_downloader->release();
        m_downloader = nullptr;
    }
    if (m_htmlSystem) {
        m_htmlSystem->deInitialise();
        delete m_htmlSystem;
        m_htmlSystem = nullptr;
    }
}

/*
 * Creates plug-ins on demand from named factories and owns the objects they return. loadPlugin
 * looks among the loaded objects first and then among the factories. The manager is made by the
 * first getInstance; end() deletes it with its plug-ins, and a later getInstance starts afresh.
 */
#include "platform/plugin/PluginManager.h"

namespace plugin {

namespace {
PluginManager* s_manager = nullptr;
}

PluginManager* PluginManager::getInstance() {
    if (!s_manager) s_manager = new PluginManager;
    return s_manager;
}

void PluginManager::end() {
    delete s_manager;
    s_manager = nullptr;
}

PluginManager::PluginManager() {
    registerPlugin("AnalyticsPlatform", [](const std::string& name) { return new PluginProtocol(name); });
}

PluginManager::~PluginManager() {
    for (auto& entry : m_loaded) delete entry.second;
}

// Replaces an earlier factory of that name, but an object already loaded stays in use until it is
// unloaded.
void PluginManager::registerPlugin(const std::string& name, Factory factory) { m_factories[name] = std::move(factory); }

void PluginManager::unregisterPlugin(const std::string& name) {
    // Deletes the loaded object too, so pointers kept from loadPlugin dangle afterwards.
    unloadPlugin(name.c_str());
    m_factories.erase(name);
}

PluginProtocol* PluginManager::loadPlugin(const char* name) {
    if (!name) return nullptr;
    auto loaded = m_loaded.find(name);
    if (loaded != m_loaded.end()) return loaded->second;
    auto factory = m_factories.find(name);
    if (factory == m_factories.end()) return nullptr;
    PluginProtocol* plugin = factory->second(name);
    // A null result is not stored, so the next load asks the factory again.
    if (plugin) m_loaded[name] = plugin;
    return plugin;
}

void PluginManager::unloadPlugin(const char* name) {
    if (!name) return;
    auto loaded = m_loaded.find(name);
    if (loaded == m_loaded.end()) return;
    delete loaded->second;
    m_loaded.erase(loaded);
}

}  // namespace plugin

#pragma once
// Loads plug-ins by name. A plug-in is available when a factory is registered under its
// name; the app's own "AnalyticsPlatform" is registered from the start. A loaded plug-in
// stays loaded (the same object is returned) until it is unloaded.

#include <functional>
#include <map>
#include <string>

#include "platform/plugin/PluginProtocol.h"

namespace plugin {

class PluginManager {
public:
    static PluginManager* getInstance();
    static void end();

    using Factory = std::function<PluginProtocol*(const std::string& name)>;
    void registerPlugin(const std::string& name, Factory factory);
    void unregisterPlugin(const std::string& name);

    // Null when no plug-in of that name exists.
    PluginProtocol* loadPlugin(const char* name);
    void unloadPlugin(const char* name);

private:
    PluginManager();
    ~PluginManager();

    std::map<std::string, Factory> m_factories;
    std::map<std::string, PluginProtocol*> m_loaded;
};

}  // namespace plugin

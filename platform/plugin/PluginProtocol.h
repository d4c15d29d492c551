#pragma once
// A loaded plug-in. Named calls are recorded (name and parameter count) so the app's
// side can see what was asked; the plug-in itself does nothing else here.

#include <string>
#include <vector>

#include "platform/plugin/PluginParam.h"

namespace plugin {

class PluginProtocol {
public:
    explicit PluginProtocol(const std::string& name) : m_name(name) {}
    // Scripts that kept the protocol hold a null object from here on.
    virtual ~PluginProtocol();

    const std::string& getPluginName() const { return m_name; }
    virtual std::string getPluginVersion() { return "1.0"; }
    virtual std::string getSDKVersion() { return "1.0"; }
    virtual void setDebugMode(bool debug) { m_debug = debug; }

    void callFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params);
    std::string callStringFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params);
    int callIntFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params);
    bool callBoolFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params);
    float callFloatFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params);

    struct Call {
        std::string name;
        size_t paramCount;
    };
    const std::vector<Call>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

protected:
    void record(const char* funcName, size_t paramCount);

    std::string m_name;
    bool m_debug = false;
    std::vector<Call> m_calls;
};

}  // namespace plugin

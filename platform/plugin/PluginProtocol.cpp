/*
 * Gives every kind of named call the same treatment: record() logs it and stores it, then the
 * typed variants return a fixed result. The parameters are only counted, never read, so null
 * entries do no harm.
 */
#include "platform/plugin/PluginProtocol.h"

#include "platform/engine/Log.h"
#include "platform/engine/ScriptEngine.h"

namespace plugin {

// Runs after the destructor of a derived protocol, so only the address still serves to identify
// the object here.
PluginProtocol::~PluginProtocol() { engine::scriptObjectEnded(this); }

void PluginProtocol::record(const char* funcName, size_t paramCount) {
    // A null name is replaced in both places, as neither std::string nor %s accepts null. The list
    // grows until clearCalls().
    m_calls.push_back(Call{funcName ? funcName : "", paramCount});
    engine::printLog("plugin %s: %s", m_name.c_str(), funcName ? funcName : "");
}

void PluginProtocol::callFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params) {
    record(funcName, params.size());
}

std::string PluginProtocol::callStringFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params) {
    record(funcName, params.size());
    return "";
}

int PluginProtocol::callIntFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params) {
    record(funcName, params.size());
    return 0;
}

bool PluginProtocol::callBoolFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params) {
    record(funcName, params.size());
    return false;
}

float PluginProtocol::callFloatFuncWithParam(const char* funcName, const std::vector<PluginParam*>& params) {
    record(funcName, params.size());
    return 0;
}

}  // namespace plugin

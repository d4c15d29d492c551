/*
 * Holds one tagged value: the constructor picked by the argument's type sets the tag and its
 * matching field, and the other fields keep their defaults. The getters do not check the tag, so
 * reading the wrong one gives a default: PluginParam(5).getFloatValue() is 0, not 5.
 */
#pragma once
// One parameter of a named plug-in call.

#include <map>
#include <string>

namespace plugin {

class PluginParam {
public:
    enum class Type { Int, Float, Bool, String, StringMap };

    PluginParam() : m_type(Type::Int) {}
    explicit PluginParam(int v) : m_type(Type::Int), m_int(v) {}
    explicit PluginParam(float v) : m_type(Type::Float), m_float(v) {}
    explicit PluginParam(bool v) : m_type(Type::Bool), m_bool(v) {}
    // Without this overload a string literal would convert to bool. Null is replaced because
    // std::string cannot be built from it.
    explicit PluginParam(const char* v) : m_type(Type::String), m_string(v ? v : "") {}
    explicit PluginParam(const std::map<std::string, std::string>& v) : m_type(Type::StringMap), m_map(v) {}

    Type getType() const { return m_type; }
    int getIntValue() const { return m_int; }
    float getFloatValue() const { return m_float; }
    bool getBoolValue() const { return m_bool; }
    const std::string& getStringValue() const { return m_string; }
    const std::map<std::string, std::string>& getStrMapValue() const { return m_map; }

private:
    Type m_type;
    int m_int = 0;
    float m_float = 0;
    bool m_bool = false;
    std::string m_string;
    std::map<std::string, std::string> m_map;
};

}  // namespace plugin

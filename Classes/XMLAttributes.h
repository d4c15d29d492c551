#pragma once
// The attributes of one XML element, ordered by name, with typed getters and defaults.

#include <map>
#include <string>

class XMLAttributes {
public:
    XMLAttributes() = default;
    virtual ~XMLAttributes() = default;

    void add(const std::string& name, const std::string& value);
    void remove(const std::string& name);
    bool exists(const std::string& name) const;
    size_t getCount() const { return m_attributes.size(); }

    // By position in name order; an index out of range logs and gives an empty string.
    const std::string& getName(size_t index) const;
    const std::string& getValue(size_t index) const;
    // An absent name logs and gives an empty string.
    const std::string& getValue(const std::string& name) const;

    std::string getValueAsString(const std::string& name, const std::string& def = "") const;
    // Stream extraction: leading white space skipped, the longest numeric prefix used;
    // a value with no numeric prefix gives the default.
    int getValueAsInteger(const std::string& name, int def = 0) const;
    float getValueAsFloat(const std::string& name, float def = 0.0f) const;
    // "true"/"1" and "false"/"0" exactly; anything else gives the default.
    bool getValueAsBool(const std::string& name, bool def = false) const;

private:
    std::map<std::string, std::string> m_attributes;
};

/*
 * Keeps an element's attributes in a sorted map, so a position follows name order and can shift
 * when a name is added or removed. The getters that return references answer a miss with a log
 * line and one shared empty string. The typed getters do their own lookup and answer a miss
 * silently with the caller's default, which also stands in for text they cannot convert.
 */
#include "Classes/XMLAttributes.h"

#include <iterator>
#include <sstream>

#include "platform/engine/Log.h"

namespace {
const std::string& emptyString() {
    // Allocated once and never freed, so a reference handed out stays valid even while static
    // objects are destroyed at exit.
    static const std::string* empty = new std::string;
    return *empty;
}
}  // namespace

// A name added twice keeps the later value.
void XMLAttributes::add(const std::string& name, const std::string& value) { m_attributes[name] = value; }

void XMLAttributes::remove(const std::string& name) { m_attributes.erase(name); }

bool XMLAttributes::exists(const std::string& name) const { return m_attributes.count(name) != 0; }

const std::string& XMLAttributes::getName(size_t index) const {
    if (index >= m_attributes.size()) {
        engine::printLogText("XMLAttributes::getName - The specified index is out of range for this XMLAttributes block.");
        return emptyString();
    }
    // Map iterators advance one entry at a time, so the cost grows with the index.
    return std::next(m_attributes.begin(), static_cast<long>(index))->first;
}

const std::string& XMLAttributes::getValue(size_t index) const {
    if (index >= m_attributes.size()) {
        engine::printLogText("XMLAttributes::getValue - The specified index is out of range for this XMLAttributes block.");
        return emptyString();
    }
    return std::next(m_attributes.begin(), static_cast<long>(index))->second;
}

const std::string& XMLAttributes::getValue(const std::string& name) const {
    auto it = m_attributes.find(name);
    if (it == m_attributes.end()) {
        engine::printLogText("XMLAttributes::getValue - no value exists for an attribute named '");
        return emptyString();
    }
    return it->second;
}

std::string XMLAttributes::getValueAsString(const std::string& name, const std::string& def) const {
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? def : it->second;
}

int XMLAttributes::getValueAsInteger(const std::string& name, int def) const {
    auto it = m_attributes.find(name);
    if (it == m_attributes.end()) return def;
    std::istringstream in(it->second);
    int value = 0;
    // "12px" gives 12 and "2.7" gives 2; "px", an empty value or a number beyond int fails the
    // extraction and gives def.
    if (!(in >> value)) return def;
    return value;
}

float XMLAttributes::getValueAsFloat(const std::string& name, float def) const {
    auto it = m_attributes.find(name);
    if (it == m_attributes.end()) return def;
    std::istringstream in(it->second);
    float value = 0;
    if (!(in >> value)) return def;
    return value;
}

bool XMLAttributes::getValueAsBool(const std::string& name, bool def) const {
    auto it = m_attributes.find(name);
    if (it == m_attributes.end()) return def;
    if (it->second == "false" || it->second == "0") return false;
    if (it->second == "true" || it->second == "1") return true;
    // The comparison is exact, so "TRUE" or " 1" ends here.
    return def;
}

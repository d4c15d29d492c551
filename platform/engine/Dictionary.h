#pragma once
// Engine objects by string key. The dictionary retains what it holds; setting a key again
// replaces (and releases) the object it held.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

class Dictionary : public Ref {
public:
    static Dictionary* create();  // autoreleased
    ~Dictionary() override;

    // A null object removes the key.
    void setObject(Ref* object, const std::string& key);
    // Null when the key is not there.
    Ref* objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    size_t count() const { return m_objects.size(); }
    std::vector<std::string> allKeys() const;

private:
    Dictionary() = default;
    std::map<std::string, Ref*> m_objects;
};

}  // namespace engine

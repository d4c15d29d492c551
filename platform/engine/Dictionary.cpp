/*
 * Holds one retain for each entry of the map and gives it up only after the map has changed, so
 * code run by a release finds the dictionary in its new state.
 */
#include "platform/engine/Dictionary.h"

namespace engine {

Dictionary* Dictionary::create() {
    auto* d = new Dictionary;
    d->autorelease();
    return d;
}

Dictionary::~Dictionary() { removeAllObjects(); }

void Dictionary::setObject(Ref* object, const std::string& key) {
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    // Retained before the old object is released, so setting the same object again cannot destroy
    // it: a count of 1 goes to 2 and back to 1.
    object->retain();
    Ref*& slot = m_objects[key];
    Ref* old = slot;
    slot = object;
    if (old) old->release();
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = m_objects.find(key);
    return it == m_objects.end() ? nullptr : it->second;
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto it = m_objects.find(key);
    if (it == m_objects.end()) return;
    Ref* old = it->second;
    m_objects.erase(it);
    old->release();
}

void Dictionary::removeAllObjects() {
    // Emptied by a swap first, so a destructor that uses this dictionary cannot disturb the loop.
    std::map<std::string, Ref*> objects;
    objects.swap(m_objects);
    for (auto& entry : objects) entry.second->release();
}

std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(m_objects.size());
    for (const auto& entry : m_objects) keys.push_back(entry.first);
    return keys;
}

}  // namespace engine

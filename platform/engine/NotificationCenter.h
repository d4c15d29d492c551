#pragma once
// Named notifications: observers register for a name (optionally for one sender object)
// and are called, in the order they registered, when the name is posted. Script observers
// hold a handler reference id and are called through the active script engine.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

class NotificationCenter {
public:
    static NotificationCenter* getInstance();
    static void destroyInstance();

    using Callback = std::function<void(Ref* object)>;

    // One observer per (target, name); a second add for the pair is ignored. A non-null
    // sender restricts the observer to posts with that object.
    void addObserver(Ref* target, const std::string& name, Callback callback, Ref* sender = nullptr);
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender);
    void removeObserver(Ref* target, const std::string& name);
    // Every observer of target; returns how many there were.
    int removeAllObservers(Ref* target);
    // Every observer of every target and every script observer.
    void removeAll();

    void registerScriptObserver(Ref* target, int handler, const std::string& name);
    void unregisterScriptObserver(Ref* target, const std::string& name);

    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount() const;

private:
    struct Observer {
        Ref* target;
        std::string name;
        Callback callback;
        Ref* sender;
        int handler;  // script handler, 0 for native observers
        bool removed;
    };
    void dropRemoved();

    std::vector<Observer> m_observers;
    int m_posting = 0;
};

}  // namespace engine

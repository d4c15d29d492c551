#pragma once
// The node loaders of a scene-file reader, by class name (each retained). The default
// library has the engine's own classes: Node, Layer, Scene, Sprite and LayerColor.

#include <map>
#include <string>

#include "platform/engine/Ref.h"

namespace engine {

class NodeLoader;

class NodeLoaderLibrary : public Ref {
public:
    // An empty library, autoreleased.
    static NodeLoaderLibrary* library();
    // A library with every built-in loader, autoreleased.
    static NodeLoaderLibrary* newDefaultNodeLoaderLibrary();
    ~NodeLoaderLibrary() override;

    void registerDefaultNodeLoaders();
    // Retains the loader; an earlier loader of that name is released.
    void registerNodeLoader(const std::string& className, NodeLoader* loader);
    void unregisterNodeLoader(const std::string& className);
    // Null when no loader has that name.
    NodeLoader* getNodeLoader(const std::string& className) const;
    void purge();
    size_t size() const { return m_loaders.size(); }

private:
    NodeLoaderLibrary() = default;
    std::map<std::string, NodeLoader*> m_loaders;
};

}  // namespace engine

/*
 * Keeps a map from class name to node loader and owns one reference to each loader in it.
 * Registering takes a reference; replacing, unregistering, purging or destroying the library gives
 * it back. Lookups lend the pointer without retaining it.
 */
#include "platform/engine/NodeLoaderLibrary.h"

#include "platform/engine/BuiltinNodeLoaders.h"

namespace engine {

namespace {

// The loader is born with a reference held here, and registering adds the library's. Releasing the
// first leaves the library as sole owner.
template <class Loader>
void registerNew(NodeLoaderLibrary* library, const char* className) {
    auto* loader = new Loader;
    library->registerNodeLoader(className, loader);
    loader->release();
}

}  // namespace

NodeLoaderLibrary* NodeLoaderLibrary::library() {
    auto* library = new NodeLoaderLibrary;
    library->autorelease();
    return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::newDefaultNodeLoaderLibrary() {
    NodeLoaderLibrary* library = NodeLoaderLibrary::library();
    library->registerDefaultNodeLoaders();
    return library;
}

NodeLoaderLibrary::~NodeLoaderLibrary() { purge(); }

void NodeLoaderLibrary::registerDefaultNodeLoaders() {
    registerNew<NodeLoader>(this, "Node");
    registerNew<LayerLoader>(this, "Layer");
    registerNew<SceneLoader>(this, "Scene");
    registerNew<SpriteLoader>(this, "Sprite");
    registerNew<LayerColorLoader>(this, "LayerColor");
}

void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader) {
    if (!loader) return;
    // Retaining before the old entry is released keeps the loader alive when the same one is
    // registered again under its name.
    loader->retain();
    NodeLoader*& slot = m_loaders[className];
    if (slot) slot->release();
    slot = loader;
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) {
    auto it = m_loaders.find(className);
    if (it == m_loaders.end()) return;
    NodeLoader* loader = it->second;
    m_loaders.erase(it);
    loader->release();
}

NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const {
    auto it = m_loaders.find(className);
    return it == m_loaders.end() ? nullptr : it->second;
}

void NodeLoaderLibrary::purge() {
    std::map<std::string, NodeLoader*> loaders;
    // Empties the member map before any release, so a loader's destructor that reaches the library
    // cannot disturb this loop.
    loaders.swap(m_loaders);
    for (auto& entry : loaders) entry.second->release();
}

}  // namespace engine

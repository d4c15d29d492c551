// The scene-file reader over arbitrary bytes: the input is the file "fuzz.scn" (the only
// file there is), read with the built-in loaders and an owner that takes every member.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileDataCache.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Node.h"
#include "platform/engine/NodeLoader.h"
#include "platform/engine/NodeLoaderLibrary.h"
#include "platform/engine/SceneReader.h"

namespace {

// The bytes of the current run. They are set before the reader starts, and InputOnly serves them
// as the scene file.
std::vector<uint8_t> g_input;

// Any other file a scene names is reported as not found, so a run depends on its input alone and
// not on the disk.
class InputOnly : public engine::FileUtils {
public:
    unsigned char* getFileData(const char* fileName, const char*, unsigned long* size) override {
        if (std::strcmp(fileName, "fuzz.scn") != 0) return nullptr;
        // Each call makes a new array for the caller, one byte longer than the size reported, so
        // even an empty input gets a real allocation.
        auto* data = new unsigned char[g_input.size() + 1];
        if (!g_input.empty()) std::memcpy(data, g_input.data(), g_input.size());
        *size = g_input.size();
        return data;
    }
};

class Owner : public engine::Ref,
              public engine::MemberVariableAssigner,
              public engine::SelectorResolver,
              public engine::NodeLoaderListener {
public:
    // The reference taken here keeps the node valid after the graph is gone; the destructor gives
    // it back.
    bool onAssignMemberVariable(engine::Ref*, const char*, const char*, engine::Node* node) override {
        node->retain();
        nodes.push_back(node);
        return true;
    }
    bool onAssignCustomProperty(engine::Ref*, const char*, const engine::SceneCustomValue&) override { return false; }
    engine::SEL_MenuHandler onResolveMenuItemSelector(engine::Ref*, const char*) override { return nullptr; }
    engine::SEL_CallFuncN onResolveCallFuncSelector(engine::Ref*, const char*) override { return nullptr; }
    engine::SEL_ControlHandler onResolveControlSelector(engine::Ref*, const char*) override { return nullptr; }
    void onNodeLoaded(engine::Node*, engine::NodeLoader* loader) override {
        // Looking at the first character makes the run read the class name of each loader
        // reported.
        if (loader->getClassName()[0]) ++loaded;
    }
    ~Owner() override {
        for (engine::Node* node : nodes) node->release();
    }
    std::vector<engine::Node*> nodes;
    size_t loaded = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set up once per process. The extra reference keeps the library alive through the pool clear
    // that ends each run.
    static engine::NodeLoaderLibrary* library = [] {
        engine::FileUtils::setInstance(new InputOnly);
        engine::NodeLoaderLibrary* l = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        l->retain();
        return l;
    }();
    g_input.assign(data, data + size);
    // Every run reads the same file name, so a cached copy would hide the new input.
    engine::FileDataCache::sceneFiles()->purge();
    auto* owner = new Owner;
    auto* reader = new engine::SceneReader(library, owner, owner, owner);
    reader->readNodeGraphFromFile("fuzz", owner, engine::Size(320, 240));
    reader->release();
    // The pool is emptied before the owner goes, so assigned nodes live on through the owner's
    // references until its destructor.
    engine::AutoreleasePool::getInstance()->clear();
    owner->release();
    return 0;
}

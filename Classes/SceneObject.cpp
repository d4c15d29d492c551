/*
 * Loads scene files and collects their nodes through callbacks the reader makes on this object
 * while it reads. Assigned members go to a map and a list, loaded nodes to a second list, and the
 * references taken there are given back in the destructor. The static half collects script classes
 * first and turns them into loaders when InitNodeLoaderLibrary runs, so a class registered later
 * is not in the library until that runs again.
 */
#include "Classes/SceneObject.h"

#include "Classes/LuaClassLoader.h"
#include "platform/engine/Node.h"
#include "platform/engine/NodeLoaderLibrary.h"
#include "platform/engine/SceneReader.h"
#include "platform/engine/ScriptEngine.h"

using engine::Node;

engine::NodeLoaderLibrary* SceneObject::mNodeLoaderLibrary = nullptr;
std::map<std::string, SceneObject::LuaClassFunctions> SceneObject::mLuaClassesEx;

SceneObject* SceneObject::create() {
    auto* object = new SceneObject;
    object->autorelease();
    return object;
}

SceneObject::~SceneObject() {
    // The map and m_namedList share one reference per node, so only the map is walked. A node that
    // is also in m_allList was retained twice and is released twice.
    for (auto& entry : m_namedNodes) entry.second.node->release();
    for (LUA_SCENENODE& record : m_allList) record.node->release();
}

Node* SceneObject::load(const std::string& fileName) {
    m_fileName = fileName;
    // The library pointer is null until InitNodeLoaderLibrary has run. This object is passed once
    // for each of its three callback roles, so the lists fill before the read returns.
    auto* reader = new engine::SceneReader(mNodeLoaderLibrary, this, this, this);
    reader->autorelease();
    return reader->readNodeGraphFromFile(fileName.c_str(), this);
}

const LUA_SCENENODE* SceneObject::get(const std::string& memberName) const {
    auto it = m_namedNodes.find(memberName);
    return it == m_namedNodes.end() ? nullptr : &it->second;
}

const SceneObject::NamedNode* SceneObject::getNamedByIndex(int index) const {
    if (index < 0 || index >= getNamedCount()) return nullptr;
    return &m_namedList[index];
}

const LUA_SCENENODE* SceneObject::getNodeByIndex(int index) const {
    if (index < 0 || index >= getAllCount()) return nullptr;
    // Points into the vector, so a later load that appends nodes can invalidate it.
    return &m_allList[index];
}

bool SceneObject::onAssignMemberVariable(engine::Ref*, const char* className, const char* memberName, Node* node) {
    // Refused before anything is stored or retained, which keeps one retain for each map entry.
    if (!node || m_namedNodes.count(memberName)) return false;
    LUA_SCENENODE record;
    record.className = className;
    record.node = node;
    m_namedNodes[memberName] = record;
    m_namedList.emplace_back(memberName, record);
    node->retain();
    return true;
}

bool SceneObject::onAssignCustomProperty(engine::Ref*, const char*, const engine::SceneCustomValue&) { return false; }

engine::SEL_MenuHandler SceneObject::onResolveMenuItemSelector(engine::Ref*, const char*) { return nullptr; }

engine::SEL_CallFuncN SceneObject::onResolveCallFuncSelector(engine::Ref*, const char*) { return nullptr; }

engine::SEL_ControlHandler SceneObject::onResolveControlSelector(engine::Ref*, const char*) { return nullptr; }

void SceneObject::onNodeLoaded(Node* node, engine::NodeLoader* loader) {
    LUA_SCENENODE record;
    // A node reported without a loader is recorded under the plain class name "Node".
    record.className = loader ? loader->getClassName() : "Node";
    record.node = node;
    m_allList.push_back(record);
    node->retain();
}

void SceneObject::InitNodeLoaderLibrary() {
    engine::safeRelease(mNodeLoaderLibrary);
    engine::NodeLoaderLibrary* library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // This reference belongs to the static pointer; the next call or forgetLuaState releases it.
    library->retain();
    for (const auto& entry : mLuaClassesEx) {
        library->unregisterNodeLoader(entry.first);  // a script class may replace a built-in one
        auto* loader =
            new LuaClassLoader(entry.first, entry.second.createFunctionID, entry.second.handlePropFunctionID);
        loader->autorelease();
        library->registerNodeLoader(entry.first, loader);
    }
    mNodeLoaderLibrary = library;
}

bool SceneObject::registerLuaClassEx(const std::string& className, int createFunctionID, int handlePropFunctionID) {
    if (mLuaClassesEx.count(className)) {
        // The caller gives up both ids whatever the result, so a refused pair is released here
        // while the first registration stays in force.
        engine::releaseScriptHandler(createFunctionID);
        engine::releaseScriptHandler(handlePropFunctionID);
        return false;
    }
    LuaClassFunctions functions;
    functions.createFunctionID = createFunctionID;
    functions.handlePropFunctionID = handlePropFunctionID;
    mLuaClassesEx[className] = functions;
    return true;
}

void SceneObject::clearLuaClass() {
    std::map<std::string, LuaClassFunctions> classes;
    // The map is emptied before any handler is released, so the loop walks a private copy that
    // changes to mLuaClassesEx cannot disturb.
    classes.swap(mLuaClassesEx);
    for (auto& entry : classes) {
        engine::releaseScriptHandler(entry.second.createFunctionID);
        engine::releaseScriptHandler(entry.second.handlePropFunctionID);
    }
}

void SceneObject::forgetLuaState() {
    mLuaClassesEx.clear();
    engine::safeRelease(mNodeLoaderLibrary);
}

#pragma once
// The owner of scene-file loads for scripts. Every node a file assigns to a member
// variable of its owner is kept under that member's name (the first node of a name
// wins) and in assignment order; every node the reader reports as loaded is kept in
// report order (children before their parent, so the file's root comes last). Each kept
// node is retained once per list it is in.
//
// Class-wide: the node-loader library every load hands to the reader (built by
// InitNodeLoaderLibrary) and the script classes registered for it, by class name, with
// their create and property handler ids (0 = none).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/LuaSceneNode.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneReaderDelegates.h"

namespace engine {
class NodeLoaderLibrary;
}

class SceneObject : public engine::Ref,
                    public engine::MemberVariableAssigner,
                    public engine::SelectorResolver,
                    public engine::NodeLoaderListener {
public:
    typedef std::pair<std::string, LUA_SCENENODE> NamedNode;
    struct LuaClassFunctions {
        int createFunctionID = 0;
        int handlePropFunctionID = 0;
    };

    // Autoreleased.
    static SceneObject* create();
    ~SceneObject() override;

    // Reads the file with this object as owner; its root node, or null.
    engine::Node* load(const std::string& fileName);
    // Null when no member has that name, or the index is outside 0 .. count-1.
    const LUA_SCENENODE* get(const std::string& memberName) const;
    const NamedNode* getNamedByIndex(int index) const;
    const LUA_SCENENODE* getNodeByIndex(int index) const;
    int getNamedCount() const { return static_cast<int>(m_namedList.size()); }
    int getAllCount() const { return static_cast<int>(m_allList.size()); }
    const std::string& getFileName() const { return m_fileName; }

    // A new default library with a loader for every registered script class (replacing a
    // built-in loader of the same name).
    static void InitNodeLoaderLibrary();
    // Registers a script class unless its name is taken; the ids it does not keep are
    // released. Returns whether it was registered.
    static bool registerLuaClassEx(const std::string& className, int createFunctionID, int handlePropFunctionID);
    // Releases every registered id and forgets the classes (the library stays as it is).
    static void clearLuaClass();
    // Before the Lua state closes: the classes are forgotten without releasing their ids
    // (which die with the state), and the library, whose loaders call into that state, is
    // released. Scripts of the next state register again and build a new library.
    static void forgetLuaState();
    static engine::NodeLoaderLibrary* getNodeLoaderLibrary() { return mNodeLoaderLibrary; }
    static const std::map<std::string, LuaClassFunctions>& getLuaClasses() { return mLuaClassesEx; }

    // MemberVariableAssigner
    bool onAssignMemberVariable(engine::Ref* target, const char* className, const char* memberName,
                                engine::Node* node) override;
    bool onAssignCustomProperty(engine::Ref* target, const char* memberName,
                                const engine::SceneCustomValue& value) override;
    // SelectorResolver: nothing named in a file is bound; scripts attach behaviour to the
    // nodes themselves.
    engine::SEL_MenuHandler onResolveMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CallFuncN onResolveCallFuncSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_ControlHandler onResolveControlSelector(engine::Ref* target, const char* selectorName) override;
    // NodeLoaderListener
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

private:
    SceneObject() = default;

    std::map<std::string, LUA_SCENENODE> m_namedNodes;
    std::vector<NamedNode> m_namedList;  // shares the map's references
    std::vector<LUA_SCENENODE> m_allList;
    std::string m_fileName;

    static engine::NodeLoaderLibrary* mNodeLoaderLibrary;
    static std::map<std::string, LuaClassFunctions> mLuaClassesEx;
};

#pragma once
// What the scene-file reader asks of its caller while it reads: who takes the nodes the
// file names as member variables (and custom properties), what the selectors named by
// block properties resolve to, and who hears of every finished node.

#include "platform/engine/Ref.h"

namespace engine {

class Node;
class NodeLoader;
struct SceneCustomValue;

typedef void (Ref::*SEL_MenuHandler)(Ref*);
typedef void (Ref::*SEL_CallFuncN)(Node*);
typedef void (Ref::*SEL_ControlHandler)(Ref*, unsigned int);

class MemberVariableAssigner {
public:
    virtual ~MemberVariableAssigner() = default;
    // The node the file assigns to the member memberName of target; true when taken.
    virtual bool onAssignMemberVariable(Ref* target, const char* className, const char* memberName, Node* node) = 0;
    // A custom property of the node target; true when taken.
    virtual bool onAssignCustomProperty(Ref* target, const char* memberName, const SceneCustomValue& value) = 0;
};

class SelectorResolver {
public:
    virtual ~SelectorResolver() = default;
    // Null: the selector stays unbound.
    virtual SEL_MenuHandler onResolveMenuItemSelector(Ref* target, const char* selectorName) = 0;
    virtual SEL_CallFuncN onResolveCallFuncSelector(Ref* target, const char* selectorName) = 0;
    virtual SEL_ControlHandler onResolveControlSelector(Ref* target, const char* selectorName) = 0;
};

class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;
    // A node with all its properties and children; loader made it.
    virtual void onNodeLoaded(Node* node, NodeLoader* loader) = 0;
};

}  // namespace engine

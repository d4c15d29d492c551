#pragma once
// One node loaded from a scene file: its class name (the Lua type it is handed to scripts
// as, when such a type exists) and the node.

#include <string>

namespace engine {
class Node;
}

struct LUA_SCENENODE {
    std::string className;
    engine::Node* node = nullptr;
};

#pragma once
// A member-assigned node of a SceneObject as handed to scripts (owned and collected by
// Lua): a copy of the member name and of the record, whose node it retains, so the record
// stays valid after its SceneObject died or loaded again.

#include <string>

#include "Classes/LuaSceneNode.h"

struct StructBuilderNodeReturn {
    StructBuilderNodeReturn(const std::string& memberName, const LUA_SCENENODE& record);
    ~StructBuilderNodeReturn();
    StructBuilderNodeReturn(const StructBuilderNodeReturn&) = delete;
    StructBuilderNodeReturn& operator=(const StructBuilderNodeReturn&) = delete;

    LUA_SCENENODE node;
    std::string name;
};

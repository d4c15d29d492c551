/*
 * Pairs one retain at construction with one release at destruction, and skips both for a null
 * node.
 */
#include "Classes/StructBuilderNodeReturn.h"

#include "platform/engine/Node.h"

StructBuilderNodeReturn::StructBuilderNodeReturn(const std::string& memberName, const LUA_SCENENODE& record)
    : node(record), name(memberName) {
    if (node.node) node.node->retain();
}

StructBuilderNodeReturn::~StructBuilderNodeReturn() {
    if (node.node) node.node->release();
}

/*
 * Ties a pooled wrapper's life to its references on a scene node: the constructors take what the
 * destructor gives back, and both creation and ending go through one shared pool.
 */
#include "platform/dbones/DisplayNode.h"

#include "Classes/ObjectPool.h"
#include "platform/dbones/Armature.h"

namespace dbones {

DisplayNode* DisplayNode::create(engine::Node* node) {
    return CObjectPool<DisplayNode>::shardeInstance().acquireObject(node);
}

DisplayNode* DisplayNode::create(Armature* armature, bool retainArmature) {
    return CObjectPool<DisplayNode>::shardeInstance().acquireObject(armature, retainArmature);
}

DisplayNode::DisplayNode(engine::Node* node) : m_node(node) {
    if (m_node) m_node->retain();
}

DisplayNode::DisplayNode(Armature* armature, bool retainArmature)
    : m_node(armature), m_armature(armature), m_retainArmature(retainArmature) {
    if (m_armature && m_retainArmature) m_armature->retain();
}

DisplayNode::~DisplayNode() {
    // Tested before m_node, which is set for an armature too; an unretained armature ends in this
    // branch and is left alone.
    if (m_armature) {
        if (m_retainArmature) m_armature->release();
    } else if (m_node) {
        m_node->release();
    }
}

void DisplayNode::releaseObj() { CObjectPool<DisplayNode>::shardeInstance().releaseObject(this); }

}  // namespace dbones

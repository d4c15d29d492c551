#pragma once
// A display object over a scene node: any engine node (retained), or an armature, retained
// only when asked (an armature's own display node does not keep it alive). Built in an
// object pool; releaseObj() ends it.

#include "platform/dbones/Object.h"

namespace engine {
class Node;
}

namespace dbones {

class Armature;

class DisplayNode : public Object {
public:
    static DisplayNode* create(engine::Node* node);
    static DisplayNode* create(Armature* armature, bool retainArmature);
    void releaseObj() override;

    // The scene node shown (the armature itself for an armature's display).
    engine::Node* getNode() const { return m_node; }
    // The armature shown, or null.
    Armature* getArmature() const { return m_armature; }
    bool retainsArmature() const { return m_retainArmature; }

    // The pool builds and ends display nodes.
    explicit DisplayNode(engine::Node* node);
    DisplayNode(Armature* armature, bool retainArmature);
    ~DisplayNode() override;

private:
    engine::Node* m_node;
    Armature* m_armature = nullptr;
    bool m_retainArmature = false;
};

}  // namespace dbones

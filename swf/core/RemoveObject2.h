#pragma once
// The remove tags of a timeline: RemoveObject (5) names the character and the depth,
// RemoveObject2 (28) only the depth. Stepping back puts back what the depth held.

#include "swf/core/ExecuteTag.h"

namespace swf {

class remove_object_2 : public ExecuteTag {
public:
    // id -1: whatever is at the depth.
    remove_object_2(int depth, int id) : m_depth(depth), m_id(id) {}

    void execute(Character* target) override;
    void executeState(Character* target) override;
    // Runs the tag that last added or replaced at the depth before the frame (logged
    // when there is none).
    void executeStateReverse(Character* target, int frame) override;
    bool isRemoveTag() const override { return true; }

    int getRemovedDepth() const { return m_depth; }
    int getRemovedId() const { return m_id; }

private:
    int m_depth;
    int m_id;
};

}  // namespace swf

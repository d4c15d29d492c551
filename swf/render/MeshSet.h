#pragma once
// One tessellation of a shape at one tolerance, cached by the shape definition until its
// outline changes. The meshes themselves come with the tessellator.

#include "swf/core/Memory.h"

namespace swf {

class MeshSet {
public:
    SWF_PLAYER_ALLOCATED

    explicit MeshSet(float tolerance) : m_tolerance(tolerance) {}

    float getTolerance() const { return m_tolerance; }

private:
    float m_tolerance;
};

}  // namespace swf

#pragma once
// One tessellation of a shape at one tolerance, cached by the shape definition until its
// outline changes. The meshes themselves come with the tessellator.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Memory.h"

namespace swf {

// The anti-aliasing record of a mesh's fringe: one byte per fringe vertex (1 for a vertex
// on the outline, 0 for an outer vertex, which is drawn fully transparent), then a flag
// that starts true and is ANDed with the axis-aligned flag of every fringe the tessellator
// adds. A back end may skip a fringe whose flag is set under a matrix without rotation.
struct EdgeAA {
    array<uint8_t> m_inner;
    bool m_axisAligned = true;
};

class MeshSet {
public:
    SWF_PLAYER_ALLOCATED

    explicit MeshSet(float tolerance) : m_tolerance(tolerance) {}

    float getTolerance() const { return m_tolerance; }

private:
    float m_tolerance;
};

}  // namespace swf

#pragma once
// A 3D box {minimum x, y, z; maximum x, y, z} for the bounds of transformed display
// objects; a new box is empty (minima above maxima).

#include "swf/core/Vector3d.h"

namespace swf {

struct BoundingBox {
    float m_minX = 3.4028235e38f;
    float m_minY = 3.4028235e38f;
    float m_minZ = 3.4028235e38f;
    float m_maxX = -3.4028235e38f;
    float m_maxY = -3.4028235e38f;
    float m_maxZ = -3.4028235e38f;

    // Widens the box to contain the point.
    void expandTo(const vector3df& point) {
        if (point.x < m_minX) m_minX = point.x;
        if (point.y < m_minY) m_minY = point.y;
        if (point.z < m_minZ) m_minZ = point.z;
        if (point.x > m_maxX) m_maxX = point.x;
        if (point.y > m_maxY) m_maxY = point.y;
        if (point.z > m_maxZ) m_maxZ = point.z;
    }
};

}  // namespace swf

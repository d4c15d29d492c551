#pragma once
// Base of every display object the runtime hands around (display nodes, texture atlases):
// scripts see them all as one type.

namespace dbones {

class Object {
public:
    virtual ~Object() = default;
    // Ends the object: pooled kinds give their slot back.
    virtual void releaseObj() { delete this; }
};

}  // namespace dbones

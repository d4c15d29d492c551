#pragma once
// Base of every display object the runtime hands around (display nodes, texture atlases):
// scripts see them all as one type.

namespace dbones {

class Object {
public:
    // Scripts that kept the object hold a null object from here on.
    virtual ~Object();
    // Ends the object: pooled kinds give their slot back.
    virtual void releaseObj() { delete this; }
};

}  // namespace dbones

#pragma once
// Bounds the walks that follow prototypes and constructors. Scripts can link prototypes
// into a cycle; a walk deeper than any sensible chain ends as if the chain ended there
// instead of running off the stack.

namespace swf {

class ChainDepthGuard {
public:
    static constexpr int kMaxDepth = 256;

    ChainDepthGuard() { ++s_depth; }
    ~ChainDepthGuard() { --s_depth; }
    ChainDepthGuard(const ChainDepthGuard&) = delete;
    ChainDepthGuard& operator=(const ChainDepthGuard&) = delete;

    bool tooDeep() const { return s_depth > kMaxDepth; }

private:
    static inline int s_depth = 0;
};

}  // namespace swf

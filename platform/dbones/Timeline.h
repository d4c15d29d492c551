#pragma once
// A list of key frames over a duration (seconds). A bone's timeline plays its frames
// scaled by scale (0 counts as 1) and shifted by offset, a fraction of the duration.

#include <memory>
#include <vector>

#include "platform/dbones/Frame.h"

namespace dbones {

struct Timeline {
    virtual ~Timeline() = default;
    float duration = 0;
    float scale = 1;
    std::vector<std::unique_ptr<Frame>> frames;

    // Positions from the durations; the last frame lasts to the end of the timeline.
    void layOutFrames() {
        float position = 0;
        for (auto& frame : frames) {
            frame->position = position;
            position += frame->duration;
        }
        if (!frames.empty()) {
            Frame& last = *frames.back();
            last.duration = duration - last.position;
            if (last.duration < 0) last.duration = 0;
        }
    }
};

struct TransformTimeline : Timeline {
    float offset = 0;
    bool transformed = false;

    TransformFrame& frame(size_t i) const { return static_cast<TransformFrame&>(*frames[i]); }
};

}  // namespace dbones

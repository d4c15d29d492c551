#pragma once
// One animation: its own (main) timeline of frames, and one transform timeline per bone
// it moves, by bone name. A bone it does not move has a hide timeline: while the
// animation controls the displays, that bone's slots show nothing. Hide timelines are
// implied by the missing entry rather than stored, so their cost does not grow with
// bones times animations.
//
// loop: how many times it plays, 0 or less for ever. tweenEasing, when not NaN, replaces
// the easing of every frame. duration is in seconds; frameRate is the skeleton's.

#include <cmath>
#include <memory>
#include <vector>

#include "Classes/DBonesHash.h"
#include "platform/dbones/Timeline.h"

namespace dbones {

struct AnimationData : Timeline {
    StringFindKey name;
    int loop = 0;
    float fadeInTime = 0;
    float tweenEasing = NAN;
    unsigned frameRate = 0;
    Hash<StringFindKey, TransformTimeline*, StringFindHashFunctor> timelines;
    // Every timeline in the order read.
    std::vector<std::pair<StringFindKey, std::unique_ptr<TransformTimeline>>> timelineList;

    TransformTimeline* getTimeline(const StringFindKey& bone) const {
        TransformTimeline* const* t = timelines.find(bone);
        return t ? *t : nullptr;
    }
    bool hidesBone(const StringFindKey& bone) const { return !timelines.contains(bone); }
    void addTimeline(const StringFindKey& bone, std::unique_ptr<TransformTimeline> timeline) {
        timelines.set(bone, timeline.get());
        timelineList.emplace_back(bone, std::move(timeline));
    }
};

}  // namespace dbones

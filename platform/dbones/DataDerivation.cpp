/*
 * Turns armature-space poses into poses relative to the parent bone, and animation frames into
 * differences from the bind pose. transformArmatureData has to run first, because
 * transformAnimationData subtracts the local transforms it fills in. Parent timelines are sampled
 * from their global poses, which are never overwritten, so timelines can be derived in any order.
 * Parents are looked up by name through an index built for each call, as sorting the bones changes
 * their positions.
 */
#include "platform/dbones/DataDerivation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dbones {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The armature-space pose a bone's timeline gives at time t (seconds). The cursor keeps
// the frame found last: times asked in order cost one pass over the frames.
DBTransform globalAt(const TransformTimeline& timeline, float t, size_t& cursor) {
    size_t count = timeline.frames.size();
    // An earlier time than the cursor's frame restarts the search. A time before the first frame
    // ends up with that frame's pose.
    if (cursor >= count || timeline.frame(cursor).position > t) cursor = 0;
    while (cursor + 1 < count && timeline.frame(cursor + 1).position <= t) ++cursor;
    const TransformFrame& frame = timeline.frame(cursor);
    // The last frame, a NaN easing and a duration that is not positive all hold the frame's pose
    // without blending.
    if (cursor + 1 >= count || std::isnan(frame.tweenEasing) || !(frame.duration > 0)) return frame.global;
    const TransformFrame& next = timeline.frame(cursor + 1);
    float p = std::clamp((t - frame.position) / frame.duration, 0.0f, 1.0f);
    DBTransform g = frame.global;
    g.x += (next.global.x - g.x) * p;
    g.y += (next.global.y - g.y) * p;
    float turn = 2 * kPi * static_cast<float>(frame.tweenRotate);
    // Angles take the short way round plus any whole turns: from 3 to -3 the difference -6 becomes
    // about 0.28, so the bone passes through pi instead of swinging back through 0.
    g.skewX += (normalizeRadian(next.global.skewX - g.skewX) + turn) * p;
    g.skewY += (normalizeRadian(next.global.skewY - g.skewY) + turn) * p;
    g.scaleX += (next.global.scaleX - g.scaleX) * p;
    g.scaleY += (next.global.scaleY - g.scaleY) * p;
    return g;
}

using BoneIndex = Hash<StringFindKey, int, StringFindHashFunctor>;

BoneIndex indexBones(const ArmatureData& armature) {
    BoneIndex index;
    index.reserveForBulk(static_cast<int>(armature.bones.size()));
    // When names repeat, the first bone keeps the name and is the one that children resolve to.
    for (size_t i = 0; i < armature.bones.size(); ++i)
        if (!index.contains(armature.bones[i]->name)) index.add(armature.bones[i]->name, static_cast<int>(i));
    return index;
}

// The index of the bone's parent, or -1 for a root (no parent, an unknown one, itself).
int parentIndex(const ArmatureData& armature, const BoneIndex& index, size_t bone) {
    const BoneData& data = *armature.bones[bone];
    if (!data.hasParent) return -1;
    const int* parent = index.find(data.parent);
    if (!parent || static_cast<size_t>(*parent) == bone) return -1;
    return *parent;
}

}  // namespace

float normalizeRadian(float radian) {
    if (!std::isfinite(radian)) return radian;
    // fmod keeps the sign of its input, so negative results are lifted by one turn. An angle of 4
    // becomes 7.14, then 0.86, and ends as about -2.28.
    radian = std::fmod(radian + kPi, 2 * kPi);
    if (radian < 0) radian += 2 * kPi;
    return radian - kPi;
}

DBTransform relativeToParent(const DBTransform& global, const DBTransform& parentGlobal, const BoneData& bone) {
    DBTransform local = global;
    Point p = parentGlobal.toMatrix().inverted().transformPoint(global.x, global.y);
    local.x = p.x;
    local.y = p.y;
    // A bone with fixed rotation keeps its armature-space angles, matching composeGlobal, which
    // does not add the parent's back.
    if (!bone.fixedRotation) {
        local.skewX = normalizeRadian(global.skewX - parentGlobal.skewX);
        local.skewY = normalizeRadian(global.skewY - parentGlobal.skewY);
    }
    if (bone.scaleMode != 0) {
        // A global scale of 3 under a parent scale of 2 gives 1.5. A zero parent scale cannot be
        // divided out, so the global value stays.
        if (parentGlobal.scaleX != 0) local.scaleX = global.scaleX / parentGlobal.scaleX;
        if (parentGlobal.scaleY != 0) local.scaleY = global.scaleY / parentGlobal.scaleY;
    }
    return local;
}

bool transformArmatureData(ArmatureData& armature) {
    size_t count = armature.bones.size();
    BoneIndex index = indexBones(armature);
    std::vector<int> parents(count);
    for (size_t i = 0; i < count; ++i) parents[i] = parentIndex(armature, index, i);
    // Depths by walking up to a root or to a bone whose depth is known; a walk that comes
    // back onto its own path is a cycle.
    constexpr size_t kUnknown = SIZE_MAX, kOnPath = SIZE_MAX - 1;
    std::vector<size_t> depth(count, kUnknown);
    std::vector<size_t> path;
    for (size_t i = 0; i < count; ++i) {
        if (depth[i] != kUnknown) continue;
        path.clear();
        size_t d = 0;
        for (size_t at = i;;) {
            // Cycles are found before any bone is written, so a false return leaves the armature
            // as it was.
            if (depth[at] == kOnPath) return false;
            if (depth[at] != kUnknown) {
                d = depth[at] + 1;
                break;
            }
            depth[at] = kOnPath;
            path.push_back(at);
            if (parents[at] < 0) break;
            at = static_cast<size_t>(parents[at]);
        }
        // The path runs from child to ancestor, so it is unwound backwards. For C under B under
        // root A, A gets 0, B 1 and C 2; if B was already known at 1, C starts at 2.
        for (size_t k = path.size(); k-- > 0;) depth[path[k]] = d++;
    }
    for (size_t i = 0; i < count; ++i) {
        BoneData& bone = *armature.bones[i];
        if (parents[i] >= 0)
            bone.transform = relativeToParent(bone.global, armature.bones[parents[i]]->global, bone);
        else
            bone.transform = bone.global;
    }
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    // Depth order puts parents first, and the stable sort keeps the data's order among bones of
    // equal depth. The transforms are derived earlier because the parent indices refer to the
    // unsorted list.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] < depth[b]; });
    std::vector<std::unique_ptr<BoneData>> sorted;
    sorted.reserve(count);
    for (size_t i : order) sorted.push_back(std::move(armature.bones[i]));
    armature.bones = std::move(sorted);
    return true;
}

void transformAnimationData(AnimationData& animation, const ArmatureData& armature) {
    BoneIndex index = indexBones(armature);
    for (size_t b = 0; b < armature.bones.size(); ++b) {
        const BoneData& bone = *armature.bones[b];
        TransformTimeline* timeline = animation.getTimeline(bone.name);
        // The transformed flag makes a second call skip timelines that are already done.
        if (!timeline || timeline->transformed || timeline->frames.empty()) continue;
        int p = parentIndex(armature, index, b);
        const BoneData* parent = p < 0 ? nullptr : armature.bones[p].get();
        const TransformTimeline* parentTimeline = parent ? animation.getTimeline(parent->name) : nullptr;
        if (parentTimeline && parentTimeline->frames.empty()) parentTimeline = nullptr;
        // One cursor serves all frames of this timeline, so the parent's frames are not searched
        // from the start for each.
        size_t cursor = 0;
        for (size_t i = 0; i < timeline->frames.size(); ++i) {
            TransformFrame& frame = timeline->frame(i);
            DBTransform local = frame.global;
            if (parent) {
                // A parent without frames is taken to stand in its bind pose.
                DBTransform parentGlobal =
                    parentTimeline ? globalAt(*parentTimeline, frame.position, cursor) : parent->global;
                local = relativeToParent(frame.global, parentGlobal, bone);
            }
            DBTransform& delta = frame.transform;
            delta.x = local.x - bone.transform.x;
            delta.y = local.y - bone.transform.y;
            // Wrapping keeps the difference small across the seam: a local angle of 3 against a
            // bind angle of -3 gives about -0.28, not 6.
            delta.skewX = normalizeRadian(local.skewX - bone.transform.skewX);
            delta.skewY = normalizeRadian(local.skewY - bone.transform.skewY);
            delta.scaleX = local.scaleX - bone.transform.scaleX;
            delta.scaleY = local.scaleY - bone.transform.scaleY;
        }
        timeline->transformed = true;
    }
}

}  // namespace dbones

#pragma once
// What the runtime derives from freshly read data.
//
// The data gives every pose in armature space. A bone's pose relative to its parent is:
// the position mapped through the inverse of the parent's matrix; the angles less the
// parent's (unless the bone has fixed rotation); the scales divided by the parent's
// (unless its scale mode is 0). Bone::update composes them back the same way.

#include "platform/dbones/ArmatureData.h"

namespace dbones {

// The pose global relative to parentGlobal, for a bone of data bone.
DBTransform relativeToParent(const DBTransform& global, const DBTransform& parentGlobal, const BoneData& bone);
// The angle brought into [-pi, pi].
float normalizeRadian(float radian);

// Derives every bone's local bind pose and orders the bones parent before child (a bone
// whose parent is not there counts as a root). False when parents form a cycle.
bool transformArmatureData(ArmatureData& armature);

// For an animation of armature (whose bones are transformed): every frame's transform as
// the difference to its bone's bind pose relative to the parent. Bones without a timeline
// get hide timelines: the animation states hide them (AnimationData::hidesBone).
void transformAnimationData(AnimationData& animation, const ArmatureData& armature);

}  // namespace dbones

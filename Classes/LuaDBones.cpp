// The opener of the DBones module and what its files share.

#include "Classes/LuaDBones.h"

#include <climits>

#include "Classes/LuaDBonesSupport.h"
#include "Classes/tolua_fix.h"
#include "platform/dbones/Animation.h"
#include "platform/dbones/Armature.h"

namespace luadbones {

// The push hands Lua no ownership, so collecting the script's value leaves the armature alone.
void pushArmature(lua_State* L, dbones::Armature* armature) { tolua_pushusertype(L, armature, kArmature); }

// Clamps to the range of short, since a bare cast could wrap: 40000 becomes 32767, not -25536.
// Adding, removing and querying listeners all convert here, so one script number gives the same
// type in each.
short toEventType(lua_State* L, int lo) {
    int type = tolua_toint(L, lo, 0);
    if (type < SHRT_MIN) return SHRT_MIN;
    if (type > SHRT_MAX) return SHRT_MAX;
    return static_cast<short>(type);
}

}  // namespace luadbones

int tolua_DBones_open(lua_State* L) {
    using namespace luadbones;
    // Sets up the registry tables that the type registration below relies on, so it comes first.
    tolua_open(L);
    // Each type name needs its metatable before a binder uses it as a class or a base.
    for (const char* type : {kObject, kPoint, kRectangle, kArmatureData, kSkeletonData, kTextureAtlas, kBone, kArmature,
                             kDBObject, kSlot, kFrame, kTimelineState, kDBAnimationState, kAnimationState, kAnimation,
                             kDisplayNode, kBaseFactory, kNodeFactory, kEngineNode})
        tolua_usertype(L, type);
    // What the runtime ends while scripts may hold it: bones and slots, displays and
    // atlases, animation states and controllers, skeleton data and its pivots.
    for (const char* root : {kDBObject, kObject, kAnimationState, kAnimation, kSkeletonData, kPoint})
        toluafix_hold_type(L, root);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "DBones", 0);
    tolua_beginmodule(L, "DBones");
    tolua_constant(L, "FOM_ALL", dbones::Animation::FOM_ALL);
    tolua_constant(L, "FOM_NONE", dbones::Animation::FOM_NONE);
    tolua_constant(L, "FOM_SAME_LAYER", dbones::Animation::FOM_SAME_LAYER);
    tolua_constant(L, "FOM_SAME_GROUP", dbones::Animation::FOM_SAME_GROUP);
    tolua_constant(L, "FOM_SAME_LAYER_AND_GROUP", dbones::Animation::FOM_SAME_LAYER_AND_GROUP);
    // The order need not follow inheritance: bindBone runs before bindDBObject, its base, because
    // the loop above has already registered both types.
    bindObject(L);
    bindPoint(L);
    bindRectangle(L);
    bindArmatureData(L);
    bindSkeletonData(L);
    bindTextureAtlas(L);
    bindBone(L);
    bindArmature(L);
    bindDBObject(L);
    bindSlot(L);
    bindStateTypes(L);
    bindAnimationState(L);
    bindAnimation(L);
    bindDisplayNode(L);
    bindNodeFactory(L);
    // The two calls close DBones and then the global table, matching the two tolua_beginmodule
    // calls.
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

// Playing animations from scripts: DBAnimation, an armature's animation controller (valid
// while its armature lives), and DBAnimationState, one playing animation (valid until it
// has faded out or been replaced, or its armature ends). A script that keeps either
// longer holds a null object. DBFrame, DBTimelineState and DBDBAnimationState only name
// runtime types.

#include <limits>
#include <string>

#include "Classes/LuaDBonesSupport.h"
#include "platform/dbones/Animation.h"
#include "platform/dbones/AnimationState.h"

using dbones::Animation;
using dbones::AnimationState;

namespace luadbones {

namespace {

// DBAnimationState

int DBAnimationState_getLoopCount(lua_State* L) {
    // The plain accessors hand the shared helpers a type, the script-visible name and a member
    // pointer. The name is repeated in bindAnimationState, so renaming a function means changing
    // both places.
    return getNumber(L, kAnimationState, "getLoopCount", &AnimationState::getLoopCount);
}
int DBAnimationState_getLoop(lua_State* L) { return getNumber(L, kAnimationState, "getLoop", &AnimationState::getLoop); }
int DBAnimationState_getLayer(lua_State* L) {
    return getNumber(L, kAnimationState, "getLayer", &AnimationState::getLayer);
}
int DBAnimationState_getFadeInTime(lua_State* L) {
    return getNumber(L, kAnimationState, "getFadeInTime", &AnimationState::getFadeInTime);
}
int DBAnimationState_getTotalTime(lua_State* L) {
    return getNumber(L, kAnimationState, "getTotalTime", &AnimationState::getTotalTime);
}
int DBAnimationState_getCurrentTime(lua_State* L) {
    return getNumber(L, kAnimationState, "getCurrentTime", &AnimationState::getCurrentTime);
}
int DBAnimationState_getTimeScale(lua_State* L) {
    return getNumber(L, kAnimationState, "getTimeScale", &AnimationState::getTimeScale);
}
int DBAnimationState_getIsPlaying(lua_State* L) {
    return getBoolean(L, kAnimationState, "getIsPlaying", &AnimationState::getIsPlaying);
}
int DBAnimationState_getIsComplete(lua_State* L) {
    return getBoolean(L, kAnimationState, "getIsComplete", &AnimationState::getIsComplete);
}
int DBAnimationState_setCurrentTime(lua_State* L) {
    return setFloat(L, kAnimationState, "setCurrentTime", &AnimationState::setCurrentTime);
}
int DBAnimationState_setTimeScale(lua_State* L) {
    return setFloat(L, kAnimationState, "setTimeScale", &AnimationState::setTimeScale);
}
// Not a property setter, but it takes a single float like one, so setFloat serves it too.
int DBAnimationState_gotoAndStopFrame(lua_State* L) {
    return setFloat(L, kAnimationState, "gotoAndStopFrame", &AnimationState::gotoAndStopFrame);
}

// DBAnimation

int DBAnimation_getIsPlaying(lua_State* L) { return getBoolean(L, kAnimation, "getIsPlaying", &Animation::getIsPlaying); }
int DBAnimation_getIsComplete(lua_State* L) {
    return getBoolean(L, kAnimation, "getIsComplete", &Animation::getIsComplete);
}
int DBAnimation_getTimeScale(lua_State* L) { return getNumber(L, kAnimation, "getTimeScale", &Animation::getTimeScale); }
int DBAnimation_setTimeScale(lua_State* L) { return setFloat(L, kAnimation, "setTimeScale", &Animation::setTimeScale); }
// Takes no animation name; a script picks an animation by name with gotoAndPlay.
int DBAnimation_play(lua_State* L) { return call(L, kAnimation, "play", &Animation::play); }
int DBAnimation_stop(lua_State* L) { return call(L, kAnimation, "stop", &Animation::stop); }

// animation:gotoAndPlay(name [, fadeInTime, duration, loop, layer, group, fadeOutMode,
// displayControl, pauseFadeOut, pauseFadeIn]) -> the new state, or nil when the armature
// has no animation of that name. Defaults: -1, -1, NaN, 0, "", FOM_SAME_LAYER_AND_GROUP,
// true, true, true.
int DBAnimation_gotoAndPlay(lua_State* L) {
    // Stack index 1 is the controller and 2 to 11 are the ten script arguments. A true flag marks
    // an argument that may be left out, so the name alone is required, and end(12) refuses an
    // eleventh argument. The indexes must stay in step with the reads below.
    ToluaArgs(L, "gotoAndPlay")
        .self(kAnimation)
        .string(2)
        .number(3, true)
        .number(4, true)
        .number(5, true)
        .number(6, true)
        .string(7, true)
        .number(8, true)
        .boolean(9, true)
        .boolean(10, true)
        .boolean(11, true)
        .end(12)
        .check();
    // Read after the check, which has settled the type; a controller whose armature has ended is
    // null here and is reported under this name.
    Animation* self = tolua_self<Animation>(L, "gotoAndPlay");
    // NaN marks a loop count that was not given. An ordinary default such as 0 or -1 could not be
    // told apart from a count the script passed itself.
    const float noLoop = std::numeric_limits<float>::quiet_NaN();
    // Arguments are positional, and each one left out gets its default here. For example,
    // gotoAndPlay("walk", 0.2) passes fade-in 0.2, duration -1, loop NaN, layer 0, an empty group,
    // mode 8 and three times true. The fade-out mode is passed on as a plain int with no range
    // check at this point. tolua_toboolean returns an int, hence the comparisons with 0.
    AnimationState* state =
        self->gotoAndPlay(nameKey(L, 2), tolua_tofloat(L, 3, -1), tolua_tofloat(L, 4, -1), tolua_tofloat(L, 5, noLoop),
                          tolua_touint(L, 6, 0), std::string(tolua_tostring(L, 7, "")),
                          tolua_toint(L, 8, Animation::FOM_SAME_LAYER_AND_GROUP), tolua_toboolean(L, 9, 1) != 0,
                          tolua_toboolean(L, 10, 1) != 0, tolua_toboolean(L, 11, 1) != 0);
    // Pushed without ownership: the runtime decides when the state ends, and dropping the Lua
    // value does not stop the animation.
    tolua_pushusertype(L, state, kAnimationState);
    return 1;
}

}  // namespace

// These classes get a name and no functions, so no module is opened for them. The type name
// doubles as the Lua class name.
void bindStateTypes(lua_State* L) {
    for (const char* type : {kFrame, kTimelineState, kDBAnimationState}) tolua_cclass(L, type, type, "", nullptr);
}

void bindAnimationState(lua_State* L) {
    // The empty base makes this a root class, and the null collector means Lua has no destructor
    // to run when a script's value is collected.
    tolua_cclass(L, kAnimationState, kAnimationState, "", nullptr);
    // Until tolua_endmodule the class table is on top of the stack, and each tolua_function call
    // stores into it; a function registered after that would land in the enclosing DBones table.
    tolua_beginmodule(L, kAnimationState);
    tolua_function(L, "getLoopCount", DBAnimationState_getLoopCount);
    tolua_function(L, "getLoop", DBAnimationState_getLoop);
    tolua_function(L, "getLayer", DBAnimationState_getLayer);
    tolua_function(L, "getFadeInTime", DBAnimationState_getFadeInTime);
    tolua_function(L, "getTotalTime", DBAnimationState_getTotalTime);
    tolua_function(L, "getCurrentTime", DBAnimationState_getCurrentTime);
    tolua_function(L, "getTimeScale", DBAnimationState_getTimeScale);
    tolua_function(L, "getIsPlaying", DBAnimationState_getIsPlaying);
    tolua_function(L, "getIsComplete", DBAnimationState_getIsComplete);
    tolua_function(L, "setCurrentTime", DBAnimationState_setCurrentTime);
    tolua_function(L, "setTimeScale", DBAnimationState_setTimeScale);
    tolua_function(L, "gotoAndStopFrame", DBAnimationState_gotoAndStopFrame);
    tolua_endmodule(L);
}

void bindAnimation(lua_State* L) {
    // Also a root class without a collector, as the controller belongs to its armature.
    tolua_cclass(L, kAnimation, kAnimation, "", nullptr);
    tolua_beginmodule(L, kAnimation);
    tolua_function(L, "getIsPlaying", DBAnimation_getIsPlaying);
    tolua_function(L, "getIsComplete", DBAnimation_getIsComplete);
    tolua_function(L, "getTimeScale", DBAnimation_getTimeScale);
    tolua_function(L, "setTimeScale", DBAnimation_setTimeScale);
    tolua_function(L, "play", DBAnimation_play);
    tolua_function(L, "stop", DBAnimation_stop);
    // The one function here that takes more than a single value, and the one that hands the script
    // an animation state.
    tolua_function(L, "gotoAndPlay", DBAnimation_gotoAndPlay);
    tolua_endmodule(L);
}

}  // namespace luadbones

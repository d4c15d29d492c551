#pragma once
// The Lua module DBones: the skeletal-animation runtime for scripts. The global table
// "DBones" holds one class per runtime type and the five fade-out modes of gotoAndPlay
// (FOM_ALL 0, FOM_NONE 1, FOM_SAME_LAYER 2, FOM_SAME_GROUP 4, FOM_SAME_LAYER_AND_GROUP 8).
//
//   local factory = DBones.DBNodeFactory:create()
//   factory:retain()
//   DBones.DBNodeFactory:skeletonData2Bin("hero_ske.xml", dir .. "hero_ske.bin")
//   factory:addSkeletonData(dir .. "hero_ske.bin")
//   local armature = factory:buildArmature("hero", "", "Hero")
//   scene:addChild(armature)
//   armature:addEventListener(104, function(type) print("complete") end)
//   armature:getAnimation():gotoAndPlay("walk")
//
// Who owns what:
//   - Armatures and factories are engine objects: a script that keeps one past the frame
//     retains it; once it is destroyed, scripts that still hold it have a null object
//     ("invalid 'self' in function '...'").
//   - Bones, slots, animation states, the animation controller, displays, skeleton data,
//     atlases and sub-texture pivots are not engine objects and Lua never frees them.
//     They live while what holds them lives (bones, slots, displays and the controller:
//     their armature; an animation state: until it has faded out or its armature ends;
//     data, atlases and pivots: until they are removed from their factory or it ends).
//     When one ends, a script that kept it holds a null object, as for armatures.
//   - DBPoint and DBRectangle: new_local, the class call and getRegion give values Lua
//     owns and frees; new gives a value owned by nobody, and there is no delete (scripts
//     use new_local for values they drop).
//   - A display from getTextureDisplay is owned by nobody: slots and bones given it only
//     show it (one display may be shown by several slots, and an armature's own display
//     belongs to the armature), so it lives until the process ends. Scripts make each
//     display they need once and reuse it.

#include <lua.hpp>

int tolua_DBones_open(lua_State* L);

// The node factory for scripts (DBNodeFactory, on DBBaseFactory, an engine object) and
// DBDisplayNode, the display over a scene node.
//
// A factory from create is autoreleased: a script that keeps it past the frame retains
// it (DBBaseFactory derives from the engine's Ref for that). Loading and conversion
// failures are log lines; nothing is registered or written then. Two Lua names differ
// from the factory's own: addSkeletonData and addTextureAtlas read binary files, and
// report a null self as 'addSkeletonDataBin' and 'addTextureAtlasBin'.

#include <limits>
#include <string>

#include "Classes/LuaDBonesSupport.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/DisplayNode.h"
#include "platform/dbones/ITextureAtlas.h"
#include "platform/dbones/NodeFactory.h"
#include "platform/dbones/SkeletonData.h"
#include "platform/engine/Node.h"

using dbones::DisplayNode;
using dbones::NodeFactory;

namespace luadbones {

namespace {

// node:getNode(): the scene node, as the engine's node type without functions; scripts
// cast it (tolua.cast) to the engine class they need.
int DBDisplayNode_getNode(lua_State* L) {
    ToluaArgs(L, "getNode").self(kDisplayNode).end(2).check();
    tolua_pushusertype(L, tolua_self<DisplayNode>(L, "getNode")->getNode(), kEngineNode);
    return 1;
}

int DBNodeFactory_create(lua_State* L) {
    ToluaArgs(L, "create").classTable(kNodeFactory).end(2).check();
    tolua_pushusertype(L, NodeFactory::create(), kNodeFactory);
    return 1;
}

// factory:addSkeletonData(path [, name]) and factory:addTextureAtlas(path [, name]): an
// empty name registers the data under the name stored in the file.
int loadBinary(lua_State* L, const char* function, const char* native,
               bool (NodeFactory::*load)(const std::string&, const std::string&)) {
    ToluaArgs(L, function).self(kNodeFactory).string(2).string(3, true).end(4).check();
    NodeFactory* self = tolua_self<NodeFactory>(L, native);
    (self->*load)(tolua_tocppstring(L, 2, ""), tolua_tocppstring(L, 3, ""));
    return 0;
}

int DBNodeFactory_addSkeletonData(lua_State* L) {
    return loadBinary(L, "addSkeletonData", "addSkeletonDataBin", &NodeFactory::addSkeletonDataBin);
}

int DBNodeFactory_addTextureAtlas(lua_State* L) {
    return loadBinary(L, "addTextureAtlas", "addTextureAtlasBin", &NodeFactory::addTextureAtlasBin);
}

// DBNodeFactory:skeletonData2Bin(xmlPath, outPath) and textureAtlas2Bin, on the class.
int convert(lua_State* L, const char* function, bool (*converter)(const std::string&, const std::string&)) {
    ToluaArgs(L, function).classTable(kNodeFactory).string(2).string(3).end(4).check();
    converter(tolua_tocppstring(L, 2, ""), tolua_tocppstring(L, 3, ""));
    return 0;
}

int DBNodeFactory_skeletonData2Bin(lua_State* L) {
    return convert(L, "skeletonData2Bin", &NodeFactory::skeletonData2Bin);
}

int DBNodeFactory_textureAtlas2Bin(lua_State* L) {
    return convert(L, "textureAtlas2Bin", &NodeFactory::textureAtlas2Bin);
}

int DBNodeFactory_getSkeletonData(lua_State* L) {
    ToluaArgs(L, "getSkeletonData").self(kNodeFactory).string(2).end(3).check();
    NodeFactory* self = tolua_self<NodeFactory>(L, "getSkeletonData");
    tolua_pushusertype(L, self->getSkeletonData(nameKey(L, 2)), kSkeletonData);
    return 1;
}

int DBNodeFactory_removeSkeletonData(lua_State* L) {
    ToluaArgs(L, "removeSkeletonData").self(kNodeFactory).string(2).end(3).check();
    tolua_self<NodeFactory>(L, "removeSkeletonData")->removeSkeletonData(nameKey(L, 2));
    return 0;
}

int DBNodeFactory_getTextureAtlas(lua_State* L) {
    ToluaArgs(L, "getTextureAtlas").self(kNodeFactory).string(2).end(3).check();
    NodeFactory* self = tolua_self<NodeFactory>(L, "getTextureAtlas");
    tolua_pushusertype(L, self->getTextureAtlas(nameKey(L, 2)), kTextureAtlas);
    return 1;
}

int DBNodeFactory_removeTextureAtlas(lua_State* L) {
    ToluaArgs(L, "removeTextureAtlas").self(kNodeFactory).string(2).end(3).check();
    tolua_self<NodeFactory>(L, "removeTextureAtlas")->removeTextureAtlas(nameKey(L, 2));
    return 0;
}

// factory:buildArmature(armature [, animation, skeleton, atlas, skin]) -> an autoreleased
// armature, or nil (no skeleton name, no such skeleton or armature).
int DBNodeFactory_buildArmature(lua_State* L) {
    ToluaArgs(L, "buildArmature")
        .self(kNodeFactory)
        .string(2)
        .string(3, true)
        .string(4, true)
        .string(5, true)
        .string(6, true)
        .end(7)
        .check();
    NodeFactory* self = tolua_self<NodeFactory>(L, "buildArmature");
    pushArmature(L, self->buildArmature(nameKey(L, 2), nameKey(L, 3), nameKey(L, 4), nameKey(L, 5), nameKey(L, 6)));
    return 1;
}

// factory:getTextureDisplay(texture [, atlas, pivotX, pivotY]) -> a display of one
// sub-texture (owned by nobody: see LuaDBones.h), or nil. A NaN pivot takes the one the
// skeleton data recorded.
int DBNodeFactory_getTextureDisplay(lua_State* L) {
    ToluaArgs(L, "getTextureDisplay")
        .self(kNodeFactory)
        .string(2)
        .string(3, true)
        .number(4, true)
        .number(5, true)
        .end(6)
        .check();
    NodeFactory* self = tolua_self<NodeFactory>(L, "getTextureDisplay");
    const float unset = std::numeric_limits<float>::quiet_NaN();
    dbones::Object* display =
        self->getTextureDisplay(nameKey(L, 2), nameKey(L, 3), tolua_tofloat(L, 4, unset), tolua_tofloat(L, 5, unset));
    tolua_pushusertype(L, display, kObject);
    return 1;
}

}  // namespace

void bindDisplayNode(lua_State* L) {
    tolua_cclass(L, kDisplayNode, kDisplayNode, kObject, nullptr);
    tolua_beginmodule(L, kDisplayNode);
    tolua_function(L, "getNode", DBDisplayNode_getNode);
    tolua_endmodule(L);
}

void bindNodeFactory(lua_State* L) {
    tolua_cclass(L, kBaseFactory, kBaseFactory, "Ref", nullptr);
    tolua_cclass(L, kNodeFactory, kNodeFactory, kBaseFactory, nullptr);
    tolua_beginmodule(L, kNodeFactory);
    tolua_function(L, "create", DBNodeFactory_create);
    tolua_function(L, "addSkeletonData", DBNodeFactory_addSkeletonData);
    tolua_function(L, "addTextureAtlas", DBNodeFactory_addTextureAtlas);
    tolua_function(L, "skeletonData2Bin", DBNodeFactory_skeletonData2Bin);
    tolua_function(L, "textureAtlas2Bin", DBNodeFactory_textureAtlas2Bin);
    tolua_function(L, "getSkeletonData", DBNodeFactory_getSkeletonData);
    tolua_function(L, "removeSkeletonData", DBNodeFactory_removeSkeletonData);
    tolua_function(L, "getTextureAtlas", DBNodeFactory_getTextureAtlas);
    tolua_function(L, "removeTextureAtlas", DBNodeFactory_removeTextureAtlas);
    tolua_function(L, "buildArmature", DBNodeFactory_buildArmature);
    tolua_function(L, "getTextureDisplay", DBNodeFactory_getTextureDisplay);
    tolua_endmodule(L);
}

}  // namespace luadbones

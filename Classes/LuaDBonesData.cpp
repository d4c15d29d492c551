// The data classes of the DBones module: DBSkeletonData (the sub-texture pivots it
// recorded) and DBITextureAtlas (its name and regions). Both are held by their factory:
// valid until removed from it or until it ends; a script that keeps them (or a pivot)
// longer holds a null object.

#include <string>

#include "Classes/LuaDBonesSupport.h"
#include "platform/dbones/ITextureAtlas.h"
#include "platform/dbones/SkeletonData.h"

using dbones::ITextureAtlas;
using dbones::SkeletonData;

namespace luadbones {

namespace {

// data:getSubTexturePivot(name): the recorded point itself (assigning to it changes the
// data), or nil.
int DBSkeletonData_getSubTexturePivot(lua_State* L) {
    ToluaArgs(L, "getSubTexturePivot").self(kSkeletonData).string(2).end(3).check();
    auto* self = tolua_self<SkeletonData>(L, "getSubTexturePivot");
    tolua_pushusertype(L, self->getSubTexturePivot(nameKey(L, 2)), kPoint);
    return 1;
}

int DBITextureAtlas_getName(lua_State* L) {
    ToluaArgs(L, "getName").self(kTextureAtlas).end(2).check();
    const std::string& name = tolua_self<ITextureAtlas>(L, "getName")->getName();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// atlas:getRegion(name): a copy Lua owns (an empty rectangle for a name the atlas lacks).
int DBITextureAtlas_getRegion(lua_State* L) {
    ToluaArgs(L, "getRegion").self(kTextureAtlas).string(2).end(3).check();
    auto* self = tolua_self<ITextureAtlas>(L, "getRegion");
    tolua_pushcopy(L, self->getRegion(nameKey(L, 2)), kRectangle);
    return 1;
}

}  // namespace

void bindSkeletonData(lua_State* L) {
    tolua_cclass(L, kSkeletonData, kSkeletonData, "", nullptr);
    tolua_beginmodule(L, kSkeletonData);
    tolua_function(L, "getSubTexturePivot", DBSkeletonData_getSubTexturePivot);
    tolua_endmodule(L);
}

void bindTextureAtlas(lua_State* L) {
    tolua_cclass(L, kTextureAtlas, kTextureAtlas, kObject, nullptr);
    tolua_beginmodule(L, kTextureAtlas);
    tolua_function(L, "getName", DBITextureAtlas_getName);
    tolua_function(L, "getRegion", DBITextureAtlas_getRegion);
    tolua_endmodule(L);
}

}  // namespace luadbones

// MaskLayer:create([size]), setNeedClip(bool), getNeedClip().

#include "platform/tolua/ToluaBinding.h"
#include "ui/lua/LuaWidgets.h"
#include "ui/widgets/MaskLayer.h"

namespace {

constexpr const char* kType = "MaskLayer";

int MaskLayer_create(lua_State* L) {
    ToluaArgs(L, "create").classTable(kType).object(2, "const Size", true).end(3).check();
    auto* size = static_cast<engine::Size*>(tolua_tousertype(L, 2, nullptr));
    // An absent size selects the create function without arguments, which leaves the size to
    // MaskLayer itself; a given one is dereferenced and handed over.
    tolua_pushusertype(L, size ? MaskLayer::create(*size) : MaskLayer::create(), kType);
    return 1;
}

int MaskLayer_setNeedClip(lua_State* L) {
    ToluaArgs(L, "setNeedClip").self(kType).boolean(2).end(3).check();
    // The argument check comes first and insists on a boolean, so the default 0 in the conversion
    // does not come into play.
    tolua_self<MaskLayer>(L, "setNeedClip")->setNeedClip(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int MaskLayer_getNeedClip(lua_State* L) {
    ToluaArgs(L, "getNeedClip").self("const MaskLayer").end(2).check();
    lua_pushboolean(L, tolua_self<MaskLayer>(L, "getNeedClip")->getNeedClip());
    return 1;
}

}  // namespace

int tolua_MaskLayer_open(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // With "Layer" as its base the class table inherits that class's functions. The null collector
    // leaves the mask layer's lifetime to its reference count.
    tolua_cclass(L, kType, kType, "Layer", nullptr);
    tolua_beginmodule(L, kType);
    tolua_function(L, "create", MaskLayer_create);
    tolua_function(L, "setNeedClip", MaskLayer_setNeedClip);
    tolua_function(L, "getNeedClip", MaskLayer_getNeedClip);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

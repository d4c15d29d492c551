// The scroll, zoom and move callback setters of ContainerLayer and ScrollView. Each takes
// self and a Lua function. The node's delegate is a wrapper kept in the node's user
// object, a Dictionary, under one key for both kinds: made (with the dictionary, when the
// node has no user object) on first use, added to a dictionary that lacks it. A node whose
// user object is something else is refused with a Lua error, before any reference is
// taken.

#include "Classes/tolua_fix.h"
#include "platform/engine/Dictionary.h"
#include "platform/tolua/ToluaBinding.h"
#include "ui/lua/LuaContainerLayerWrapper.h"
#include "ui/lua/LuaScrollViewWrapper.h"
#include "ui/lua/LuaWidgets.h"
#include "ui/widgets/ContainerLayer.h"

namespace {

constexpr const char* kWrapperKey = "scriptDelegate";

template <class Wrapper>
Wrapper* wrapperOf(lua_State* L, engine::Node* node, const char* function) {
    engine::Ref* user = node->getUserObject();
    auto* dictionary = dynamic_cast<engine::Dictionary*>(user);
    if (user && !dictionary) luaL_error(L, "'%s': the node's user object is not a Dictionary", function);
    if (!dictionary) {
        dictionary = engine::Dictionary::create();
        node->setUserObject(dictionary);
    }
    auto* wrapper = dynamic_cast<Wrapper*>(dictionary->objectForKey(kWrapperKey));
    if (!wrapper) {
        wrapper = Wrapper::create();
        dictionary->setObject(wrapper, kWrapperKey);
    }
    return wrapper;
}

int setLayerCallback(lua_State* L, const char* function, void (LuaContainerLayerWrapper::*set)(int)) {
    ToluaArgs(L, function).self("ContainerLayer").function(2).end(3).check();
    auto* layer = tolua_self<ContainerLayer>(L, function);
    auto* wrapper = wrapperOf<LuaContainerLayerWrapper>(L, layer, function);
    (wrapper->*set)(toluafix_ref_function(L, 2, 0));
    layer->setDelegate(wrapper);
    return 0;
}

int setViewCallback(lua_State* L, const char* function, void (LuaScrollViewWrapper::*set)(int)) {
    ToluaArgs(L, function).self("ScrollView").function(2).end(3).check();
    auto* view = tolua_self<engine::ScrollView>(L, function);
    auto* wrapper = wrapperOf<LuaScrollViewWrapper>(L, view, function);
    (wrapper->*set)(toluafix_ref_function(L, 2, 0));
    view->setDelegate(wrapper);
    return 0;
}

int ContainerLayer_setDidScrollCallFunc(lua_State* L) {
    return setLayerCallback(L, "setDidScrollCallFunc", &LuaContainerLayerWrapper::setScrollFunc);
}

int ContainerLayer_setDidZoomtCallFunc(lua_State* L) {
    return setLayerCallback(L, "setDidZoomtCallFunc", &LuaContainerLayerWrapper::setZoomFunc);
}

int ContainerLayer_setMoveEndCallFunc(lua_State* L) {
    return setLayerCallback(L, "setMoveEndCallFunc", &LuaContainerLayerWrapper::setMoveEndFunc);
}

int ScrollView_setDidScrollCallFunc(lua_State* L) {
    return setViewCallback(L, "setDidScrollCallFunc", &LuaScrollViewWrapper::setScrollFunc);
}

int ScrollView_setDidZoomtCallFunc(lua_State* L) {
    return setViewCallback(L, "setDidZoomtCallFunc", &LuaScrollViewWrapper::setZoomFunc);
}

int ScrollView_setScrollEndCallFunc(lua_State* L) {
    return setViewCallback(L, "setScrollEndCallFunc", &LuaScrollViewWrapper::setMoveEndFunc);
}

int ScrollView_setScrollStartCallFunc(lua_State* L) {
    return setViewCallback(L, "setScrollStartCallFunc", &LuaScrollViewWrapper::setMoveStartFunc);
}

}  // namespace

int tolua_ScrollCallbacks_open(lua_State* L) {
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_beginmodule(L, "ContainerLayer");
    tolua_function(L, "setDidScrollCallFunc", ContainerLayer_setDidScrollCallFunc);
    tolua_function(L, "setDidZoomtCallFunc", ContainerLayer_setDidZoomtCallFunc);
    tolua_function(L, "setMoveEndCallFunc", ContainerLayer_setMoveEndCallFunc);
    tolua_endmodule(L);
    tolua_beginmodule(L, "ScrollView");
    tolua_function(L, "setDidScrollCallFunc", ScrollView_setDidScrollCallFunc);
    tolua_function(L, "setDidZoomtCallFunc", ScrollView_setDidZoomtCallFunc);
    tolua_function(L, "setScrollEndCallFunc", ScrollView_setScrollEndCallFunc);
    tolua_function(L, "setScrollStartCallFunc", ScrollView_setScrollStartCallFunc);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

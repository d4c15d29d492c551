// ContainerLayer:create([size]), getViewSize(), setViewSize(size), addContainer(node,
// [zoomable], [scrollable], [direction], [bounceable], [maxScale], [minScale],
// [moveRatio], [spare]), removeContainer(node), getContainer(index) with index a "size_t"
// userdata (nil past the last container).

#include <cstddef>

#include "platform/tolua/ToluaBinding.h"
#include "ui/lua/LuaWidgets.h"
#include "ui/widgets/ContainerLayer.h"

namespace {

constexpr const char* kType = "ContainerLayer";

// The cast is unchecked, so the ToluaArgs check of the calling function has to run first with the
// matching type name. An absent argument gives null, which callers with an optional argument test
// for.
template <class T>
T* arg(lua_State* L, int index) {
    return static_cast<T*>(tolua_tousertype(L, index, nullptr));
}

int ContainerLayer_create(lua_State* L) {
    ToluaArgs(L, "create").classTable(kType).object(2, "const Size", true).end(3).check();
    auto* size = arg<engine::Size>(L, 2);
    // Without a size the layer takes its own default view of 200 by 200. Both create functions
    // return null when initialisation fails.
    tolua_pushusertype(L, size ? ContainerLayer::create(*size) : ContainerLayer::create(), kType);
    return 1;
}

int ContainerLayer_getViewSize(lua_State* L) {
    ToluaArgs(L, "getViewSize").self("const ContainerLayer").end(2).check();
    // The script receives a Size of its own; changing its fields does not resize the layer, only
    // setViewSize does.
    tolua_pushcopy(L, tolua_self<ContainerLayer>(L, "getViewSize")->getViewSize(), "Size");
    return 1;
}

int ContainerLayer_setViewSize(lua_State* L) {
    ToluaArgs(L, "setViewSize").self(kType).object(2, "const Size").end(3).check();
    tolua_self<ContainerLayer>(L, "setViewSize")->setViewSize(*arg<engine::Size>(L, 2));
    return 0;
}

// Arguments 3 to 10 are optional, and the defaults below apply one by one. A call with just a node
// gives a container that scrolls along x (direction 0), does not zoom and does not bounce.
int ContainerLayer_addContainer(lua_State* L) {
    ToluaArgs(L, "addContainer")
        .self(kType)
        .object(2, "Node")
        .boolean(3, true)
        .boolean(4, true)
        .number(5, true)
        .boolean(6, true)
        .number(7, true)
        .number(8, true)
        .number(9, true)
        .number(10, true)
        .end(11)
        .check();
    auto* self = tolua_self<ContainerLayer>(L, "addContainer");
    auto* node = arg<engine::Node>(L, 2);
    bool zoomable = tolua_toboolean(L, 3, 0) != 0;
    bool scrollable = tolua_toboolean(L, 4, 1) != 0;
    int direction = tolua_toint(L, 5, 0);
    bool bounceable = tolua_toboolean(L, 6, 0) != 0;
    // The upper scale limit comes before the lower one, in the script's argument order as in the
    // C++ call. The defaults allow half to one and a half times the size.
    float maxScale = tolua_tofloat(L, 7, 1.5f);
    float minScale = tolua_tofloat(L, 8, 0.5f);
    float moveRatio = tolua_tofloat(L, 9, 1.0f);
    float spare = tolua_tofloat(L, 10, 1.0f);
    self->addContainer(node, zoomable, scrollable, direction, bounceable, maxScale, minScale, moveRatio, spare);
    return 0;
}

int ContainerLayer_removeContainer(lua_State* L) {
    ToluaArgs(L, "removeContainer").self(kType).object(2, "Node").end(3).check();
    tolua_self<ContainerLayer>(L, "removeContainer")->removeContainer(arg<engine::Node>(L, 2));
    return 0;
}

int ContainerLayer_getContainer(lua_State* L) {
    ToluaArgs(L, "getContainer").self("const ContainerLayer").object(2, "size_t").end(3).check();
    auto* self = tolua_self<ContainerLayer>(L, "getContainer");
    // The index arrives as a boxed size_t, not as a Lua number, so the userdata is dereferenced to
    // get its value.
    size_t index = *arg<size_t>(L, 2);
    tolua_pushusertype(L, self->getContainer(index), "Node");
    return 1;
}

}  // namespace

int tolua_ContainerLayer_open(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, kType);
    // Registers the type name that getContainer's argument check asks for.
    tolua_usertype(L, "size_t");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // The null collector means that Lua's garbage collection does not release a layer; its
    // lifetime stays with the C++ reference count.
    tolua_cclass(L, kType, kType, "Layer", nullptr);
    tolua_beginmodule(L, kType);
    tolua_function(L, "create", ContainerLayer_create);
    tolua_function(L, "getViewSize", ContainerLayer_getViewSize);
    tolua_function(L, "setViewSize", ContainerLayer_setViewSize);
    tolua_function(L, "addContainer", ContainerLayer_addContainer);
    tolua_function(L, "removeContainer", ContainerLayer_removeContainer);
    tolua_function(L, "getContainer", ContainerLayer_getContainer);
    // Closes the class table and then the global module; the two calls must match the two
    // tolua_beginmodule calls above.
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

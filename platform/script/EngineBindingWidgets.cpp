// LabelTTF, TextFieldTTF, EditBox and ScrollView for scripts. Arguments are all read before
// a call that may run script handlers (which empty this function's stack).

#include "platform/engine/EditBox.h"
#include "platform/engine/LabelTTF.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TextFieldTTF.h"
#include "platform/script/EngineBinding.h"
#include "platform/tolua/ToluaBinding.h"

namespace engine {

namespace {

// Fetches the native pointer behind the value at index, with null as the default. The cast from
// void* is unchecked, so a caller must first have ToluaArgs match the slot against the type name
// that goes with T; the callers that dereference the result rely on that check alone.
template <class T>
T* arg(lua_State* L, int index) {
    return static_cast<T*>(tolua_tousertype(L, index, nullptr));
}

// Reads an alignment as an integer and accepts it only from kTextAlignmentLeft to
// kTextAlignmentRight, both included. A number outside that range gives def, so a value that is no
// enumerator is never cast.
TextAlignment toAlignment(lua_State* L, int index, TextAlignment def) {
    int value = tolua_toint(L, index, def);
    return value >= kTextAlignmentLeft && value <= kTextAlignmentRight ? static_cast<TextAlignment>(value) : def;
}

// Same rule as toAlignment for the vertical enum: a number below Top or above Bottom gives def.
// The test relies on Top being the lowest enumerator and Bottom the highest.
VerticalTextAlignment toVerticalAlignment(lua_State* L, int index, VerticalTextAlignment def) {
    int value = tolua_toint(L, index, def);
    return value >= kVerticalTextAlignmentTop && value <= kVerticalTextAlignmentBottom
               ? static_cast<VerticalTextAlignment>(value)
               : def;
}

// LabelTTF:create([text, fontName, fontSize, [dimensions, [hAlignment, [vAlignment]]]])
int LabelTTF_create(lua_State* L) {
    // Slot 1 holds the class table because scripts call with a colon, so script arguments start at
    // slot 2. The flag true marks a slot that may be left out, and end(8) says that nothing may
    // follow slot 7. The check comes before any std::string is built, so an error raised by it has
    // no string to leave behind.
    ToluaArgs(L, "create")
        .classTable("LabelTTF")
        .string(2, true)
        .string(3, true)
        .number(4, true)
        .object(5, "const Size", true)
        .number(6, true)
        .number(7, true)
        .end(8)
        .check();
    std::string text = tolua_tocppstring(L, 2, "");
    std::string font = tolua_tocppstring(L, 3, LabelTTF::kDefaultFontName);
    float size = tolua_tofloat(L, 4, LabelTTF::kDefaultFontSize);
    // The dimensions are optional, so the slot is tested before arg is dereferenced; an absent or
    // nil size becomes a default Size.
    Size dimensions = lua_isnoneornil(L, 5) ? Size() : *arg<Size>(L, 5);
    // The two alignments are read as arguments of create, hence before its body runs. One that is
    // absent or out of range becomes centre for the horizontal and top for the vertical.
    tolua_pushusertype(L,
                       LabelTTF::create(text, font, size, dimensions, toAlignment(L, 6, kTextAlignmentCenter),
                                        toVerticalAlignment(L, 7, kVerticalTextAlignmentTop)),
                       "LabelTTF");
    return 1;
}

// The text is held in a local string before the setter is entered, so nothing is read from the Lua
// stack once setString is running. The other string setters here follow the same pattern.
int LabelTTF_setString(lua_State* L) {
    ToluaArgs(L, "setString").self("LabelTTF").string(2).end(3).check();
    std::string text = tolua_tocppstring(L, 2, "");
    tolua_self<LabelTTF>(L, "setString")->setString(text);
    return 0;
}

int LabelTTF_getString(lua_State* L) {
    // Getters ask for "const LabelTTF", which tolua matches for const and plain objects alike.
    // Setters ask for the plain name and so refuse a const object.
    ToluaArgs(L, "getString").self("const LabelTTF").end(2).check();
    tolua_pushcppstring(L, tolua_self<LabelTTF>(L, "getString")->getString());
    return 1;
}

int LabelTTF_setFontName(lua_State* L) {
    ToluaArgs(L, "setFontName").self("LabelTTF").string(2).end(3).check();
    std::string name = tolua_tocppstring(L, 2, "");
    tolua_self<LabelTTF>(L, "setFontName")->setFontName(name);
    return 0;
}

int LabelTTF_getFontName(lua_State* L) {
    ToluaArgs(L, "getFontName").self("const LabelTTF").end(2).check();
    tolua_pushcppstring(L, tolua_self<LabelTTF>(L, "getFontName")->getFontName());
    return 1;
}

int LabelTTF_setFontSize(lua_State* L) {
    ToluaArgs(L, "setFontSize").self("LabelTTF").number(2).end(3).check();
    // The size is read while the arguments are evaluated, before setFontSize starts. The default
    // of 0 plays no part, because number(2) is not marked optional.
    tolua_self<LabelTTF>(L, "setFontSize")->setFontSize(tolua_tofloat(L, 2, 0));
    return 0;
}

int LabelTTF_getFontSize(lua_State* L) {
    ToluaArgs(L, "getFontSize").self("const LabelTTF").end(2).check();
    lua_pushnumber(L, tolua_self<LabelTTF>(L, "getFontSize")->getFontSize());
    return 1;
}

int LabelTTF_setDimensions(lua_State* L) {
    ToluaArgs(L, "setDimensions").self("LabelTTF").object(2, "const Size").end(3).check();
    tolua_self<LabelTTF>(L, "setDimensions")->setDimensions(*arg<Size>(L, 2));
    return 0;
}

int LabelTTF_getDimensions(lua_State* L) {
    ToluaArgs(L, "getDimensions").self("const LabelTTF").end(2).check();
    // Pushed under the name "Size", which also satisfies the "const Size" that setDimensions asks
    // for, so a script can pass the result of one straight to the other.
    tolua_pushcopy(L, tolua_self<LabelTTF>(L, "getDimensions")->getDimensions(), "Size");
    return 1;
}

int LabelTTF_setHorizontalAlignment(lua_State* L) {
    ToluaArgs(L, "setHorizontalAlignment").self("LabelTTF").number(2).end(3).check();
    auto* self = tolua_self<LabelTTF>(L, "setHorizontalAlignment");
    // The fallback is the label's present alignment, so a number outside the enum leaves the label
    // as it was instead of resetting it to a fixed default. The setter is still called, with the
    // same value. self is kept in a local because it is needed for both the read and the write.
    self->setHorizontalAlignment(toAlignment(L, 2, self->getHorizontalAlignment()));
    return 0;
}

int LabelTTF_setVerticalAlignment(lua_State* L) {
    ToluaArgs(L, "setVerticalAlignment").self("LabelTTF").number(2).end(3).check();
    auto* self = tolua_self<LabelTTF>(L, "setVerticalAlignment");
    // As with the horizontal setter, an out-of-range number writes back the current value.
    self->setVerticalAlignment(toVerticalAlignment(L, 2, self->getVerticalAlignment()));
    return 0;
}

// TextFieldTTF:create(placeholder, fontName, fontSize) and
// TextFieldTTF:create(placeholder, dimensions, alignment, fontName, fontSize).
int TextFieldTTF_create00(lua_State* L) {
    // The short form is the last one tried: TextFieldTTF_create01 comes here when its own
    // signature does not match. It therefore uses check() and not ok(), and a call that fits
    // neither form is reported against this signature, even if it had five arguments.
    ToluaArgs(L, "create").classTable("TextFieldTTF").string(2).string(3).number(4).end(5).check();
    std::string placeholder = tolua_tocppstring(L, 2, ""), font = tolua_tocppstring(L, 3, "");
    tolua_pushusertype(L, TextFieldTTF::create(placeholder, font, tolua_tofloat(L, 4, 0)), "TextFieldTTF");
    return 1;
}

// Entry point for both forms of create. It tests the long signature and hands everything else to
// TextFieldTTF_create00, which reads the same untouched stack. For example, ("Name", "Arial", 20)
// has a string in slot 3 where a Size is wanted, so it goes to the short form; ("Name", size,
// alignment, "Arial", 20) fills slots 2 to 6 and is handled here.
int TextFieldTTF_create01(lua_State* L) {
    ToluaArgs args(L, "create");
    // ok() only reports whether the arguments match, which is what makes the fallback possible;
    // check() would end the attempt at the first form.
    if (!args.classTable("TextFieldTTF")
             .string(2)
             .object(3, "const Size")
             .number(4)
             .string(5)
             .number(6)
             .end(7)
             .ok())
        return TextFieldTTF_create00(L);
    std::string placeholder = tolua_tocppstring(L, 2, ""), font = tolua_tocppstring(L, 5, "");
    // The alignment in slot 4 is required, so the left default applies just to a number outside
    // the enum. The size can be dereferenced without a test because object(3) has already matched.
    tolua_pushusertype(L,
                       TextFieldTTF::create(placeholder, *arg<Size>(L, 3), toAlignment(L, 4, kTextAlignmentLeft), font,
                                            tolua_tofloat(L, 6, 0)),
                       "TextFieldTTF");
    return 1;
}

int TextFieldTTF_setPlaceHolder(lua_State* L) {
    ToluaArgs(L, "setPlaceHolder").self("TextFieldTTF").string(2).end(3).check();
    std::string text = tolua_tocppstring(L, 2, "");
    tolua_self<TextFieldTTF>(L, "setPlaceHolder")->setPlaceHolder(text);
    return 0;
}

int TextFieldTTF_getPlaceHolder(lua_State* L) {
    ToluaArgs(L, "getPlaceHolder").self("const TextFieldTTF").end(2).check();
    tolua_pushcppstring(L, tolua_self<TextFieldTTF>(L, "getPlaceHolder")->getPlaceHolder());
    return 1;
}

int TextFieldTTF_setColorSpaceHolder(lua_State* L) {
    ToluaArgs(L, "setColorSpaceHolder").self("TextFieldTTF").object(2, "const Color3B").end(3).check();
    // The colour is dereferenced directly. That depends on object(2), which, unlike objectOrNil,
    // does not admit nil.
    tolua_self<TextFieldTTF>(L, "setColorSpaceHolder")->setColorSpaceHolder(*arg<Color3B>(L, 2));
    return 0;
}

int TextFieldTTF_getCharCount(lua_State* L) {
    ToluaArgs(L, "getCharCount").self("const TextFieldTTF").end(2).check();
    lua_pushnumber(L, tolua_self<TextFieldTTF>(L, "getCharCount")->getCharCount());
    return 1;
}

int TextFieldTTF_attachWithIME(lua_State* L) {
    ToluaArgs(L, "attachWithIME").self("TextFieldTTF").end(2).check();
    // Attaching may run script handlers that empty the stack. self has been fetched by then and
    // nothing is read afterwards; the result is pushed last, and Lua takes the topmost value as
    // the return, so it does not matter what the handlers left below it.
    lua_pushboolean(L, tolua_self<TextFieldTTF>(L, "attachWithIME")->attachWithIME());
    return 1;
}

int TextFieldTTF_detachWithIME(lua_State* L) {
    ToluaArgs(L, "detachWithIME").self("TextFieldTTF").end(2).check();
    // Safe ordering as in attachWithIME: self is fetched first and the answer is pushed after the
    // call has returned.
    lua_pushboolean(L, tolua_self<TextFieldTTF>(L, "detachWithIME")->detachWithIME());
    return 1;
}

// EditBox

int EditBox_create(lua_State* L) {
    // The size is required here, while LabelTTF:create can do without one; that is why it is
    // dereferenced with no test for nil.
    ToluaArgs(L, "create").classTable("EditBox").object(2, "const Size").end(3).check();
    tolua_pushusertype(L, EditBox::create(*arg<Size>(L, 2)), "EditBox");
    return 1;
}

// EditBox is registered under Layer, not LabelTTF, so it inherits none of the label's string
// functions and has text functions of its own.
int EditBox_setText(lua_State* L) {
    ToluaArgs(L, "setText").self("EditBox").string(2).end(3).check();
    std::string text = tolua_tocppstring(L, 2, "");
    tolua_self<EditBox>(L, "setText")->setText(text);
    return 0;
}

int EditBox_getText(lua_State* L) {
    ToluaArgs(L, "getText").self("const EditBox").end(2).check();
    tolua_pushcppstring(L, tolua_self<EditBox>(L, "getText")->getText());
    return 1;
}

int EditBox_setPlaceHolder(lua_State* L) {
    ToluaArgs(L, "setPlaceHolder").self("EditBox").string(2).end(3).check();
    std::string text = tolua_tocppstring(L, 2, "");
    tolua_self<EditBox>(L, "setPlaceHolder")->setPlaceHolder(text);
    return 0;
}

int EditBox_getPlaceHolder(lua_State* L) {
    ToluaArgs(L, "getPlaceHolder").self("const EditBox").end(2).check();
    tolua_pushcppstring(L, tolua_self<EditBox>(L, "getPlaceHolder")->getPlaceHolder());
    return 1;
}

int EditBox_setMaxLength(lua_State* L) {
    ToluaArgs(L, "setMaxLength").self("EditBox").number(2).end(3).check();
    // The integer is passed on with no range test here, so zero and negative values reach the
    // EditBox as they are.
    tolua_self<EditBox>(L, "setMaxLength")->setMaxLength(tolua_toint(L, 2, 0));
    return 0;
}

int EditBox_getMaxLength(lua_State* L) {
    ToluaArgs(L, "getMaxLength").self("const EditBox").end(2).check();
    lua_pushnumber(L, tolua_self<EditBox>(L, "getMaxLength")->getMaxLength());
    return 1;
}

int EditBox_setFontSize(lua_State* L) {
    ToluaArgs(L, "setFontSize").self("EditBox").number(2).end(3).check();
    // Scripts can set the font size and colour of an EditBox but not read them back:
    // bindEngineWidgets registers no getter for either.
    tolua_self<EditBox>(L, "setFontSize")->setFontSize(tolua_tofloat(L, 2, 0));
    return 0;
}

int EditBox_setFontColor(lua_State* L) {
    ToluaArgs(L, "setFontColor").self("EditBox").object(2, "const Color3B").end(3).check();
    tolua_self<EditBox>(L, "setFontColor")->setFontColor(*arg<Color3B>(L, 2));
    return 0;
}

// ScrollView

// ScrollView:create(size, [container])
int ScrollView_create(lua_State* L) {
    // The container uses objectOrNil with the optional flag, so a script may leave it out or pass
    // nil, and arg then yields null for create. The size uses object because it is dereferenced.
    ToluaArgs(L, "create").classTable("ScrollView").object(2, "const Size").objectOrNil(3, "Node", true).end(4).check();
    tolua_pushusertype(L, ScrollView::create(*arg<Size>(L, 2), arg<Node>(L, 3)), "ScrollView");
    return 1;
}

int ScrollView_setContainer(lua_State* L) {
    // Here nil is refused, unlike in create: a script can exchange the container but cannot remove
    // it through this function.
    ToluaArgs(L, "setContainer").self("ScrollView").object(2, "Node").end(3).check();
    tolua_self<ScrollView>(L, "setContainer")->setContainer(arg<Node>(L, 2));
    return 0;
}

int ScrollView_getContainer(lua_State* L) {
    ToluaArgs(L, "getContainer").self("const ScrollView").end(2).check();
    // The binding knows the container just as a Node, so that is the type name it is pushed under.
    tolua_pushusertype(L, tolua_self<ScrollView>(L, "getContainer")->getContainer(), "Node");
    return 1;
}

int ScrollView_setViewSize(lua_State* L) {
    ToluaArgs(L, "setViewSize").self("ScrollView").object(2, "const Size").end(3).check();
    tolua_self<ScrollView>(L, "setViewSize")->setViewSize(*arg<Size>(L, 2));
    return 0;
}

int ScrollView_getViewSize(lua_State* L) {
    ToluaArgs(L, "getViewSize").self("const ScrollView").end(2).check();
    tolua_pushcopy(L, tolua_self<ScrollView>(L, "getViewSize")->getViewSize(), "Size");
    return 1;
}

int ScrollView_setDirection(lua_State* L) {
    ToluaArgs(L, "setDirection").self("ScrollView").number(2).end(3).check();
    // Unlike the alignments, the direction is not compared with the enum's range; the integer goes
    // to the ScrollView as given. The Both default is not used, since the argument is required.
    tolua_self<ScrollView>(L, "setDirection")->setDirection(tolua_toint(L, 2, kScrollViewDirectionBoth));
    return 0;
}

int ScrollView_getDirection(lua_State* L) {
    ToluaArgs(L, "getDirection").self("const ScrollView").end(2).check();
    lua_pushnumber(L, tolua_self<ScrollView>(L, "getDirection")->getDirection());
    return 1;
}

int ScrollView_setBounceable(lua_State* L) {
    ToluaArgs(L, "setBounceable").self("ScrollView").boolean(2).end(3).check();
    // tolua_toboolean yields an int, and the comparison turns it into the bool that the setter
    // takes.
    tolua_self<ScrollView>(L, "setBounceable")->setBounceable(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int ScrollView_isBounceable(lua_State* L) {
    ToluaArgs(L, "isBounceable").self("const ScrollView").end(2).check();
    lua_pushboolean(L, tolua_self<ScrollView>(L, "isBounceable")->isBounceable());
    return 1;
}

int ScrollView_setClippingToBounds(lua_State* L) {
    ToluaArgs(L, "setClippingToBounds").self("ScrollView").boolean(2).end(3).check();
    tolua_self<ScrollView>(L, "setClippingToBounds")->setClippingToBounds(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

// setContentOffset(point, [animated]): the scroll handler runs inside.
int ScrollView_setContentOffset(lua_State* L) {
    ToluaArgs(L, "setContentOffset").self("ScrollView").object(2, "const Point").boolean(3, true).end(4).check();
    // self, the point and the flag are all in locals before the call. The point is copied, not
    // referenced, because its userdata may be collected once a handler has emptied the stack that
    // kept it alive. When the flag is left out, the move is not animated.
    auto* self = tolua_self<ScrollView>(L, "setContentOffset");
    Point offset = *arg<Point>(L, 2);
    bool animated = tolua_toboolean(L, 3, 0) != 0;
    self->setContentOffset(offset, animated);
    return 0;
}

int ScrollView_getContentOffset(lua_State* L) {
    ToluaArgs(L, "getContentOffset").self("const ScrollView").end(2).check();
    tolua_pushcopy(L, tolua_self<ScrollView>(L, "getContentOffset")->getContentOffset(), "Point");
    return 1;
}

int ScrollView_minContainerOffset(lua_State* L) {
    ToluaArgs(L, "minContainerOffset").self("const ScrollView").end(2).check();
    // The offset is asked for at each call and not cached here, so a script that changes the view
    // size or the zoom should read it again.
    tolua_pushcopy(L, tolua_self<ScrollView>(L, "minContainerOffset")->minContainerOffset(), "Point");
    return 1;
}

int ScrollView_setZoomScale(lua_State* L) {
    ToluaArgs(L, "setZoomScale").self("ScrollView").number(2).end(3).check();
    auto* self = tolua_self<ScrollView>(L, "setZoomScale");
    // The scale is taken off the stack before the zoom starts, for the same reason as in
    // setContentOffset.
    float scale = tolua_tofloat(L, 2, 1);
    self->setZoomScale(scale);
    return 0;
}

int ScrollView_getZoomScale(lua_State* L) {
    ToluaArgs(L, "getZoomScale").self("const ScrollView").end(2).check();
    lua_pushnumber(L, tolua_self<ScrollView>(L, "getZoomScale")->getZoomScale());
    return 1;
}

int ScrollView_setMinScale(lua_State* L) {
    ToluaArgs(L, "setMinScale").self("ScrollView").number(2).end(3).check();
    // The minimum and maximum scale are set by separate calls, and neither binding compares its
    // value with the other limit.
    tolua_self<ScrollView>(L, "setMinScale")->setMinScale(tolua_tofloat(L, 2, 0));
    return 0;
}

int ScrollView_setMaxScale(lua_State* L) {
    ToluaArgs(L, "setMaxScale").self("ScrollView").number(2).end(3).check();
    tolua_self<ScrollView>(L, "setMaxScale")->setMaxScale(tolua_tofloat(L, 2, 0));
    return 0;
}

int ScrollView_isDragging(lua_State* L) {
    ToluaArgs(L, "isDragging").self("const ScrollView").end(2).check();
    lua_pushboolean(L, tolua_self<ScrollView>(L, "isDragging")->isDragging());
    return 1;
}

}  // namespace

// Registers the four classes. A class must be registered after its base, because tolua copies the
// base's list of ancestors when it links the two: LabelTTF comes before TextFieldTTF, and Sprite
// and Layer must be bound before this function runs. The null last argument means no collector, so
// Lua's garbage collection of a userdata does not delete the native object.
void bindEngineWidgets(lua_State* L) {
    tolua_cclass(L, "LabelTTF", "LabelTTF", "Sprite", nullptr);
    // Opens the class table as the target of the tolua_function calls that follow. Each
    // tolua_beginmodule needs its tolua_endmodule, or the next class would be registered inside
    // this one.
    tolua_beginmodule(L, "LabelTTF");
    tolua_function(L, "create", LabelTTF_create);
    tolua_function(L, "setString", LabelTTF_setString);
    tolua_function(L, "getString", LabelTTF_getString);
    tolua_function(L, "setFontName", LabelTTF_setFontName);
    tolua_function(L, "getFontName", LabelTTF_getFontName);
    tolua_function(L, "setFontSize", LabelTTF_setFontSize);
    tolua_function(L, "getFontSize", LabelTTF_getFontSize);
    tolua_function(L, "setDimensions", LabelTTF_setDimensions);
    tolua_function(L, "getDimensions", LabelTTF_getDimensions);
    tolua_function(L, "setHorizontalAlignment", LabelTTF_setHorizontalAlignment);
    tolua_function(L, "setVerticalAlignment", LabelTTF_setVerticalAlignment);
    tolua_endmodule(L);

    // With LabelTTF as base, text fields also answer to the label functions, such as setString and
    // setFontSize, so these are not registered again.
    tolua_cclass(L, "TextFieldTTF", "TextFieldTTF", "LabelTTF", nullptr);
    tolua_beginmodule(L, "TextFieldTTF");
    // Both lines write the same key, and the second replaces the first. create01 must come last
    // because it falls back to create00; in the reverse order the form with dimensions could not
    // be reached.
    tolua_function(L, "create", TextFieldTTF_create00);
    tolua_function(L, "create", TextFieldTTF_create01);
    tolua_function(L, "setPlaceHolder", TextFieldTTF_setPlaceHolder);
    tolua_function(L, "getPlaceHolder", TextFieldTTF_getPlaceHolder);
    tolua_function(L, "setColorSpaceHolder", TextFieldTTF_setColorSpaceHolder);
    tolua_function(L, "getCharCount", TextFieldTTF_getCharCount);
    tolua_function(L, "attachWithIME", TextFieldTTF_attachWithIME);
    tolua_function(L, "detachWithIME", TextFieldTTF_detachWithIME);
    tolua_endmodule(L);

    tolua_cclass(L, "EditBox", "EditBox", "Layer", nullptr);
    tolua_beginmodule(L, "EditBox");
    tolua_function(L, "create", EditBox_create);
    tolua_function(L, "setText", EditBox_setText);
    tolua_function(L, "getText", EditBox_getText);
    tolua_function(L, "setPlaceHolder", EditBox_setPlaceHolder);
    tolua_function(L, "getPlaceHolder", EditBox_getPlaceHolder);
    tolua_function(L, "setMaxLength", EditBox_setMaxLength);
    tolua_function(L, "getMaxLength", EditBox_getMaxLength);
    tolua_function(L, "setFontSize", EditBox_setFontSize);
    tolua_function(L, "setFontColor", EditBox_setFontColor);
    tolua_endmodule(L);

    // ScrollView takes its general node functions from Layer; just what concerns scrolling,
    // zooming and the container is added here.
    tolua_cclass(L, "ScrollView", "ScrollView", "Layer", nullptr);
    tolua_beginmodule(L, "ScrollView");
    tolua_function(L, "create", ScrollView_create);
    tolua_function(L, "setContainer", ScrollView_setContainer);
    tolua_function(L, "getContainer", ScrollView_getContainer);
    tolua_function(L, "setViewSize", ScrollView_setViewSize);
    tolua_function(L, "getViewSize", ScrollView_getViewSize);
    tolua_function(L, "setDirection", ScrollView_setDirection);
    tolua_function(L, "getDirection", ScrollView_getDirection);
    tolua_function(L, "setBounceable", ScrollView_setBounceable);
    tolua_function(L, "isBounceable", ScrollView_isBounceable);
    tolua_function(L, "setClippingToBounds", ScrollView_setClippingToBounds);
    tolua_function(L, "setContentOffset", ScrollView_setContentOffset);
    tolua_function(L, "getContentOffset", ScrollView_getContentOffset);
    tolua_function(L, "minContainerOffset", ScrollView_minContainerOffset);
    tolua_function(L, "setZoomScale", ScrollView_setZoomScale);
    tolua_function(L, "getZoomScale", ScrollView_getZoomScale);
    tolua_function(L, "setMinScale", ScrollView_setMinScale);
    tolua_function(L, "setMaxScale", ScrollView_setMaxScale);
    tolua_function(L, "isDragging", ScrollView_isDragging);
    tolua_endmodule(L);
}

}  // namespace engine

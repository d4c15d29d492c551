// The display classes of the module "swf" beside Character: EditTextCharacter, the
// container ASDisplayObjectContainer and its child list, SpriteInstance (the movie clip)
// and Canvas, a clip's drawing.

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/Canvas.h"
#include "swf/core/Character.h"
#include "swf/core/Color.h"
#include "swf/core/MovieDefinition.h"
#include "swf/core/String.h"
#include "swf/core/TypeIds.h"
#include "swf/host/LuaSwfSupport.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {
namespace luaswf {

namespace {

// ASDisplayObjectContainer.

int containerAddChild(lua_State* L) {
    // The child must be a display object and not nil. Subclasses pass as well, since their Lua
    // classes derive from Character.
    ToluaArgs(L, "addChild").self(kContainer).object(2, kCharacter).end(3).check();
    selfOf<ASDisplayObjectContainer>(L, "addChild")->addChild(arg<Character>(L, 2));
    return 0;
}

int containerRemoveChild(lua_State* L) {
    ToluaArgs(L, "removeChild").self(kContainer).object(2, kCharacter).end(3).check();
    selfOf<ASDisplayObjectContainer>(L, "removeChild")->removeChild(arg<Character>(L, 2));
    return 0;
}

// The child is pushed with the Lua class of its actual type, so a clip found by name can be used
// as a clip straight away.
int containerGetChildByName(lua_State* L) {
    ToluaArgs(L, "getChildByName").self(kContainer).string(2).end(3).check();
    ASDisplayObjectContainer* container = selfOf<ASDisplayObjectContainer>(L, "getChildByName");
    pushCharacter(L, container->getChildByName(tolua_tostring(L, 2, "")));
    return 1;
}

int containerGetChildByIndex(lua_State* L) {
    ToluaArgs(L, "getChildByIndex").self(kContainer).number(2).end(3).check();
    DisplayList& children = selfOf<ASDisplayObjectContainer>(L, "getChildByIndex")->getDisplayList();
    const int index = tolua_toint(L, 2, 0);
    // Indexes start at 0, unlike Lua's own tables. In a list of three children 0 to 2 are valid,
    // while -1 and 3 push null and do not reach getCharacter.
    pushCharacter(L, index >= 0 && index < children.size() ? children.getCharacter(index) : nullptr);
    return 1;
}

int containerGetChildCount(lua_State* L) {
    lua_pushnumber(L, checkedSelf<ASDisplayObjectContainer>(L, kContainer, "getChildCount")->getDisplayList().size());
    return 1;
}

// SpriteInstance.

SpriteInstance* sprite(lua_State* L, const char* function) {
    // Shorthand for clip methods that take nothing but self.
    return checkedSelf<SpriteInstance>(L, kSpriteInstance, function);
}

// Nil is allowed for the movie and the name may be left out; both then reach the clip as null
// pointers, and the clip's own answer goes back as the boolean.
int spriteInsertMovie(lua_State* L) {
    ToluaArgs(L, "insertMovie").self(kSpriteInstance).objectOrNil(2, kMovieDefinition).string(3, true).end(4).check();
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "insertMovie");
    lua_pushboolean(L, clip->insertMovie(arg<MovieDefinition>(L, 2), tolua_tostring(L, 3, nullptr)));
    return 1;
}

// The second form of removeMovie, reached when the arguments do not fit the name form. Its check()
// is the final one, as no further form follows.
int spriteRemoveMovieByDefinition(lua_State* L) {
    ToluaArgs(L, "removeMovie").self(kSpriteInstance).objectOrNil(2, kMovieDefinition).end(3).check();
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "removeMovie");
    lua_pushboolean(L, clip->removeMovie(arg<MovieDefinition>(L, 2)));
    return 1;
}

// The name form is registered last: a string is tried first.
int spriteRemoveMovieByName(lua_State* L) {
    ToluaArgs args(L, "removeMovie");
    // ok() reports a mismatch as a value, so the other form can still be tried, where check()
    // would end the matter here. A definition is an object and not a string, so the two forms do
    // not overlap.
    if (!args.self(kSpriteInstance).string(2).end(3).ok()) return spriteRemoveMovieByDefinition(L);
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "removeMovie");
    lua_pushboolean(L, clip->removeMovie(tolua_tostring(L, 2, nullptr)));
    return 1;
}

// The name of the movie to replace is required, but the definition may be nil and is then passed
// on as null.
int spriteReplaceMovie(lua_State* L) {
    ToluaArgs(L, "replaceMovie").self(kSpriteInstance).string(2).objectOrNil(3, kMovieDefinition).end(4).check();
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "replaceMovie");
    lua_pushboolean(L, clip->replaceMovie(tolua_tostring(L, 2, nullptr), arg<MovieDefinition>(L, 3)));
    return 1;
}

// Arguments are the export name, the new instance's name and the depth, all three required.
int spriteAttachMovie(lua_State* L) {
    ToluaArgs(L, "attachMovie").self(kSpriteInstance).string(2).string(3).number(4).end(5).check();
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "attachMovie");
    const String exportName(tolua_tostring(L, 2, ""));
    const String name(tolua_tostring(L, 3, ""));
    const int depth = toDepth(L, 4);
    Character* attached = clip->attachMovie(exportName, name, depth);
    // Only a sprite is handed out, always under the clip's Lua class. For another kind of
    // character the script gets null, although attachMovie has already run and is not undone.
    pushObject(L, attached && attached->is(AS_SPRITE) ? attached : nullptr, kSpriteInstance);
    return 1;
}

int spriteAddEmptyMovieClip(lua_State* L) {
    ToluaArgs(L, "add_empty_movieclip").self(kSpriteInstance).string(2).number(3).end(4).check();
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "add_empty_movieclip");
    const String name(tolua_tostring(L, 2, ""));
    // Unlike attachMovie this leaves the choice of the Lua class to pushCharacter, which also
    // takes a null result.
    pushCharacter(L, clip->add_empty_movieclip(name, toDepth(L, 3)));
    return 1;
}

// Any number other than STOP becomes PLAY, so the clip receives just one of these two states
// whatever the script passes.
int spriteSetPlayState(lua_State* L) {
    ToluaArgs(L, "setPlayState").self(kSpriteInstance).number(2).end(3).check();
    const int state = tolua_toint(L, 2, 0);
    selfOf<SpriteInstance>(L, "setPlayState")
        ->setPlayState(state == Character::STOP ? Character::STOP : Character::PLAY);
    return 0;
}

int spriteGetPlayState(lua_State* L) {
    lua_pushnumber(L, sprite(L, "getPlayState")->getPlayState());
    return 1;
}

// The label form of gotoFrame, reached when the argument is not taken as a number. It passes a
// String, where gotoLabeledFrame passes a StringI.
int spriteGotoLabel(lua_State* L) {
    ToluaArgs(L, "gotoFrame").self(kSpriteInstance).string(2).end(3).check();
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "gotoFrame");
    lua_pushboolean(L, clip->gotoFrame(String(tolua_tostring(L, 2, ""))));
    return 1;
}

// The number form is registered last: a number is tried first.
int spriteGotoNumber(lua_State* L) {
    ToluaArgs args(L, "gotoFrame");
    // With gotoFrame(5) this test succeeds and the number form runs; with a label it fails and the
    // label form takes over. The number has to be tried first because Lua's own string test also
    // accepts numbers, so 5 could be taken for a label.
    if (!args.self(kSpriteInstance).number(2).end(3).ok()) return spriteGotoLabel(L);
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "gotoFrame");
    lua_pushboolean(L, clip->gotoFrame(tolua_toint(L, 2, 0)));
    return 1;
}

int spriteGotoLabeledFrame(lua_State* L) {
    ToluaArgs(L, "gotoLabeledFrame").self(kSpriteInstance).string(2).end(3).check();
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "gotoLabeledFrame");
    lua_pushboolean(L, clip->gotoLabeledFrame(StringI(tolua_tostring(L, 2, ""))));
    return 1;
}

// The clip's number for the label is passed on unchanged, including whatever it gives for a label
// it does not have.
int spriteGetFrameIdFromLabel(lua_State* L) {
    ToluaArgs(L, "getFrameIdFromLabel").self(kSpriteInstance).string(2).end(3).check();
    SpriteInstance* clip = selfOf<SpriteInstance>(L, "getFrameIdFromLabel");
    lua_pushnumber(L, clip->getFrameIdFromLabel(StringI(tolua_tostring(L, 2, ""))));
    return 1;
}

// A canvas is not a display object, so it is pushed under its own fixed type and not through
// pushCharacter.
int spriteGetCanvas(lua_State* L) {
    pushObject(L, sprite(L, "getCanvas")->getCanvas(), kCanvas);
    return 1;
}

// EditTextCharacter.

int fieldIsEditable(lua_State* L) {
    // The field stores the opposite sense, so the answer is negated: a read-only field gives
    // false.
    lua_pushboolean(L, !checkedSelf<EditTextCharacter>(L, kEditTextCharacter, "isEditable")->isReadOnly());
    return 1;
}

// Canvas.

Canvas* canvas(lua_State* L, const char* function, int numbers) {
    // Here numbers is the count of numeric arguments after self: 0 for endFill, 2 for moveTo, 4
    // for curveTo. The reads in each method start at index 2 and must fit that count.
    return checkedSelf<Canvas>(L, kCanvas, function, numbers);
}

// The Color is required because it is dereferenced; beginFillBitmap below does accept nil, since
// it hands its pointer on as it is.
int canvasBeginFill(lua_State* L) {
    ToluaArgs(L, "beginFill").self(kCanvas).object(2, "const Color").end(3).check();
    tolua_self<Canvas>(L, "beginFill")->beginFill(*arg<Color>(L, 2));
    return 0;
}

int canvasEndFill(lua_State* L) {
    canvas(L, "endFill", 0)->endFill();
    return 0;
}

int canvasClosePath(lua_State* L) {
    canvas(L, "closePath", 0)->closePath();
    return 0;
}

int canvasClear(lua_State* L) {
    canvas(L, "clear", 0)->clear();
    return 0;
}

int canvasBeginFillBitmap(lua_State* L) {
    ToluaArgs(L, "beginFillBitmap").self(kCanvas).objectOrNil(2, kBitmapCharacterDef).end(3).check();
    tolua_self<Canvas>(L, "beginFillBitmap")->beginFillBitmap(arg<BitmapCharacterDef>(L, 2));
    return 0;
}

// Coordinates are narrowed from Lua's numbers to float, here and in lineTo and curveTo.
int canvasMoveTo(lua_State* L) {
    canvas(L, "moveTo", 2)->moveTo(tolua_tofloat(L, 2, 0), tolua_tofloat(L, 3, 0));
    return 0;
}

int canvasLineTo(lua_State* L) {
    canvas(L, "lineTo", 2)->lineTo(tolua_tofloat(L, 2, 0), tolua_tofloat(L, 3, 0));
    return 0;
}

int canvasCurveTo(lua_State* L) {
    canvas(L, "curveTo", 4)
        ->curveTo(tolua_tofloat(L, 2, 0), tolua_tofloat(L, 3, 0), tolua_tofloat(L, 4, 0), tolua_tofloat(L, 5, 0));
    return 0;
}

// The boolean is required, so a script cannot leave it out to get a default.
int canvasAddPath(lua_State* L) {
    ToluaArgs(L, "addPath").self(kCanvas).boolean(2).end(3).check();
    tolua_self<Canvas>(L, "addPath")->addPath(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

// The first argument is an object of the type Uint16 and is read through a pointer, so a plain Lua
// number does not fit it. Both pointers are dereferenced, so neither argument may be nil.
int canvasSetLineStyle(lua_State* L) {
    ToluaArgs(L, "setLineStyle").self(kCanvas).object(2, "const Uint16").object(3, "const Color").end(4).check();
    tolua_self<Canvas>(L, "setLineStyle")->setLineStyle(*arg<uint16_t>(L, 2), *arg<Color>(L, 3));
    return 0;
}

}  // namespace

// With Character as its base, a container has all of Character's methods in Lua beside the child
// list calls registered here.
void bindContainer(lua_State* L) {
    tolua_cclass(L, "ASDisplayObjectContainer", kContainer, kCharacter, nullptr);
    tolua_beginmodule(L, "ASDisplayObjectContainer");
    tolua_function(L, "addChild", containerAddChild);
    tolua_function(L, "removeChild", containerRemoveChild);
    tolua_function(L, "getChildByName", containerGetChildByName);
    tolua_function(L, "getChildByIndex", containerGetChildByIndex);
    tolua_function(L, "getChildCount", containerGetChildCount);
    tolua_endmodule(L);
}

void bindEditTextCharacter(lua_State* L) {
    tolua_cclass(L, "EditTextCharacter", kEditTextCharacter, kCharacter, nullptr);
    tolua_beginmodule(L, "EditTextCharacter");
    tolua_function(L, "isEditable", fieldIsEditable);
    tolua_endmodule(L);
}

// No collector function is given, so a collected userdata leaves the drawing with its clip.
void bindCanvas(lua_State* L) {
    tolua_cclass(L, "Canvas", kCanvas, "", nullptr);
    tolua_beginmodule(L, "Canvas");
    tolua_function(L, "beginFill", canvasBeginFill);
    tolua_function(L, "endFill", canvasEndFill);
    tolua_function(L, "closePath", canvasClosePath);
    tolua_function(L, "clear", canvasClear);
    tolua_function(L, "beginFillBitmap", canvasBeginFillBitmap);
    tolua_function(L, "moveTo", canvasMoveTo);
    tolua_function(L, "lineTo", canvasLineTo);
    tolua_function(L, "curveTo", canvasCurveTo);
    tolua_function(L, "addPath", canvasAddPath);
    tolua_function(L, "setLineStyle", canvasSetLineStyle);
    tolua_endmodule(L);
}

// Derives from the container, so clips also have the child list calls and Character's methods.
// removeMovie and gotoFrame are each registered once, with the form that is tried first; that form
// calls the other. Registering the second form under the same name would replace the first and
// break the choice between them.
void bindSpriteInstance(lua_State* L) {
    tolua_cclass(L, "SpriteInstance", kSpriteInstance, kContainer, nullptr);
    tolua_beginmodule(L, "SpriteInstance");
    tolua_constant(L, "PLAY", Character::PLAY);
    tolua_constant(L, "STOP", Character::STOP);
    tolua_function(L, "insertMovie", spriteInsertMovie);
    tolua_function(L, "removeMovie", spriteRemoveMovieByName);
    tolua_function(L, "replaceMovie", spriteReplaceMovie);
    tolua_function(L, "attachMovie", spriteAttachMovie);
    tolua_function(L, "add_empty_movieclip", spriteAddEmptyMovieClip);
    tolua_function(L, "setPlayState", spriteSetPlayState);
    tolua_function(L, "getPlayState", spriteGetPlayState);
    tolua_function(L, "gotoFrame", spriteGotoNumber);
    tolua_function(L, "gotoLabeledFrame", spriteGotoLabeledFrame);
    tolua_function(L, "getFrameIdFromLabel", spriteGetFrameIdFromLabel);
    tolua_function(L, "getCanvas", spriteGetCanvas);
    tolua_endmodule(L);
}

}  // namespace luaswf
}  // namespace swf

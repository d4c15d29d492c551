// The class Character of the module "swf": what every display object offers scripts, and
// the Lua listeners of its events. A listener's function becomes a handler reference;
// the dispatcher lists it and releases it when its last entry goes. removeEventListener
// leaves alone an id that no entry holds: such an id is either one of this module's that
// was released already, or another module's, which is not this module's to release.

#include "Classes/tolua_fix.h"
#include "swf/core/ASValue.h"
#include "swf/core/Character.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/Color.h"
#include "swf/core/LuaHandlerCounts.h"
#include "swf/core/Point.h"
#include "swf/core/Rect.h"
#include "swf/core/String.h"
#include "swf/core/TypeIds.h"
#include "swf/host/LuaSwfSupport.h"
#include "swf/runtime/StandardMember.h"

namespace swf {
namespace luaswf {

namespace {

// For methods without arguments: checkedSelf checks the call and hands back the character, so a
// binding can check, call and push in one expression. The name passed in is the one the script
// calls, not the C++ function's.
Character* self(lua_State* L, const char* function) { return checkedSelf<Character>(L, kCharacter, function); }

// self plus numbers.
Character* selfWithNumbers(lua_State* L, const char* function, int count) {
    // The count is that of the numbers after self, which sit at stack indexes 2 to count + 1.
    // setDisplayViewport, for example, passes 4 and then reads indexes 2 to 5. A binding that
    // reads one more number must raise its count as well.
    return checkedSelf<Character>(L, kCharacter, function, count);
}

// Returns 1, the number of results Lua takes from the stack, so a binding can end with this call.
// The int travels as a Lua number, which with Lua's usual double holds it exactly.
int integerResult(lua_State* L, int value) {
    lua_pushnumber(L, value);
    return 1;
}

int numberResult(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

int booleanResult(lua_State* L, bool value) {
    lua_pushboolean(L, value);
    return 1;
}

// Writes the member's value into the script's own ASValue at index 3 and returns whether the
// character has that member. A number that toStandardMember refuses gives false, and the ASValue
// is not touched.
int getStandardMember(lua_State* L) {
    ToluaArgs(L, "getStandardMember").self(kCharacter).number(2).object(3, kASValue).end(4).check();
    Character* character = selfOf<Character>(L, "getStandardMember");
    as_standard_member member = M_INVALID_MEMBER;
    if (!toStandardMember(L, 2, &member)) return booleanResult(L, false);
    ASValue* out = valueArg(L, 3);
    bool found = false;
    // The lookup runs as a callback inside changeValue, because it may replace what the script's
    // ASValue holds. The lambda captures by reference, so found carries the result out and stays
    // false unless the lookup sets it.
    changeValue(out, [&] { found = character->getStandardMember(member, out); });
    return booleanResult(L, found);
}

// The counterpart of getStandardMember: a refused member number gives false, otherwise the
// character's own answer goes back to the script.
int setStandardMember(lua_State* L) {
    ToluaArgs(L, "setStandardMember").self(kCharacter).number(2).object(3, "const ASValue").end(4).check();
    Character* character = selfOf<Character>(L, "setStandardMember");
    as_standard_member member = M_INVALID_MEMBER;
    if (!toStandardMember(L, 2, &member)) return booleanResult(L, false);
    // The character gets a reference to this local copy, so the value stays the same for the whole
    // call even if the script's ASValue changes meanwhile.
    const ASValue value(*valueArg(L, 3));
    return booleanResult(L, character->setStandardMember(member, value));
}

int getCurrentFrame(lua_State* L) { return integerResult(L, self(L, "getCurrentFrame")->getCurrentFrame()); }
int getFrameCount(lua_State* L) { return integerResult(L, self(L, "getFrameCount")->getFrameCount()); }
int getLoadingFrame(lua_State* L) { return integerResult(L, self(L, "getLoadingFrame")->getLoadingFrame()); }
int hasLooped(lua_State* L) { return booleanResult(L, self(L, "hasLooped")->hasLooped()); }
int hasKeypressEvent(lua_State* L) { return booleanResult(L, self(L, "hasKeypressEvent")->hasKeypressEvent()); }
int canHandleMouseEvent(lua_State* L) {
    return booleanResult(L, self(L, "canHandleMouseEvent")->canHandleMouseEvent());
}
int isEnabled(lua_State* L) { return booleanResult(L, self(L, "isEnabled")->isEnabled()); }

int advance(lua_State* L) {
    Character* character = selfWithNumbers(L, "advance", 1);
    character->advance(tolua_tofloat(L, 2, 0));
    return 0;
}

// Takes exactly one boolean; the value that is set is also compared with the present state first.
int setVisible(lua_State* L) {
    ToluaArgs(L, "setVisible").self(kCharacter).boolean(2).end(3).check();
    Character* character = selfOf<Character>(L, "setVisible");
    const bool visible = tolua_toboolean(L, 2, 0) != 0;
    // The comparison has to come before setVisible, since afterwards both sides would be equal and
    // the cache would stay as it was. Setting the same visibility again leaves the cache valid.
    if (visible != character->isVisible()) character->invalidateRenderCache();
    character->setVisible(visible);
    return 0;
}

int isVisible(lua_State* L) { return booleanResult(L, self(L, "isVisible")->isVisible()); }
int getMovieVersion(lua_State* L) { return integerResult(L, self(L, "getMovieVersion")->getMovieVersion()); }
int getMovieWidth(lua_State* L) { return integerResult(L, self(L, "getMovieWidth")->getMovieWidth()); }
int getMovieHeight(lua_State* L) { return integerResult(L, self(L, "getMovieHeight")->getMovieHeight()); }
int getMovieFPS(lua_State* L) { return numberResult(L, self(L, "getMovieFPS")->getMovieFPS()); }
int getPixelScale(lua_State* L) { return numberResult(L, self(L, "getPixelScale")->getPixelScale()); }
int getBackgroundAlpha(lua_State* L) { return numberResult(L, self(L, "getBackgroundAlpha")->getBackgroundAlpha()); }

// Any depth other than 0 counts as alive. At depth 0 the object must have both no parent and the
// id -1: depth 0, no parent and id -1 gives true, while depth 0 with a parent gives false whatever
// the id is.
int isAlive(lua_State* L) {
    Character* character = self(L, "isAlive");
    if (character->getDepth() != 0) return booleanResult(L, true);
    return booleanResult(L, !character->getParent() && character->getId() == -1);
}

int getName(lua_State* L) {
    // Lua makes its own copy of the text here, so the C string has to last no longer than this
    // statement.
    lua_pushstring(L, self(L, "getName")->getName().c_str());
    return 1;
}

int setName(lua_State* L) {
    ToluaArgs(L, "setName").self(kCharacter).string(2).end(3).check();
    Character* character = selfOf<Character>(L, "setName");
    // Called for its effect on the character, as its result is dropped. It runs before the name is
    // set, so keep the two calls in this order.
    character->getOrCreateCustom();
    character->setName(String(tolua_tostring(L, 2, "")));
    return 0;
}

int getRatio(lua_State* L) { return numberResult(L, self(L, "getRatio")->getRatio()); }

int setRatio(lua_State* L) {
    selfWithNumbers(L, "setRatio", 1)->setRatio(tolua_tofloat(L, 2, 0));
    return 0;
}

// The result goes into the Rect that the script passes, which is changed in place; the method
// itself returns nothing. A script therefore makes a Rect first and reads its fields afterwards.
int getBound(lua_State* L) {
    ToluaArgs(L, "getBound").self(kCharacter).object(2, kRect).end(3).check();
    selfOf<Character>(L, "getBound")->getBound(arg<Rect>(L, 2));
    return 0;
}

// Scripts know this one as get_id, which is why the name given to self differs from that of the
// C++ function.
int getId(lua_State* L) { return integerResult(L, self(L, "get_id")->getId()); }

// Goes through pushCharacter, so a parent that is a clip arrives in Lua with the clip's methods
// and not just those of Character.
int getParent(lua_State* L) {
    pushCharacter(L, self(L, "getParent")->getParent());
    return 1;
}

// Refused (false) for the object itself or one below it: its parent chain would be a loop.
int setParent(lua_State* L) {
    ToluaArgs(L, "setParent").self(kCharacter).objectOrNil(2, kCharacter).end(3).check();
    Character* character = selfOf<Character>(L, "setParent");
    Character* parent = arg<Character>(L, 2);
    // The walk starts at the new parent itself, so an object passed as its own parent is caught in
    // the first step. If B lies in A, A:setParent(B) looks at B, then at B's parent A, and is
    // refused. A nil parent skips the loop and is passed on as null. The walk ends because
    // existing parent chains have no loop, which is the rule this refusal keeps.
    for (Character* above = parent; above; above = above->getParent())
        if (above == character) return booleanResult(L, false);
    character->setParent(parent);
    return booleanResult(L, true);
}

int getDepth(lua_State* L) { return integerResult(L, self(L, "getDepth")->getDepth()); }

// Depths are read with toDepth, not with tolua_toint like the other integers. setClipDepth and the
// clip methods that take a depth do the same, so one conversion holds for them all.
int setDepth(lua_State* L) {
    selfWithNumbers(L, "setDepth", 1)->setDepth(toDepth(L, 2));
    return 0;
}

int getClipDepth(lua_State* L) { return integerResult(L, self(L, "getClipDepth")->getClipDepth()); }

int setClipDepth(lua_State* L) {
    selfWithNumbers(L, "setClipDepth", 1)->setClipDepth(toDepth(L, 2));
    return 0;
}

// The Color is dereferenced at once, so the argument is declared as a required object and not with
// objectOrNil.
int setBackgroundColor(lua_State* L) {
    ToluaArgs(L, "setBackgroundColor").self(kCharacter).object(2, "const Color").end(3).check();
    selfOf<Character>(L, "setBackgroundColor")->setBackgroundColor(*arg<Color>(L, 2));
    return 0;
}

int setBackgroundAlpha(lua_State* L) {
    selfWithNumbers(L, "setBackgroundAlpha", 1)->setBackgroundAlpha(tolua_tofloat(L, 2, 0));
    return 0;
}

// The four integers are handed on in the order the script gives them, indexes 2 to 5;
// setDisplayBounds below has the same form.
int setDisplayViewport(lua_State* L) {
    Character* character = selfWithNumbers(L, "setDisplayViewport", 4);
    character->setDisplayViewport(tolua_toint(L, 2, 0), tolua_toint(L, 3, 0), tolua_toint(L, 4, 0),
                                  tolua_toint(L, 5, 0));
    return 0;
}

int setDisplayBounds(lua_State* L) {
    Character* character = selfWithNumbers(L, "setDisplayBounds", 4);
    character->setDisplayBounds(tolua_toint(L, 2, 0), tolua_toint(L, 3, 0), tolua_toint(L, 4, 0),
                                tolua_toint(L, 5, 0));
    return 0;
}

// What comes back is a definition and not a display object, so it is pushed under kCharacterDef
// and does not go through pushCharacter.
int getCharacter(lua_State* L) {
    Character* character = selfWithNumbers(L, "getCharacter", 1);
    pushObject(L, character->getCharacter(tolua_toint(L, 2, 0)), kCharacterDef);
    return 1;
}

int notifyNeedAdvance(lua_State* L) {
    self(L, "notifyNeedAdvance")->notifyNeedAdvance();
    return 0;
}

// The boolean at index 3 may be left out and then counts as false, the default given to
// tolua_toboolean.
int executeFrameTags(lua_State* L) {
    ToluaArgs(L, "executeFrameTags").self(kCharacter).number(2).boolean(3, true).end(4).check();
    Character* character = selfOf<Character>(L, "executeFrameTags");
    character->executeFrameTags(tolua_toint(L, 2, 0), tolua_toboolean(L, 3, 0) != 0);
    return 0;
}

// The capture flag and the priority may be left out and are then false and 0. The script gets the
// number that the character's addEventListener returns.
int addEventListener(lua_State* L) {
    ToluaArgs(L, "addEventListener")
        .self(kCharacter)
        .string(2)
        .function(3)
        .boolean(4, true)
        .number(5, true)
        .end(6)
        .check();
    Character* character = selfOf<Character>(L, "addEventListener");
    const String type(tolua_tostring(L, 2, ""));
    const bool useCapture = tolua_toboolean(L, 4, 0) != 0;
    const int priority = tolua_toint(L, 5, 0);
    // The reference is made last, once the arguments are checked and the others read, and goes
    // straight to the character. If it were made earlier, a call that stops at the check would
    // leave a reference that no listener entry owns.
    const int handler = toluafix_ref_function(L, 3, 0);
    lua_pushnumber(L, character->addEventListener(type, handler, useCapture, priority));
    return 1;
}

// Takes the handler's number in the place where addEventListener takes the function. The type and
// the capture flag are handed on with it, the flag being false when left out, so a listener added
// for capture needs true here too.
int removeEventListener(lua_State* L) {
    ToluaArgs(L, "removeEventListener").self(kCharacter).string(2).number(3).boolean(4, true).end(5).check();
    Character* character = selfOf<Character>(L, "removeEventListener");
    const String type(tolua_tostring(L, 2, ""));
    const int handler = tolua_toint(L, 3, 0);
    const bool useCapture = tolua_toboolean(L, 4, 0) != 0;
    // The count is looked up by the handler number alone. An id that is listed under another event
    // type still passes this test, and the character's own removeEventListener then has the type
    // and the flag to decide by.
    if (LuaHandlerCounts::count(handler) == 0) return 0;
    character->removeEventListener(type, handler, useCapture);
    return 0;
}

int dispatchLuaEvent(lua_State* L) {
    ToluaArgs(L, "dispatchLuaEvent").self(kCharacter).string(2).end(3).check();
    Character* character = selfOf<Character>(L, "dispatchLuaEvent");
    // A local copy keeps the type's text valid until the dispatch returns, independent of the Lua
    // string it came from.
    const String type(tolua_tostring(L, 2, ""));
    character->dispatchLuaEvent(type.c_str());
    return 0;
}

// Needs all five arguments, self included: the type, the local point, the stage point and a
// boolean. None of them is optional.
int dispatchLuaMouseEvent(lua_State* L) {
    ToluaArgs(L, "dispatchLuaMouseEvent")
        .self(kCharacter)
        .string(2)
        .object(3, "const swf::Point")
        .object(4, "const swf::Point")
        .boolean(5)
        .end(6)
        .check();
    Character* character = selfOf<Character>(L, "dispatchLuaMouseEvent");
    const String type(tolua_tostring(L, 2, ""));
    // Both points are copied before the dispatch, so a listener that changes the script's Point
    // objects does not change the coordinates handed over here. The pointers are dereferenced,
    // which is why nil is not among the accepted arguments.
    const Point local = *arg<Point>(L, 3);
    const Point stage = *arg<Point>(L, 4);
    character->dispatchLuaMouseEvent(type.c_str(), local, stage, tolua_toboolean(L, 5, 0) != 0);
    return 0;
}

// Serves both directions: convert is a pointer to the member function that does the work. It
// receives the script's Point by reference, so the Point is overwritten in place and nothing is
// returned. A script that still needs the old coordinates must copy them before the call.
int convertPoint(lua_State* L, const char* function, void (Character::*convert)(Point&)) {
    ToluaArgs(L, function).self(kCharacter).object(2, kPoint).end(3).check();
    (selfOf<Character>(L, function)->*convert)(*arg<Point>(L, 2));
    return 0;
}

int local2Global(lua_State* L) { return convertPoint(L, "local2Global", &Character::local2Global); }
int global2Local(lua_State* L) { return convertPoint(L, "global2Local", &Character::global2Local); }

// The number is a type id of the kind pushCharacter tests, AS_SPRITE for example.
int is(lua_State* L) {
    Character* character = selfWithNumbers(L, "is", 1);
    return booleanResult(L, character->is(tolua_toint(L, 2, 0)));
}

}  // namespace

// Chooses the Lua class by the object's actual type, so that a script can call the methods of that
// class on it. The container test has to stay last: a clip's Lua class derives from the
// container's, and a clip that also answers to the container's id would otherwise lose its clip
// methods. Null and objects of other types keep kCharacter.
void pushCharacter(lua_State* L, Character* object) {
    const char* type = kCharacter;
    if (object && object->is(AS_SPRITE))
        type = kSpriteInstance;
    else if (object && object->is(AS_EDIT_TEXT))
        type = kEditTextCharacter;
    else if (object && object->is(AS_DISPLAY_OBJECT_CONTAINER))
        type = kContainer;
    pushObject(L, object, type);
}

// Character derives from ASObject in Lua, so a character is accepted wherever an ASObject is asked
// for. The null last argument registers no collector function, so collecting a userdata does not
// delete the display object. The strings are what scripts call and must match the names that the
// bindings pass to their checks.
void bindCharacter(lua_State* L) {
    tolua_cclass(L, "Character", kCharacter, kASObject, nullptr);
    tolua_beginmodule(L, "Character");
    tolua_function(L, "getStandardMember", getStandardMember);
    tolua_function(L, "setStandardMember", setStandardMember);
    tolua_function(L, "getCurrentFrame", getCurrentFrame);
    tolua_function(L, "getFrameCount", getFrameCount);
    tolua_function(L, "getLoadingFrame", getLoadingFrame);
    tolua_function(L, "hasLooped", hasLooped);
    tolua_function(L, "hasKeypressEvent", hasKeypressEvent);
    tolua_function(L, "canHandleMouseEvent", canHandleMouseEvent);
    tolua_function(L, "isEnabled", isEnabled);
    tolua_function(L, "advance", advance);
    tolua_function(L, "setVisible", setVisible);
    tolua_function(L, "isVisible", isVisible);
    tolua_function(L, "getMovieVersion", getMovieVersion);
    tolua_function(L, "getMovieWidth", getMovieWidth);
    tolua_function(L, "getMovieHeight", getMovieHeight);
    tolua_function(L, "getMovieFPS", getMovieFPS);
    tolua_function(L, "getPixelScale", getPixelScale);
    tolua_function(L, "getBackgroundAlpha", getBackgroundAlpha);
    tolua_function(L, "isAlive", isAlive);
    tolua_function(L, "getName", getName);
    tolua_function(L, "setName", setName);
    tolua_function(L, "getRatio", getRatio);
    tolua_function(L, "setRatio", setRatio);
    tolua_function(L, "getBound", getBound);
    tolua_function(L, "get_id", getId);
    tolua_function(L, "getParent", getParent);
    tolua_function(L, "setParent", setParent);
    tolua_function(L, "getDepth", getDepth);
    tolua_function(L, "setDepth", setDepth);
    tolua_function(L, "getClipDepth", getClipDepth);
    tolua_function(L, "setClipDepth", setClipDepth);
    tolua_function(L, "setBackgroundColor", setBackgroundColor);
    tolua_function(L, "setBackgroundAlpha", setBackgroundAlpha);
    tolua_function(L, "setDisplayViewport", setDisplayViewport);
    tolua_function(L, "setDisplayBounds", setDisplayBounds);
    tolua_function(L, "getCharacter", getCharacter);
    tolua_function(L, "notifyNeedAdvance", notifyNeedAdvance);
    tolua_function(L, "executeFrameTags", executeFrameTags);
    tolua_function(L, "addEventListener", addEventListener);
    tolua_function(L, "removeEventListener", removeEventListener);
    tolua_function(L, "dispatchLuaEvent", dispatchLuaEvent);
    tolua_function(L, "dispatchLuaMouseEvent", dispatchLuaMouseEvent);
    tolua_function(L, "local2Global", local2Global);
    tolua_function(L, "global2Local", global2Local);
    tolua_function(L, "is", is);
    tolua_endmodule(L);
}

}  // namespace luaswf
}  // namespace swf

#pragma once
// What the files of the Lua module "swf" share: the type names, the number conversions of
// its functions, how the objects a script holds are pinned and owned, and the parts of
// the registration, which tolua_Swf_open calls in the classes' order.
//
// Every bound function follows the binding runtime's pattern (ToluaArgs first, then
// tolua_self, then the call): a failed check raises "#ferror in function '<name>'." and
// a dead self "invalid 'self' in function '<name>'". Overloads chain as tolua++ makes
// them: the form registered last is tried first and calls the one before when its
// arguments do not fit.

#include <cstdint>

#include "platform/tolua/ToluaBinding.h"
#include "swf/core/ASObjectInterface.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/StandardMember.h"

namespace swf {

class ASDisplayObjectContainer;
class ASEvent;
class ASValue;
class Character;
class CharacterDef;
class EditTextCharacter;
class SpriteInstance;

namespace luaswf {

// Type names. The engine binding has "Point" and "Rect" already: the module's are named
// after their C++ namespace (their Lua names are swf.Point and swf.Rect).
constexpr const char* kASValue = "ASValue";
constexpr const char* kPoint = "swf::Point";
constexpr const char* kRect = "swf::Rect";
constexpr const char* kColor = "Color";
constexpr const char* kASObject = "ASObject";
constexpr const char* kASEvent = "ASEvent";
constexpr const char* kCharacter = "Character";
constexpr const char* kBitmapCharacterDef = "BitmapCharacterDef";
constexpr const char* kBitmapCharacter = "BitmapCharacter";
constexpr const char* kPlayer = "Player";
constexpr const char* kRoot = "Root";
constexpr const char* kRenderFX = "RenderFX";
constexpr const char* kEditTextCharacter = "EditTextCharacter";
constexpr const char* kContainer = "ASDisplayObjectContainer";
constexpr const char* kCanvas = "Canvas";
constexpr const char* kSpriteInstance = "SpriteInstance";
constexpr const char* kCharacterDef = "CharacterDef";
constexpr const char* kMovieDefinition = "MovieDefinition";
constexpr const char* kMovieDefinitionSub = "MovieDefinitionSub";
constexpr const char* kMovieDefImpl = "MovieDefImpl";
constexpr const char* kASEventForScript = "ASEventForScript";
constexpr const char* kSwfRootLayer = "SwfRootLayer";
constexpr const char* kString = "String";
constexpr const char* kWideString = "wchar_t";
constexpr const char* kCursor = "RenderFX::Cursor";
constexpr const char* kASFunction = "ASFunction";
constexpr const char* kUint16 = "Uint16";
constexpr const char* kLayer = "Layer";

// The argument at index, already checked to be of the type.
template <class T>
T* arg(lua_State* L, int index) {
    return static_cast<T*>(tolua_tousertype(L, index, nullptr));
}

// The class id (ASObjectInterface::is) that the self of a method of a display or event
// class must answer: a script may cast a display object's userdata to a class it does not
// have (tolua.cast), so these methods ask the object itself; -1: no such test.
template <class T>
inline constexpr int kSelfClass = -1;
template <>
inline constexpr int kSelfClass<Character> = AS_CHARACTER;
template <>
inline constexpr int kSelfClass<ASDisplayObjectContainer> = AS_DISPLAY_OBJECT_CONTAINER;
template <>
inline constexpr int kSelfClass<SpriteInstance> = AS_SPRITE;
template <>
inline constexpr int kSelfClass<EditTextCharacter> = AS_EDIT_TEXT;
template <>
inline constexpr int kSelfClass<ASEvent> = AS_EVENT;

// The object argument 1 holds (its type already checked); a dead object, or one of
// another class, raises "invalid 'self' in function '<name>'".
template <class T>
T* selfOf(lua_State* L, const char* function) {
    if constexpr (kSelfClass<T> < 0) {
        return tolua_self<T>(L, function);
    } else {
        // Every userdata of these classes holds an object of the player's class tree.
        auto* object = static_cast<ASObjectInterface*>(tolua_tousertype(L, 1, nullptr));
        if (!object || !object->is(kSelfClass<T>)) tolua_invalidself(L, function);
        return static_cast<T*>(object);
    }
}

// The self of a method whose other arguments are all numbers, the last `optional` of them
// optional: the arguments are checked as every bound function checks them, then the object
// argument 1 holds is returned.
template <class T>
T* checkedSelf(lua_State* L, const char* type, const char* function, int numbers = 0, int optional = 0) {
    ToluaArgs args(L, function);
    args.self(type);
    for (int i = 0; i < numbers + optional; ++i) args.number(2 + i, i >= numbers);
    args.end(2 + numbers + optional).check();
    return selfOf<T>(L, function);
}

// Numbers for unsigned fields: truncated, negative numbers give 0. A colour channel is
// the low byte of that (300.7 gives 44); a depth stops at 65535.
uint8_t toChannel(lua_State* L, int index);
int toDepth(lua_State* L, int index);
// A standard member id (the M_ constants): false for a number that names none.
bool toStandardMember(lua_State* L, int index, as_standard_member* member);

// A player object as a userdata of the type (nil for null). Display objects and events
// are pinned while their userdata lives (nil for one whose player ended); every player
// object's userdata reads null once the object is destroyed or its player ends.
inline void pushObject(lua_State* L, const void* object, const char* type) {
    tolua_pushusertype(L, const_cast<void*>(object), type);
}
// A display object as a userdata of its own class: SpriteInstance, EditTextCharacter,
// ASDisplayObjectContainer or Character.
void pushCharacter(lua_State* L, Character* object);

// A script-owned value pins the objects it holds and keeps its own copy of its text (a
// name it was given may live in a player's string cache): every change of such a value
// goes through changeValue, which lets go of the old content and holds the new one.
void holdValue(ASValue& value);
void releaseValue(const ASValue& value);
template <class Change>
void changeValue(ASValue* value, Change change) {
    releaseValue(*value);
    change();
    holdValue(*value);
}
// A script's value as the module reads it (self or argument, already checked): one that
// held an object whose player ended is undefined from then on.
ASValue* liveValue(ASValue* value);
inline ASValue* valueArg(lua_State* L, int index) { return liveValue(arg<ASValue>(L, index)); }
inline ASValue* valueSelf(lua_State* L, const char* function) {
    return liveValue(tolua_self<ASValue>(L, function));
}
// An object made by a class's new (not new_local): the script owns it, and it goes when
// the Lua state closes.
void ownObject(lua_State* L, void* object, void (*release)(void* object));
template <class T>
void ownNew(lua_State* L, T* object) {
    ownObject(L, object, [](void* owned) { delete static_cast<T*>(owned); });
}
// A definition's references taken by the state's scripts: dropRef gives back only what
// addRef took, and what is left goes when the state closes.
void addScriptRef(lua_State* L, CharacterDef* def);
void dropScriptRef(lua_State* L, CharacterDef* def);

// The pushers of the module's root classes and the state's ownership record.
void installHolders(lua_State* L);

// The registration of the classes, in the module's order.
void bindASValue(lua_State* L);
void bindPoint(lua_State* L);
void bindRect(lua_State* L);
void bindColor(lua_State* L);
void bindASObject(lua_State* L);
void bindASEventPhase(lua_State* L);
void bindASEvent(lua_State* L);
void bindCharacter(lua_State* L);
void bindBitmapCharacterDef(lua_State* L);
void bindBitmapCharacter(lua_State* L);
void bindPlayer(lua_State* L);
void bindRoot(lua_State* L);
void bindRenderFX(lua_State* L);
void bindEditTextCharacter(lua_State* L);
void bindContainer(lua_State* L);
void bindCanvas(lua_State* L);
void bindSpriteInstance(lua_State* L);
void bindCharacterDef(lua_State* L);
void bindMovieDefinitions(lua_State* L);
void bindASEventForScript(lua_State* L);
void bindSwfRootLayer(lua_State* L);
// The module's numeric constants.
void bindConstants(lua_State* L);

}  // namespace luaswf
}  // namespace swf

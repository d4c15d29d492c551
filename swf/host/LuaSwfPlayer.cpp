// The player's classes in the module "swf": definitions (CharacterDef and the movie
// definitions, the bitmap definitions), Player, Root, the façade RenderFX and the scene
// layer SwfRootLayer. Their userdata never own what they name.

#include "swf/core/BitmapCharacter.h"
#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/Character.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/Finite.h"
#include "swf/core/MovieDefinition.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/String.h"
#include "swf/core/TypeIds.h"
#include "swf/host/LuaSwfSupport.h"
#include "swf/host/SwfRootLayer.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderFX.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {
namespace luaswf {

namespace {

// CharacterDef.

int defGetMovieDefinition(lua_State* L) {
    ToluaArgs(L, "getMovieDefinition").self("const CharacterDef").string(2).number(3).end(4).check();
    CharacterDef* def = tolua_self<CharacterDef>(L, "getMovieDefinition");
    const String name(tolua_tostring(L, 2, ""));
    int id = tolua_toint(L, 3, 0);
    // id is a local variable because its value after the call is pushed as the second result.
    MovieDefinition* movie = def->getMovieDefinition(name, id);
    // The type name follows the actual kind of definition: createSpriteInstance accepts only a
    // kMovieDefinitionSub, so a sub-definition pushed under the base name would lose that. A null
    // movie skips the is call and takes the base name.
    pushObject(L, movie, movie && movie->is(AS_MOVIE_DEF_SUB) ? kMovieDefinitionSub : kMovieDefinition);
    lua_pushnumber(L, id);
    return 2;
}

int defGetPlayer(lua_State* L) {
    pushObject(L, checkedSelf<CharacterDef>(L, "const CharacterDef", "getPlayer")->getPlayer(), kPlayer);
    return 1;
}

// addRef and dropRef of a definition class (CharacterDef and the bitmaps).
int addRefOf(lua_State* L, const char* type) {
    // The reference is counted in the state's ownership record as well as on the definition, so
    // one the script forgets is still given back when the state closes.
    addScriptRef(L, checkedSelf<CharacterDef>(L, type, "addRef"));
    return 0;
}

int dropRefOf(lua_State* L, const char* type) {
    // Gives back only what scripts of this state took: after two addRef calls a third dropRef
    // finds no entry in the record and does nothing, so a script cannot release references held by
    // the player.
    dropScriptRef(L, checkedSelf<CharacterDef>(L, type, "dropRef"));
    return 0;
}

int defAddRef(lua_State* L) { return addRefOf(L, kCharacterDef); }
int defDropRef(lua_State* L) { return dropRefOf(L, kCharacterDef); }
// The bitmaps need their own pair because BitmapCharacterDef is bound without a base class and so
// inherits nothing from CharacterDef in Lua.
int bitmapAddRef(lua_State* L) { return addRefOf(L, kBitmapCharacterDef); }
int bitmapDropRef(lua_State* L) { return dropRefOf(L, kBitmapCharacterDef); }

// Player.

int playerCreateSpriteInstance(lua_State* L) {
    // The definition and both characters may be nil, but the number at 5 is required, so a script
    // has to write out the nils before it.
    ToluaArgs(L, "createSpriteInstance")
        .self(kPlayer)
        .objectOrNil(2, kMovieDefinitionSub)
        .objectOrNil(3, kCharacter)
        .objectOrNil(4, kCharacter)
        .number(5)
        .end(6)
        .check();
    Player* player = tolua_self<Player>(L, "createSpriteInstance");
    // The two characters change places on the way: Lua's argument 4 is passed before argument 3.
    Character* sprite = player->createSpriteInstance(arg<MovieDefinitionSub>(L, 2), arg<Character>(L, 4),
                                                     arg<Character>(L, 3), tolua_toint(L, 5, 0));
    pushCharacter(L, sprite);
    return 1;
}

int playerCreateBitmapCharacter(lua_State* L) {
    ToluaArgs(L, "createBitmapCharacter")
        .self(kPlayer)
        .objectOrNil(2, kCharacter)
        .string(3)
        .string(4)
        .number(5)
        .number(6)
        .number(7)
        .end(8)
        .check();
    Player* player = tolua_self<Player>(L, "createBitmapCharacter");
    // Width and height are locals because they are pushed as the second and third results after
    // the call.
    int width = tolua_toint(L, 5, 0);
    int height = tolua_toint(L, 6, 0);
    // The smart_ptr keeps the new bitmap alive until addScriptRef below has taken the script's
    // reference. With a raw pointer there would be nothing to hold it in between.
    const smart_ptr<CharacterDef> bitmap =
        player->createBitmapCharacter(arg<Character>(L, 2), tolua_tostring(L, 3, nullptr),
                                      tolua_tostring(L, 4, nullptr), width, height, tolua_toint(L, 7, 0));
    // A new bitmap belongs to the script, as an uninserted definition does.
    if (bitmap) addScriptRef(L, bitmap.get_ptr());
    // The cast gives the pointer the type that its Lua name states. When no bitmap was made, null
    // is pushed instead, and the call still returns three values, so a script tests the first one.
    pushObject(L, bitmap ? static_cast<BitmapCharacter*>(bitmap.get_ptr()) : nullptr, kBitmapCharacter);
    lua_pushnumber(L, width);
    lua_pushnumber(L, height);
    return 3;
}

// Root.

int rootGetRootMovie(lua_State* L) {
    pushCharacter(L, checkedSelf<Root>(L, kRoot, "getRootMovie")->getRootMovie());
    return 1;
}

// RenderFX.

RenderFX* facade(lua_State* L, const char* function, int numbers = 0, int optionalNumbers = 0) {
    // numbers counts the numeric arguments required after self and optionalNumbers those that may
    // be left out. With 4 and 1, as in setViewport, indexes 2 to 5 must be there and 6 may be
    // missing.
    return checkedSelf<RenderFX>(L, kRenderFX, function, numbers, optionalNumbers);
}

int fxGetRoot(lua_State* L) {
    pushObject(L, facade(L, "getRoot")->getRoot(), kRoot);
    return 1;
}

int fxGetPlayer(lua_State* L) {
    pushObject(L, facade(L, "getPlayer")->getPlayer(), kPlayer);
    return 1;
}

// Shared by the size getters, so that scripts get whole numbers: 99.9 is pushed as 99. The double
// parameter takes both int and float results without loss.
int integerResult(lua_State* L, double value) {
    lua_pushnumber(L, truncate_to_int(value));
    return 1;
}

int fxGetViewportWidth(lua_State* L) { return integerResult(L, facade(L, "getViewportWidth")->getViewportWidth()); }
int fxGetViewportHeight(lua_State* L) {
    return integerResult(L, facade(L, "getViewportHeight")->getViewportHeight());
}
int fxGetBoundWidth(lua_State* L) { return integerResult(L, facade(L, "getBoundWidth")->getBoundWidth()); }
int fxGetBoundHeight(lua_State* L) { return integerResult(L, facade(L, "getBoundHeight")->getBoundHeight()); }
int fxGetMovieWidth(lua_State* L) { return integerResult(L, facade(L, "getMovieWidth")->getMovieWidth()); }
int fxGetMovieHeight(lua_State* L) { return integerResult(L, facade(L, "getMovieHeight")->getMovieHeight()); }

// A missing mode, or one outside the range, becomes SCALE_EXACTFIT, so the cast never makes a
// ScaleMode beyond the known ones. The test relies on SCALE_EXACTFIT being the lowest mode and
// SCALE_NOSCALE the highest.
ScaleMode scaleMode(lua_State* L, int index) {
    const int mode = tolua_toint(L, index, SCALE_EXACTFIT);
    return mode >= SCALE_EXACTFIT && mode <= SCALE_NOSCALE ? static_cast<ScaleMode>(mode) : SCALE_EXACTFIT;
}

int fxSetViewport(lua_State* L) {
    RenderFX* fx = facade(L, "setViewport", 4, 1);
    // Index 1 is the façade, so the four numbers are at 2 to 5 and the optional scale mode is at
    // 6.
    fx->setViewport(tolua_toint(L, 2, 0), tolua_toint(L, 3, 0), tolua_toint(L, 4, 0), tolua_toint(L, 5, 0),
                    scaleMode(L, 6));
    return 0;
}

int fxSetBounds(lua_State* L) {
    RenderFX* fx = facade(L, "setBounds", 4, 1);
    // The same argument layout as setViewport, with the same fallback for the mode.
    fx->setBounds(tolua_toint(L, 2, 0), tolua_toint(L, 3, 0), tolua_toint(L, 4, 0), tolua_toint(L, 5, 0),
                  scaleMode(L, 6));
    return 0;
}

int fxSetStageSize(lua_State* L) {
    facade(L, "setStageSize", 2)->setStageSize(tolua_toint(L, 2, 0), tolua_toint(L, 3, 0));
    return 0;
}

int fxSetOrientation(lua_State* L) {
    RenderFX* fx = facade(L, "setOrientation", 1);
    const int orientation = tolua_toint(L, 2, 0);
    // Expects one of the swf.ORIENTATION_ constants. Any value outside their range is replaced by
    // ORIENTATION_0 before the cast, not reported to the script.
    fx->setOrientation(orientation >= ORIENTATION_0 && orientation <= ORIENTATION_270
                           ? static_cast<OrientationMode>(orientation)
                           : ORIENTATION_0);
    return 0;
}

// SwfRootLayer.

SwfRootLayer* layer(lua_State* L, const char* function) {
    // For the getters without arguments; the methods that take a path do their own checks.
    return checkedSelf<SwfRootLayer>(L, kSwfRootLayer, function);
}

int layerCreate(lua_State* L) {
    // create is called on the class, as swf.SwfRootLayer:create(), so index 1 holds the class
    // table and not an object.
    ToluaArgs(L, "create").classTable(kSwfRootLayer).end(2).check();
    // Pushed without ownership, so collecting the userdata does not delete the layer.
    tolua_pushusertype(L, SwfRootLayer::create(), kSwfRootLayer);
    return 1;
}

int layerLoadRootSWF(lua_State* L) {
    ToluaArgs(L, "LoadRootSWF").self(kSwfRootLayer).string(2).end(3).check();
    SwfRootLayer* self = tolua_self<SwfRootLayer>(L, "LoadRootSWF");
    const String path(tolua_tostring(L, 2, ""));
    self->LoadRootSWF(path.c_str());
    return 0;
}

// A definition nothing else holds (one that was not inserted, and not cached) belongs to
// the script, as if it had taken a reference: dropRef gives it back, the state's end at
// the latest.
int layerLoadSWFMD(lua_State* L) {
    ToluaArgs(L, "LoadSWFMD").self(kSwfRootLayer).string(2).objectOrNil(3, kCharacter).end(4).check();
    SwfRootLayer* self = tolua_self<SwfRootLayer>(L, "LoadSWFMD");
    const String path(tolua_tostring(L, 2, ""));
    // Held by a smart_ptr so that the definition outlives the count test and the push; this local
    // reference is part of the count tested next.
    const smart_ptr<MovieDefinition> def = self->LoadSWFMD(path.c_str(), arg<Character>(L, 3));
    // A count of 1 is the local smart_ptr alone. The script's reference then raises it to 2, and
    // it drops back to 1 on return, so the pushed pointer stays valid. A cached definition already
    // counts 2 or more here and gets no extra reference.
    if (def && def->getRefCount() == 1) addScriptRef(L, def.get_ptr());
    pushObject(L, def.get_ptr(), kMovieDefinition);
    return 1;
}

int layerGetRoot(lua_State* L) {
    // What the layer calls its root is the RenderFX façade; a script reaches the Root object by
    // calling getRoot on the result.
    pushObject(L, layer(L, "GetRoot")->GetRoot(), kRenderFX);
    return 1;
}

int layerGetRootSprite(lua_State* L) {
    pushObject(L, layer(L, "GetRootSprite")->GetRootSprite(), kSpriteInstance);
    return 1;
}

int layerGetTempSprite(lua_State* L) {
    pushObject(L, layer(L, "GetTempSprite")->GetTempSprite(), kSpriteInstance);
    return 1;
}

int layerGetCurrCursor(lua_State* L) {
    // The script gets a snapshot: a later change of the layer's cursor does not show in it. The
    // collector that installHolders sets for kCursor deletes the copy.
    tolua_pushcopy(L, layer(L, "GetCurrCursor")->GetCurrCursor(), kCursor);
    return 1;
}

}  // namespace

// A bitmap that createBitmapCharacter made is the script's: dropRef gives it back.
void bindBitmapCharacterDef(lua_State* L) {
    // The null collector means that collecting the userdata frees nothing; a bitmap's lifetime
    // depends on its reference count alone.
    tolua_cclass(L, "BitmapCharacterDef", kBitmapCharacterDef, "", nullptr);
    tolua_beginmodule(L, "BitmapCharacterDef");
    tolua_function(L, "addRef", bitmapAddRef);
    tolua_function(L, "dropRef", bitmapDropRef);
    tolua_endmodule(L);
}

// Adds no methods of its own. addRef and dropRef come from the base class, which is how a script
// releases what createBitmapCharacter returned.
void bindBitmapCharacter(lua_State* L) {
    tolua_cclass(L, "BitmapCharacter", kBitmapCharacter, kBitmapCharacterDef, nullptr);
}

void bindPlayer(lua_State* L) {
    tolua_cclass(L, "Player", kPlayer, "", nullptr);
    tolua_beginmodule(L, "Player");
    tolua_function(L, "createSpriteInstance", playerCreateSpriteInstance);
    tolua_function(L, "createBitmapCharacter", playerCreateBitmapCharacter);
    tolua_endmodule(L);
}

void bindRoot(lua_State* L) {
    tolua_cclass(L, "Root", kRoot, "", nullptr);
    tolua_beginmodule(L, "Root");
    tolua_function(L, "getRootMovie", rootGetRootMovie);
    tolua_endmodule(L);
}

// The façade also comes without a collector, as the player's side decides how long it lives.
void bindRenderFX(lua_State* L) {
    tolua_cclass(L, "RenderFX", kRenderFX, "", nullptr);
    tolua_beginmodule(L, "RenderFX");
    tolua_function(L, "getRoot", fxGetRoot);
    tolua_function(L, "getPlayer", fxGetPlayer);
    tolua_function(L, "getViewportWidth", fxGetViewportWidth);
    tolua_function(L, "getViewportHeight", fxGetViewportHeight);
    tolua_function(L, "getBoundWidth", fxGetBoundWidth);
    tolua_function(L, "getBoundHeight", fxGetBoundHeight);
    tolua_function(L, "getMovieWidth", fxGetMovieWidth);
    tolua_function(L, "getMovieHeight", fxGetMovieHeight);
    tolua_function(L, "setViewport", fxSetViewport);
    tolua_function(L, "setBounds", fxSetBounds);
    tolua_function(L, "setStageSize", fxSetStageSize);
    tolua_function(L, "setOrientation", fxSetOrientation);
    tolua_endmodule(L);
}

void bindCharacterDef(lua_State* L) {
    tolua_cclass(L, "CharacterDef", kCharacterDef, "", nullptr);
    tolua_beginmodule(L, "CharacterDef");
    tolua_function(L, "getMovieDefinition", defGetMovieDefinition);
    tolua_function(L, "getPlayer", defGetPlayer);
    tolua_function(L, "addRef", defAddRef);
    tolua_function(L, "dropRef", defDropRef);
    tolua_endmodule(L);
}

// Bound from the base down, so that every base is registered before a class names it. None of the
// three adds methods: addRef, dropRef, getPlayer and getMovieDefinition come from CharacterDef,
// and a definition from LoadSWFMD is released through that inherited dropRef.
void bindMovieDefinitions(lua_State* L) {
    tolua_cclass(L, "MovieDefinition", kMovieDefinition, kCharacterDef, nullptr);
    tolua_cclass(L, "MovieDefinitionSub", kMovieDefinitionSub, kMovieDefinition, nullptr);
    tolua_cclass(L, "MovieDefImpl", kMovieDefImpl, kMovieDefinitionSub, nullptr);
}

void bindSwfRootLayer(lua_State* L) {
    // With kLayer as its base, a SwfRootLayer is accepted where scripts have to pass a kLayer.
    tolua_cclass(L, "SwfRootLayer", kSwfRootLayer, kLayer, nullptr);
    tolua_beginmodule(L, "SwfRootLayer");
    tolua_function(L, "create", layerCreate);
    tolua_function(L, "LoadRootSWF", layerLoadRootSWF);
    tolua_function(L, "LoadSWFMD", layerLoadSWFMD);
    tolua_function(L, "GetRoot", layerGetRoot);
    tolua_function(L, "GetRootSprite", layerGetRootSprite);
    tolua_function(L, "GetTempSprite", layerGetTempSprite);
    tolua_function(L, "GetCurrCursor", layerGetCurrCursor);
    tolua_endmodule(L);
}

}  // namespace luaswf
}  // namespace swf

/*
 * Binds the sound manager to Lua: each C function checks its arguments, unpacks the receiver,
 * converts the rest and calls the ZunSoundMng method of the same name. Scripts get the one manager
 * from sharedMng and call the other functions on it. Nothing is stored here, so ids, handler
 * references and playing state all live in the manager. tolua_Zun_open puts the functions into the
 * class table and has to run before a script uses the class.
 */
#include "zun/soundmng/LuaZunSoundMng.h"

#include "Classes/tolua_fix.h"
#include "platform/tolua/ToluaBinding.h"
#include "zun/soundmng/ZunSoundMng.h"

namespace {

using zun::ZunSoundMng;

constexpr const char* kType = "ZunSoundMng";

// The result is dereferenced at once, so the caller runs its ToluaArgs check on index 1 first.
ZunSoundMng* self(lua_State* L, const char* function) { return tolua_self<ZunSoundMng>(L, function); }

// The methods without arguments share this shape.
int call(lua_State* L, const char* function, void (ZunSoundMng::*method)()) {
    // Index 1 is the receiver, so a call without arguments ends at index 2. The bindings with
    // arguments count the same way: end takes the index after the last one.
    ToluaArgs(L, function).self(kType).end(2).check();
    (self(L, function)->*method)();
    return 0;
}

// mng:setUserData(id, function): the function is told the id when the sound finishes.
int ZunSoundMng_setUserData(lua_State* L) {
    ToluaArgs(L, "setUserData").self(kType).number(2).function(3).end(4).check();
    ZunSoundMng* mng = self(L, "setUserData");
    // The manager keeps only an integer, so the Lua function is first turned into a reference. The
    // completion scan later passes that number to the script engine.
    mng->setUserData(tolua_toint(L, 2, 0), toluafix_ref_function(L, 3, 0));
    return 0;
}

// mng:loadSnd(path, decoderType[, instanceLimit]) -> id
int ZunSoundMng_loadSnd(lua_State* L) {
    ToluaArgs(L, "loadSnd").self(kType).string(2).number(3).number(4, true).end(5).check();
    ZunSoundMng* mng = self(L, "loadSnd");
    // An omitted limit becomes 0, which the manager takes as no limit.
    int id = mng->loadSnd(tolua_tostring(L, 2, ""), tolua_toint(L, 3, 0), tolua_toint(L, 4, 0));
    lua_pushnumber(L, id);
    return 1;
}

// mng:unLoadSnd(id): the record becomes free, and a later loadSnd may hand out the same id for
// another sound.
int ZunSoundMng_unLoadSnd(lua_State* L) {
    ToluaArgs(L, "unLoadSnd").self(kType).number(2).end(3).check();
    self(L, "unLoadSnd")->unLoadSnd(tolua_toint(L, 2, 0));
    return 0;
}

int ZunSoundMng_clearSnds(lua_State* L) { return call(L, "clearSnds", &ZunSoundMng::clearSnds); }

// Pauses and resumes emitters of every group, while suspendEngine and resumeEngine further down
// act on the engine itself.
int ZunSoundMng_suspendSnd(lua_State* L) { return call(L, "suspendSnd", &ZunSoundMng::suspendSnd); }

int ZunSoundMng_resumeSnd(lua_State* L) { return call(L, "resumeSnd", &ZunSoundMng::resumeSnd); }

// A script calling this runs the completion scan in addition to the scheduled tick.
int ZunSoundMng_update(lua_State* L) { return call(L, "update", &ZunSoundMng::update); }

// mng:playSnd(id[, channel, loop, gain, cursorSeconds, fadeSeconds]) -> boolean
int ZunSoundMng_playSnd(lua_State* L) {
    // The optional arguments are positional, so a script that wants to give a gain has to give
    // channel and loop as well.
    ToluaArgs(L, "playSnd")
        .self(kType)
        .number(2)
        .number(3, true)
        .number(4, true)
        .number(5, true)
        .number(6, true)
        .number(7, true)
        .end(8)
        .check();
    ZunSoundMng* mng = self(L, "playSnd");
    // Omitted arguments play on the effects channel, looping, at full gain, from the start and
    // without a fade. mng:playSnd(3) becomes playSnd(3, 0, 1, 1.0, 0.0, 0.0), so a one-shot effect
    // has to pass a loop value other than 1.
    int played = mng->playSnd(tolua_toint(L, 2, 0), tolua_toint(L, 3, 0), tolua_toint(L, 4, 1),
                              tolua_tofloat(L, 5, 1.0f), tolua_tofloat(L, 6, 0.0f), tolua_tofloat(L, 7, 0.0f));
    // True does not prove that a new instance started: the manager also answers 1 when it skips
    // the play.
    lua_pushboolean(L, played != 0);
    return 1;
}

// mng:setPitch(pitch, id[, fadeSeconds])
int ZunSoundMng_setPitch(lua_State* L) {
    ToluaArgs(L, "setPitch").self(kType).number(2).number(3).number(4, true).end(5).check();
    // The value comes before the id here and in setVolume, whereas stopSnd and setGroup take the
    // id first.
    self(L, "setPitch")->setPitch(tolua_tofloat(L, 2, 0.0f), tolua_toint(L, 3, 0), tolua_tofloat(L, 4, 0.0f));
    return 0;
}

// mng:stopChannelSnd([channel]): without an argument the channel is 0, which stops the effects and
// leaves the music alone.
int ZunSoundMng_stopChannelSnd(lua_State* L) {
    ToluaArgs(L, "stopChannelSnd").self(kType).number(2, true).end(3).check();
    self(L, "stopChannelSnd")->stopChannelSnd(tolua_toint(L, 2, 0));
    return 0;
}

// mng:stopSnd(id[, fadeSeconds])
int ZunSoundMng_stopSnd(lua_State* L) {
    ToluaArgs(L, "stopSnd").self(kType).number(2).number(3, true).end(4).check();
    self(L, "stopSnd")->stopSnd(tolua_toint(L, 2, 0), tolua_tofloat(L, 3, 0.0f));
    return 0;
}

// mng:isPlay([id]) -> boolean: without an argument it asks about id 0, the first record of the
// table.
int ZunSoundMng_isPlay(lua_State* L) {
    ToluaArgs(L, "isPlay").self(kType).number(2, true).end(3).check();
    lua_pushboolean(L, self(L, "isPlay")->isPlay(tolua_toint(L, 2, 0)));
    return 1;
}

// mng:Isbackgroundplaying() -> boolean: false while the music is switched off with setSoundEnable,
// even if its emitter is still running.
int ZunSoundMng_Isbackgroundplaying(lua_State* L) {
    ToluaArgs(L, "Isbackgroundplaying").self(kType).end(2).check();
    lua_pushboolean(L, self(L, "Isbackgroundplaying")->Isbackgroundplaying());
    return 1;
}

// mng:setChannelVolume(volume, channel)
int ZunSoundMng_setChannelVolume(lua_State* L) {
    ToluaArgs(L, "setChannelVolume").self(kType).number(2).number(3).end(4).check();
    self(L, "setChannelVolume")->setChannelVolume(tolua_tofloat(L, 2, 0.0f), tolua_toint(L, 3, 0));
    return 0;
}

// mng:setVolume(volume, id[, fadeSeconds])
int ZunSoundMng_setVolume(lua_State* L) {
    ToluaArgs(L, "setVolume").self(kType).number(2).number(3).number(4, true).end(5).check();
    self(L, "setVolume")->setVolume(tolua_tofloat(L, 2, 0.0f), tolua_toint(L, 3, 0), tolua_tofloat(L, 4, 0.0f));
    return 0;
}

// mng:getChannelVolume(channel) -> number: the gain of the whole group behind the channel, not
// that of one sound.
int ZunSoundMng_getChannelVolume(lua_State* L) {
    ToluaArgs(L, "getChannelVolume").self(kType).number(2).end(3).check();
    lua_pushnumber(L, self(L, "getChannelVolume")->getChannelVolume(tolua_toint(L, 2, 0)));
    return 1;
}

// mng:setGroup(id, channel)
int ZunSoundMng_setGroup(lua_State* L) {
    ToluaArgs(L, "setGroup").self(kType).number(2).number(3).end(4).check();
    self(L, "setGroup")->setGroup(tolua_toint(L, 2, 0), tolua_toint(L, 3, 0));
    return 0;
}

// mng:setSoundEnable(on): switches the music group only; the effects have setSFXEnable.
int ZunSoundMng_setSoundEnable(lua_State* L) {
    ToluaArgs(L, "setSoundEnable").self(kType).boolean(2).end(3).check();
    self(L, "setSoundEnable")->setSoundEnable(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

// mng:setSFXEnable(on): a real boolean is asked for, because in Lua the number 0 counts as true.
int ZunSoundMng_setSFXEnable(lua_State* L) {
    ToluaArgs(L, "setSFXEnable").self(kType).boolean(2).end(3).check();
    self(L, "setSFXEnable")->setSFXEnable(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

// mng:getCrtPlayingMusicId() -> id, or -1 when no music plays or the music is switched off.
int ZunSoundMng_getCrtPlayingMusicId(lua_State* L) {
    ToluaArgs(L, "getCrtPlayingMusicId").self(kType).end(2).check();
    lua_pushnumber(L, self(L, "getCrtPlayingMusicId")->getCrtPlayingMusicId());
    return 1;
}

int ZunSoundMng_suspendEngine(lua_State* L) { return call(L, "suspendEngine", &ZunSoundMng::suspendEngine); }

int ZunSoundMng_resumeEngine(lua_State* L) { return call(L, "resumeEngine", &ZunSoundMng::resumeEngine); }

// ZunSoundMng:sharedMng(): the manager, made (and the engine started) on the first call.
int ZunSoundMng_sharedMng(lua_State* L) {
    // Called on the class, so index 1 is the class table and not an instance as in the other
    // bindings.
    ToluaArgs(L, "sharedMng").classTable(kType).end(2).check();
    tolua_pushusertype(L, ZunSoundMng::sharedMng(), kType);
    return 1;
}

}  // namespace

int tolua_Zun_open(lua_State* L) {
    tolua_open(L);
    // The type name has to be known to tolua before tolua_cclass builds the class on it. The same
    // kType string is used in the argument checks and in sharedMng, so all of them name one type.
    tolua_usertype(L, kType);
    // A null module name stands for the global table, which makes ZunSoundMng a global of the
    // state.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // The empty base name means no parent class. The null collector leaves the manager alive when
    // Lua collects a userdata pointing to it, as the manager has to outlive the script state.
    tolua_cclass(L, kType, kType, "", nullptr);
    tolua_beginmodule(L, kType);
    tolua_function(L, "setUserData", ZunSoundMng_setUserData);
    tolua_function(L, "loadSnd", ZunSoundMng_loadSnd);
    tolua_function(L, "unLoadSnd", ZunSoundMng_unLoadSnd);
    tolua_function(L, "clearSnds", ZunSoundMng_clearSnds);
    tolua_function(L, "suspendSnd", ZunSoundMng_suspendSnd);
    tolua_function(L, "resumeSnd", ZunSoundMng_resumeSnd);
    tolua_function(L, "update", ZunSoundMng_update);
    tolua_function(L, "playSnd", ZunSoundMng_playSnd);
    tolua_function(L, "setPitch", ZunSoundMng_setPitch);
    tolua_function(L, "stopChannelSnd", ZunSoundMng_stopChannelSnd);
    tolua_function(L, "stopSnd", ZunSoundMng_stopSnd);
    tolua_function(L, "isPlay", ZunSoundMng_isPlay);
    tolua_function(L, "Isbackgroundplaying", ZunSoundMng_Isbackgroundplaying);
    tolua_function(L, "setChannelVolume", ZunSoundMng_setChannelVolume);
    tolua_function(L, "setVolume", ZunSoundMng_setVolume);
    tolua_function(L, "getChannelVolume", ZunSoundMng_getChannelVolume);
    tolua_function(L, "setGroup", ZunSoundMng_setGroup);
    tolua_function(L, "setSoundEnable", ZunSoundMng_setSoundEnable);
    tolua_function(L, "setSFXEnable", ZunSoundMng_setSFXEnable);
    tolua_function(L, "getCrtPlayingMusicId", ZunSoundMng_getCrtPlayingMusicId);
    tolua_function(L, "suspendEngine", ZunSoundMng_suspendEngine);
    tolua_function(L, "resumeEngine", ZunSoundMng_resumeEngine);
    tolua_function(L, "sharedMng", ZunSoundMng_sharedMng);
    // Closes the class table first, then the global one, to match the two tolua_beginmodule calls.
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

extern "C" int luaopen_Zun(lua_State* L) { return tolua_Zun_open(L); }

// The director (scenes, sizes, coordinates, frame time) and the scheduler's script timers.

#include "Classes/tolua_fix.h"
#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scheduler.h"
#include "platform/script/EngineBinding.h"
#include "platform/tolua/ToluaBinding.h"

namespace engine {

namespace {

// Callers run their ToluaArgs check before they ask for self here, so a wrong call is caught
// before the object is used.
Director* director(lua_State* L, const char* function) { return tolua_self<Director>(L, function); }

int Director_getInstance(lua_State* L) {
    // Scripts call this with a colon, so the class table is argument 1. The number given to end()
    // is the first index past the arguments: 2 here, as nothing follows the table.
    ToluaArgs(L, "getInstance").classTable("Director").end(2).check();
    tolua_pushusertype(L, Director::getInstance(), "Director");
    return 1;
}

int Director_getRunningScene(lua_State* L) {
    ToluaArgs(L, "getRunningScene").self("Director").end(2).check();
    // Pushed under the type name "Scene", so a script gets the methods of that type.
    tolua_pushusertype(L, director(L, "getRunningScene")->getRunningScene(), "Scene");
    return 1;
}

// Shared body of the methods that take one scene and return nothing; run says which one. For
// director:pushScene(s), self is at index 1 and s at 2, so end(3) holds and Director::pushScene is
// called with s. The static_cast relies on the type check of index 2 just before it.
int directorWithScene(lua_State* L, const char* function, void (Director::*run)(Scene*)) {
    ToluaArgs(L, function).self("Director").object(2, "Scene").end(3).check();
    (director(L, function)->*run)(static_cast<Scene*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}

int Director_runWithScene(lua_State* L) { return directorWithScene(L, "runWithScene", &Director::runWithScene); }
int Director_replaceScene(lua_State* L) { return directorWithScene(L, "replaceScene", &Director::replaceScene); }
int Director_pushScene(lua_State* L) { return directorWithScene(L, "pushScene", &Director::pushScene); }

// Shared body of the methods with neither argument nor result. Returning 0 tells Lua that no value
// was pushed.
int directorAction(lua_State* L, const char* function, void (Director::*action)()) {
    ToluaArgs(L, function).self("Director").end(2).check();
    (director(L, function)->*action)();
    return 0;
}

int Director_popScene(lua_State* L) { return directorAction(L, "popScene", &Director::popScene); }
int Director_pause(lua_State* L) { return directorAction(L, "pause", &Director::pause); }
int Director_resume(lua_State* L) { return directorAction(L, "resume", &Director::resume); }

// Shared body of the getters that return a Size. The value is a temporary in C++, so the script is
// given a copy that Lua owns; a pointer to it would dangle once the call returned.
int directorSize(lua_State* L, const char* function, Size (Director::*get)() const) {
    ToluaArgs(L, function).self("const Director").end(2).check();
    tolua_pushcopy(L, (director(L, function)->*get)(), "Size");
    return 1;
}

int Director_getWinSize(lua_State* L) { return directorSize(L, "getWinSize", &Director::getWinSize); }
int Director_getVisibleSize(lua_State* L) { return directorSize(L, "getVisibleSize", &Director::getVisibleSize); }

// Written out because directorSize only takes getters of a Size and pushes under that type name,
// while this one returns a Point.
int Director_getVisibleOrigin(lua_State* L) {
    ToluaArgs(L, "getVisibleOrigin").self("const Director").end(2).check();
    tolua_pushcopy(L, director(L, "getVisibleOrigin")->getVisibleOrigin(), "Point");
    return 1;
}

// Shared body of the two coordinate conversions. The script's point is read through a const
// reference and stays as it was; the converted one is a new object.
int directorConvert(lua_State* L, const char* function, Point (Director::*convert)(const Point&) const) {
    ToluaArgs(L, function).self("const Director").object(2, "const Point").end(3).check();
    const Point* point = static_cast<Point*>(tolua_tousertype(L, 2, nullptr));
    tolua_pushcopy(L, (director(L, function)->*convert)(*point), "Point");
    return 1;
}

int Director_convertToGL(lua_State* L) { return directorConvert(L, "convertToGL", &Director::convertToGL); }
int Director_convertToUI(lua_State* L) { return directorConvert(L, "convertToUI", &Director::convertToUI); }

int Director_getDeltaTime(lua_State* L) {
    ToluaArgs(L, "getDeltaTime").self("const Director").end(2).check();
    lua_pushnumber(L, director(L, "getDeltaTime")->getDeltaTime());
    return 1;
}

int Director_getTotalFrames(lua_State* L) {
    ToluaArgs(L, "getTotalFrames").self("const Director").end(2).check();
    lua_pushnumber(L, director(L, "getTotalFrames")->getTotalFrames());
    return 1;
}

int Director_isPaused(lua_State* L) {
    ToluaArgs(L, "isPaused").self("const Director").end(2).check();
    // Pushed as a boolean, since Lua treats the number 0 as true and a test in a script would then
    // always succeed.
    lua_pushboolean(L, director(L, "isPaused")->isPaused());
    return 1;
}

int Director_getScheduler(lua_State* L) {
    ToluaArgs(L, "getScheduler").self("const Director").end(2).check();
    tolua_pushusertype(L, director(L, "getScheduler")->getScheduler(), "Scheduler");
    return 1;
}

// scheduleScriptFunc(f, interval, paused): f gets the frame's delta; returns the entry id
// that unscheduleScriptEntry takes.
int Scheduler_scheduleScriptFunc(lua_State* L) {
    // Self is argument 1, so the function is at 2, the interval at 3 and the paused flag at 4;
    // end(5) allows nothing after them.
    ToluaArgs(L, "scheduleScriptFunc").self("Scheduler").function(2).number(3).boolean(4).end(5).check();
    // Self is fetched before the function is referenced, so an error raised here leaves no
    // reference behind.
    Scheduler* self = tolua_self<Scheduler>(L, "scheduleScriptFunc");
    // The scheduler is given a number, not a Lua value. toluafix_ref_function stores the function
    // in a Lua table and returns its handle, which also keeps the function from being collected
    // while the timer needs it.
    int handler = toluafix_ref_function(L, 2, 0);
    lua_pushnumber(L, self->scheduleScriptFunc(handler, tolua_tofloat(L, 3, 0), tolua_toboolean(L, 4, 0)));
    return 1;
}

int Scheduler_unscheduleScriptEntry(lua_State* L) {
    ToluaArgs(L, "unscheduleScriptEntry").self("Scheduler").number(2).end(3).check();
    // Takes the entry id returned by scheduleScriptFunc, not the handler number made inside it;
    // scripts never see the latter.
    tolua_self<Scheduler>(L, "unscheduleScriptEntry")->unscheduleScriptEntry(tolua_touint(L, 2, 0));
    return 0;
}

}  // namespace

// Registers both classes in the module that is open when it is called. Each tolua_beginmodule
// makes its class the target of the tolua_function calls that follow, until the matching
// tolua_endmodule; a missing one would put later functions into the wrong table.
void bindEngineDirector(lua_State* L) {
    // The last argument is the collector: with nullptr, Lua drops its userdata without deleting
    // the C++ object. "Ref" is the base whose methods scripts can also call on a scheduler.
    tolua_cclass(L, "Scheduler", "Scheduler", "Ref", nullptr);
    tolua_beginmodule(L, "Scheduler");
    tolua_function(L, "scheduleScriptFunc", Scheduler_scheduleScriptFunc);
    tolua_function(L, "unscheduleScriptEntry", Scheduler_unscheduleScriptEntry);
    tolua_endmodule(L);

    tolua_cclass(L, "Director", "Director", "", nullptr);
    tolua_beginmodule(L, "Director");
    // Scripts find a method by the name given here. The same name inside the function above goes
    // to its argument checks, so the two should be changed together.
    tolua_function(L, "getInstance", Director_getInstance);
    tolua_function(L, "getRunningScene", Director_getRunningScene);
    tolua_function(L, "runWithScene", Director_runWithScene);
    tolua_function(L, "replaceScene", Director_replaceScene);
    tolua_function(L, "pushScene", Director_pushScene);
    tolua_function(L, "popScene", Director_popScene);
    tolua_function(L, "pause", Director_pause);
    tolua_function(L, "resume", Director_resume);
    tolua_function(L, "isPaused", Director_isPaused);
    tolua_function(L, "getWinSize", Director_getWinSize);
    tolua_function(L, "getVisibleSize", Director_getVisibleSize);
    tolua_function(L, "getVisibleOrigin", Director_getVisibleOrigin);
    tolua_function(L, "convertToGL", Director_convertToGL);
    tolua_function(L, "convertToUI", Director_convertToUI);
    tolua_function(L, "getDeltaTime", Director_getDeltaTime);
    tolua_function(L, "getTotalFrames", Director_getTotalFrames);
    tolua_function(L, "getScheduler", Director_getScheduler);
    tolua_endmodule(L);
}

}  // namespace engine

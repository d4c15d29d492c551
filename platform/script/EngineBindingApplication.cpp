// The application object for scripts: Application:getInstance() and its restart(); and
// the global fflushLogBuffer(), which appends the log ring to "qmf.log" now.

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/script/EngineBinding.h"
#include "platform/tolua/ToluaBinding.h"

namespace engine {

namespace {

int Application_getInstance(lua_State* L) {
    ToluaArgs(L, "getInstance").classTable("Application").end(2).check();
    tolua_pushusertype(L, Application::getInstance(), "Application");
    return 1;
}

// Takes no arguments; the restart happens at the next frame.
int Application_restart(lua_State* L) {
    ToluaArgs(L, "restart").self("Application").end(2).check();
    tolua_self<Application>(L, "restart")->restart();
    return 0;
}

int global_fflushLogBuffer(lua_State* L) {
    ToluaArgs(L, "fflushLogBuffer").end(1).check();
    flushLogBuffer();
    return 0;
}

}  // namespace

void bindEngineApplication(lua_State* L) {
    tolua_cclass(L, "Application", "Application", "", nullptr);
    tolua_beginmodule(L, "Application");
    tolua_function(L, "getInstance", Application_getInstance);
    tolua_function(L, "restart", Application_restart);
    tolua_endmodule(L);
    tolua_function(L, "fflushLogBuffer", global_fflushLogBuffer);
}

}  // namespace engine

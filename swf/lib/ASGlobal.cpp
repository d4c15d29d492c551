#include "swf/lib/ASGlobal.h"

#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"

namespace swf {

namespace {

TraceHook g_traceHook = nullptr;
void* g_traceUser = nullptr;

}  // namespace

void setTraceHook(TraceHook hook, void* user) {
    g_traceHook = hook;
    g_traceUser = hook ? user : nullptr;
}

void ASGlobal::trace(const FunctionCall& call) {
    static const ASValue s_undefined;
    const ASValue& value = call.nargs > 0 ? call.arg(0) : s_undefined;
    String buffer;
    const String& text = value.toString(buffer);
    if (g_traceHook) {
        g_traceHook(text.c_str(), g_traceUser);
        return;
    }
    logMsg("%s\n", text.c_str());
}

}  // namespace swf

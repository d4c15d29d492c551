#include "swf/lib/ASGlobal.h"

#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASTimer.h"
#include "swf/runtime/StaticString.h"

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

void ASGlobal::setInterval(const FunctionCall& call) {
    call.result->setObject(nullptr);
    ASValue target(nullptr);
    ASValue callee;
    int interval = 1;
    if (call.arg(0).isFunction()) {
        callee = call.arg(0);
    } else {
        interval = 2;
        if (ASObject* object = call.arg(0).toObject()) {
            target.setObject(object);
            String buffer;
            object->getMember(asStringI(call.arg(1).toString(buffer)), &callee);
        }
    }
    if (!callee.isFunction() || interval >= call.nargs) return;
    call.result->setObject(new ASTimer(target, callee, call.arg(interval).toNumber(), call, interval + 1));
}

void ASGlobal::clearInterval(const FunctionCall& call) {
    ASObject* object = call.nargs == 1 ? call.arg(0).toObject() : nullptr;
    if (object && object->is(AS_TIMER)) static_cast<ASTimer*>(object)->clear();
}

}  // namespace swf

/*
 * Implements global script functions: tracing, interval timers, version and controller queries,
 * integer conversion and member flags. Each one reads its arguments from the call and writes any
 * answer to call.result, which stays untouched when there is nothing to report. The trace hook is
 * the one piece of state kept here, and it is shared by all players.
 */
#include "swf/lib/ASGlobal.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASObject.h"
#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Library.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASTimer.h"
#include "swf/lib/NativeArgs.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/StaticString.h"

namespace swf {

namespace {

TraceHook g_traceHook = nullptr;
void* g_traceUser = nullptr;

// Clears before it sets, so a bit present in both masks ends up set: flags 6 with clear 7 and set
// 1 become 1.
void changeFlags(ASValue& member, int set, int clear) {
    member.setFlags(static_cast<uint8_t>((member.getFlags() & ~clear) | set));
}

Root* rootOf(const FunctionCall& call) {
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    return player ? player->getRoot() : nullptr;
}

}  // namespace

void setTraceHook(TraceHook hook, void* user) {
    g_traceHook = hook;
    g_traceUser = hook ? user : nullptr;
}

void ASGlobal::trace(const FunctionCall& call) {
    String buffer;
    const String& text = native::text(call, 0, buffer);
    if (g_traceHook) {
        g_traceHook(text.c_str(), g_traceUser);
        return;
    }
    logMsg("%s\n", text.c_str());
}

void ASGlobal::setInterval(const FunctionCall& call) {
    // Null is stored first, so the early return below already leaves the right answer.
    call.result->setObject(nullptr);
    ASValue target(nullptr);
    ASValue callee;
    // Index of the interval argument: 1 after a plain function, 2 after an object and a method
    // name. Whatever follows it belongs to the callback.
    int interval = 1;
    const ASValue& first = native::arg(call, 0);
    if (first.isFunction()) {
        callee = first;
    } else {
        interval = 2;
        // The method is named by a string; any other value names none.
        const ASValue& name = native::arg(call, 1);
        ASObject* object = first.toObject();
        if (object && name.isString()) {
            target.setObject(object);
            object->getMember(asStringI(name.toString()), &callee);
        }
    }
    // Also rejects a missing interval: setInterval(f) has one argument, so index 1 is out of
    // range.
    if (!callee.isFunction() || interval >= call.nargs) return;
    call.result->setObject(new ASTimer(target, callee, call.arg(interval).toNumber(), call, interval + 1));
}

void ASGlobal::clearInterval(const FunctionCall& call) {
    // The count must be exactly one; a call with extra arguments stops no timer.
    ASObject* object = call.nargs == 1 ? call.arg(0).toObject() : nullptr;
    if (object && object->is(AS_TIMER)) static_cast<ASTimer*>(object)->clear();
}

void ASGlobal::getVersion(const FunctionCall& call) { call.result->setString(getSwfVersion()); }

void ASGlobal::getActiveController(const FunctionCall& call) {
    if (Root* root = rootOf(call)) call.result->setDouble(root->getActiveController());
}

void ASGlobal::toInt(const FunctionCall& call) { call.result->setDouble(native::integer(call, 0)); }

void ASGlobal::ASSetPropFlags(const FunctionCall& call) {
    ASObject* object = native::arg(call, 0).toObject();
    if (!object) {
        logError("error: assetpropflags for NULL object\n");
        return;
    }
    ASObject* names = native::arg(call, 1).toObject();
    int set = native::integer(call, 2) & 7;
    int clear = 0;
    if (call.nargs == 3) {
        Root* root = rootOf(call);
        clear = root && root->getMovieVersion() == 5 ? 7 : 0;
    } else {
        clear = native::integer(call, 3) & 7;
    }
    // Two empty masks would change nothing, so this case hides members instead, and dropping names
    // widens it to all of the object's own members.
    if (set == 0 && clear == 0) {
        set = ASValue::DONT_ENUM;
        names = nullptr;
    }
    // Without names every own member; with names those its string members name.
    const MemberTable* listed = names ? names->getMemberTable() : object->getMemberTable();
    if (!listed) return;
    // One loop serves both cases. With names, the values of that table are the member names and
    // its keys are ignored: a list holding "a" and 5 affects only "a". Names the object does not
    // own are skipped.
    for (MemberTable::const_iterator it = listed->begin(); it != listed->end(); ++it) {
        if (names && !it->second.isString()) continue;
        const StringI& name = names ? asStringI(it->second.toString()) : asStringI(*it->first.pointer);
        if (ASValue* member = object->findOwnMember(name)) changeFlags(*member, set, clear);
    }
}

}  // namespace swf

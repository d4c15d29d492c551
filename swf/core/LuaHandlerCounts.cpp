/*
 * Maps a handler number to its count of holders and unregisters the handler when the last one
 * leaves. An entry exists only while its count is at least 1, so a missing entry means no holders.
 */
#include "swf/core/LuaHandlerCounts.h"

#include "swf/core/Hash.h"
#include "swf/host/ScriptEventBridge.h"

namespace swf {

namespace LuaHandlerCounts {

namespace {

// Lives for the whole process: dispatchers may outlive any one player.
hash<int, int>& counts() {
    static hash<int, int>* s_counts = new hash<int, int>();
    return *s_counts;
}

}  // namespace

int count(int handler) {
    int held = 0;
    counts().get(handler, &held);
    return held;
}

void hold(int handler) {
    if (handler == 0) return;
    hash<int, int>& table = counts();
    const int index = table.find_index(handler);
    if (index < 0) {
        table.add(handler, 1);
        return;
    }
    ++table.entry_at(index).second;
}

void release(int handler) {
    if (handler == 0) return;
    hash<int, int>& table = counts();
    const int index = table.find_index(handler);
    // A handler that was never held is given back at once.
    if (index < 0) {
        unregisterScriptHandlerForSwf(handler);
        return;
    }
    // After two holds the first release leaves 1 and stops here; the second reaches 0, drops the
    // entry and then unregisters.
    if (--table.entry_at(index).second > 0) return;
    table.erase(table.find(handler));
    unregisterScriptHandlerForSwf(handler);
}

void releaseIfUnheld(int handler) {
    if (count(handler) == 0) unregisterScriptHandlerForSwf(handler);
}

}  // namespace LuaHandlerCounts

}  // namespace swf

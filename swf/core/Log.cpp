/*
 * Formats a message behind its indentation into one static buffer and passes that buffer to the
 * sink. The text is overwritten by the next message, so a sink that wants to keep it must copy it.
 */
#include "swf/core/Log.h"

#include <cstdarg>
#include <cstdio>

namespace swf {

namespace {

LogSink g_sink = nullptr;
void* g_sinkUser = nullptr;
int g_indent = 0;
char g_buffer[kLogBufferSize];

void logFormatted(bool error, const char* format, va_list args) {
    if (!g_sink) return;
    int used = 0;
    while (used < g_indent && used < kLogBufferSize - 1) g_buffer[used++] = '\t';
    g_buffer[used] = 0;
    // The tabs use up buffer space: at indent 2 the size passed is 498, leaving room for 497
    // characters and the terminator.
    std::vsnprintf(g_buffer + used, size_t(kLogBufferSize - used), format, args);
    g_sink(error, g_buffer, g_sinkUser);
}

}  // namespace

void setLogSink(LogSink sink, void* user) {
    g_sink = sink;
    g_sinkUser = user;
}

void logMsg(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(false, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(true, format, args);
    va_end(args);
}

void logPush() { ++g_indent; }

void logPop() {
    if (g_indent > 0) --g_indent;
}

}  // namespace swf

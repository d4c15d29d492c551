#pragma once
// The player log: printf-style messages formatted into one 500-byte buffer (at most 499
// characters survive) and handed, finished, to the installed sink with an error flag.
// Without a sink nothing is logged. Messages carry their own line ends. Used only on the
// thread that runs the player.

namespace swf {

constexpr int kLogBufferSize = 500;

// Receives finished text; it must never be used as a format.
typedef void (*LogSink)(bool error, const char* text, void* user);
void setLogSink(LogSink sink, void* user);

void logMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Indentation by one tab per level; the level never goes below 0.
void logPush();
void logPop();

}  // namespace swf

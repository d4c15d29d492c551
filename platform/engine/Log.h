#pragma once
// The engine's log: printf-style messages of at most 16 KB, written to standard error at
// debug priority (where the Android log would take them) and kept in a ring of 128
// messages. The ring is appended to "qmf.log" in the writable directory, each message
// followed by "\r\n", whenever it is full or when fflushLogBuffer() is called.

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

constexpr size_t kMaxLogLength = 16 * 1024;
constexpr size_t kLogRingSize = 128;

void printLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs finished text as it is (never used as a format).
void printLogText(const char* text);

// Observers see every message as it is logged (tests record lines with it). Returns an
// id for removeLogListener.
int addLogListener(std::function<void(const std::string&)> listener);
void removeLogListener(int id);

// Appends the ring to "qmf.log" now and empties it.
void flushLogBuffer();

}  // namespace engine

// The script-facing name of the flush.
void fflushLogBuffer();

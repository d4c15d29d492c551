/*
 * Collects engine log lines through a listener registered from construction to destruction, and
 * searches them by whole line or by prefix.
 */
#pragma once
// Records the engine log while it lives.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

class LogRecorder {
public:
    // The listener captures this, so the recorder must stay at its address while registered.
    LogRecorder() : m_id(engine::addLogListener([this](const std::string& line) { lines.push_back(line); })) {}
    ~LogRecorder() { engine::removeLogListener(m_id); }
    bool contains(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    bool containsPrefix(const std::string& prefix) const {
        // Searching back from position 0 can match only there: "ab" accepts "abc" but not "cab".
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    std::vector<std::string> lines;

private:
    int m_id;
};

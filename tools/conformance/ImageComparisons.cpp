// The picture comparisons of a test.toml. Only as much TOML as those tests write: comments,
// table and array-of-table headers, dotted keys (bare or quoted), integers, strings and
// inline tables.

#include <cstdlib>
#include <sstream>

#include "tools/conformance/Suite.h"

namespace conformance {

namespace {

// Dropping '\r' lets files with CRLF line ends read like others. Text of blanks alone becomes
// empty, which readLine skips.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The line without its comment ('#' outside a string).
std::string withoutComment(const std::string& line) {
    // Holds the quote character that opened the current string, or 0 outside one. Only
    // double-quoted strings have escapes, so \" does not end them, while a backslash in single
    // quotes is plain text.
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == '\\' && quote == '"') ++i;
            else if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#') {
            return line.substr(0, i);
        }
    }
    return line;
}

// The position of the first `wanted` outside strings and braces, or npos.
size_t findOutside(const std::string& text, char wanted, size_t from = 0) {
    // Depth counts from the starting position, so a search must not start inside a string or
    // braces. In "{a = 1, b = 2}, c" a search for ',' finds the one after the brace.
    char quote = 0;
    int depth = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == '\\' && quote == '"') ++i;
            else if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == wanted && depth == 0) {
            return i;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::string::npos;
}

// A quoted string's text (basic strings with their escapes of quotes and backslashes,
// literal strings as they are); other text trimmed.
std::string unquoted(const std::string& raw) {
    const std::string text = trimmed(raw);
    if (text.size() < 2 || (text[0] != '"' && text[0] != '\'') || text.back() != text[0]) return text;
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        // Drops the backslash and keeps the character after it. The bound keeps the closing quote
        // from being taken as escaped text.
        if (text[0] == '"' && text[i] == '\\' && i + 2 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// "a.\"b.c\".d" as {"a", "b.c", "d"}.
std::vector<std::string> keyParts(const std::string& key) {
    // The split comes before unquoting, because the quotes are what protect the dots inside a
    // part. The result has at least one part, which is empty for an empty key.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = findOutside(key, '.', start);
        parts.push_back(unquoted(key.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// Underscores are dropped, so 1_000 reads as 1000. Anything left after the decimal digits fails,
// as in "12px" or a quoted number. The range keeps the value within int and also rejects what
// strtol returns on overflow. On failure *out keeps its old value, which callers rely on to retain
// defaults.
bool readInteger(const std::string& raw, int* out) {
    std::string text;
    for (char c : trimmed(raw)) {
        if (c != '_') text += c;
    }
    if (text.empty()) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (!end || *end || value < -1000000000L || value > 1000000000L) return false;
    *out = static_cast<int>(value);
    return true;
}

// A comparison being gathered. Tolerance and outlier keys set directly on it go to own, apart from
// the checks that have tables of their own; the flags record whether either was read.
struct Entry {
    ImageComparison comparison;
    bool hasTolerance = false;
    bool hasMaxOutliers = false;
    ImageCheck own;
};

class Reader {
public:
    std::vector<ImageComparison> read(const std::string& toml) {
        std::istringstream in(toml);
        std::string line;
        while (std::getline(in, line)) readLine(trimmed(withoutComment(line)));
        std::vector<ImageComparison> out;
        for (Entry& entry : m_entries) {
            ImageComparison& comparison = entry.comparison;
            // Each comparison leaves with at least one check. Without check tables it gets its
            // own, with defaults for unset keys. With two check tables and a direct tolerance it
            // gets three, its own last.
            if (comparison.checks.empty() || entry.hasTolerance || entry.hasMaxOutliers)
                comparison.checks.push_back(entry.own);
            out.push_back(comparison);
        }
        return out;
    }

private:
    // Finds the entry by name or appends it, so results keep the order of first mention. Appending
    // may move the vector's storage, so a returned reference holds only until the next new entry.
    Entry& entry(const std::string& name) {
        for (Entry& e : m_entries) {
            if (e.comparison.name == name) return e;
        }
        m_entries.push_back(Entry());
        m_entries.back().comparison.name = name;
        return m_entries.back();
    }

    void readLine(const std::string& text) {
        if (text.empty()) return;
        // Must be tested before the single bracket, which would match these headers too.
        if (text.compare(0, 2, "[[") == 0) {
            const size_t end = text.rfind("]]");
            if (end == std::string::npos || end < 2) return;
            m_table = keyParts(text.substr(2, end - 2));
            m_check = -1;
            if (m_table.size() == 3 && m_table[0] == "image_comparisons" && m_table[2] == "checks") {
                Entry& e = entry(m_table[1]);
                e.comparison.checks.push_back(ImageCheck());
                // Kept as an index because a pointer would not survive growth of m_entries.
                m_check = static_cast<int>(&e - m_entries.data());
            }
            return;
        }
        if (text[0] == '[') {
            const size_t end = text.rfind(']');
            if (end == std::string::npos || end < 1) return;
            m_table = keyParts(text.substr(1, end - 1));
            m_check = -1;
            // The header alone creates the entry, so a comparison without keys is still returned.
            if (m_table.size() == 2 && m_table[0] == "image_comparisons") entry(m_table[1]);
            return;
        }
        const size_t equals = findOutside(text, '=');
        if (equals == std::string::npos) return;
        const std::vector<std::string> key = keyParts(text.substr(0, equals));
        const std::string value = trimmed(text.substr(equals + 1));
        // Until the next header, keys belong to the newest check of this entry, and keys other
        // than the two below are ignored.
        if (m_check >= 0) {
            ImageCheck& check = m_entries[size_t(m_check)].comparison.checks.back();
            if (key.size() == 1 && key[0] == "tolerance") readInteger(value, &check.tolerance);
            if (key.size() == 1 && key[0] == "max_outliers") readInteger(value, &check.maxOutliers);
            return;
        }
        // Joining table and key makes the spellings equal: "tolerance = 2" under
        // [image_comparisons.a] and a top-level "image_comparisons.a.tolerance = 2" give the same
        // path.
        std::vector<std::string> path = m_table;
        path.insert(path.end(), key.begin(), key.end());
        assign(path, value);
    }

    void assign(const std::vector<std::string>& path, const std::string& value) {
        if (path.size() < 2 || path[0] != "image_comparisons") return;
        if (!value.empty() && value[0] == '{') {
            // An inline table: each of its pairs under the path.
            const std::string inner = value.substr(1, value.rfind('}') == std::string::npos ? std::string::npos
                                                                                            : value.rfind('}') - 1);
            size_t start = 0;
            // Commas inside nested braces or strings do not split, so a nested table reaches the
            // recursive call whole. For path image_comparisons.a, "{tolerance = 3, trigger = 5}"
            // becomes two assignments with three-part paths. A piece without '=' is skipped.
            for (;;) {
                const size_t comma = findOutside(inner, ',', start);
                const std::string pair = inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                const size_t equals = findOutside(pair, '=');
                if (equals != std::string::npos) {
                    std::vector<std::string> inside = path;
                    for (const std::string& part : keyParts(pair.substr(0, equals))) inside.push_back(part);
                    assign(inside, trimmed(pair.substr(equals + 1)));
                }
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            return;
        }
        Entry& e = entry(path[1]);
        if (path.size() != 3) return;
        const std::string& field = path[2];
        if (field == "trigger") {
            int frame = 0;
            // A number selects a frame and the quoted word selects the command; other values leave
            // the trigger unchanged.
            if (readInteger(value, &frame)) {
                e.comparison.trigger = ImageComparison::AFTER_FRAME;
                e.comparison.frame = frame;
            } else if (unquoted(value) == "fs_command") {
                e.comparison.trigger = ImageComparison::FS_COMMAND;
            }
        } else if (field == "tolerance") {
            // The read comes first in the expression so that it runs even when the flag is already
            // set; a later bad value does not clear the flag.
            e.hasTolerance = readInteger(value, &e.own.tolerance) || e.hasTolerance;
        } else if (field == "max_outliers") {
            e.hasMaxOutliers = readInteger(value, &e.own.maxOutliers) || e.hasMaxOutliers;
        }
    }

    std::vector<Entry> m_entries;
    std::vector<std::string> m_table;
    // The entry whose last check the keys of an [[...checks]] table fill, or -1.
    int m_check = -1;
};

}  // namespace

// LAST_FRAME accepts any count, AFTER_FRAME only its own, and FS_COMMAND none.
bool ImageComparison::isTakenAfter(int frames) const {
    if (trigger == LAST_FRAME) return true;
    return trigger == AFTER_FRAME && frame == frames;
}

std::vector<ImageComparison> readImageComparisons(const std::string& toml) { return Reader().read(toml); }

// The name "output" stands for the case itself; an image "b" of case "a" becomes "a:b".
std::string pictureName(const Case& testCase, const ImageComparison& image) {
    return image.name == "output" ? testCase.name : testCase.name + ":" + image.name;
}

}  // namespace conformance

/*
 * Rewrites text for logging without changing its structure. redactHeaderText cuts its input into
 * lines and tries each as a request line, then as a header; both paths pass URLs to redactUrl,
 * which hides the user part and leaves the query to redactQuery. redactFreeText finds URLs by
 * their "://" and sends each through redactUrl. The only state carried along is the flag saying
 * that the last header was secret.
 */
#include "net/LogRedaction.h"

#include <Poco/String.h>

#include <cctype>

namespace {

const char kRedacted[] = "<redacted>";

// Any header whose name speaks of credentials: Authorization, WWW-Authenticate,
// X-Auth-Token, X-Api-Key, Cookie, Set-Cookie, a client secret...
bool isSecretHeader(const std::string& name) {
    // A match anywhere in the name is enough, so "Author" is hidden too.
    std::string lower = Poco::toLower(name);
    for (const char* word : {"auth", "token", "key", "secret", "cookie"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// These values keep their host and path readable; only the user part and the query are hidden.
bool isUrlHeader(const std::string& name) {
    return Poco::icompare(name, "location") == 0 ||
           Poco::icompare(name, "content-location") == 0 || Poco::icompare(name, "referer") == 0;
}

// The query of a path or URL without its scheme part ("/a?b#c" -> "/a?<redacted>#c").
std::string redactQuery(const std::string& target) {
    size_t q = target.find('?');
    if (q == std::string::npos) return target;
    // Searched from the "?" on, so a "#" before it does not count: "/a#b?c" becomes
    // "/a#b?<redacted>".
    size_t fragment = target.find('#', q);
    std::string out = target.substr(0, q + 1) + kRedacted;
    if (fragment != std::string::npos) out += target.substr(fragment);
    return out;
}

// HTTP header values may be folded onto lines that begin with a space or tab.
bool isContinuation(const std::string& line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

// "Name: value" -> the same line with a secret value redacted. *secret tells whether the
// line is (part of) a secret header, for the folded lines that may follow it.
std::string redactHeaderLine(const std::string& line, bool* secret) {
    if (isContinuation(line)) {
        if (!*secret) return line;
        // The flag stays set for further folded lines. A line of blanks only is kept whole, with
        // the marker appended.
        return line.substr(0, line.find_first_not_of(" \t")) + kRedacted;
    }
    *secret = false;
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return line;
    std::string name = Poco::trim(line.substr(0, colon));
    if (name.find(' ') != std::string::npos) return line;
    *secret = isSecretHeader(name);
    if (*secret) return line.substr(0, colon + 1) + " " + kRedacted;
    if (isUrlHeader(name)) {
        std::string value = Poco::trim(line.substr(colon + 1));
        // The value is trimmed and set after one space, whatever spacing it had.
        return line.substr(0, colon + 1) + " " + redactUrl(value);
    }
    return line;
}

// "GET /path?query HTTP/1.1" -> the same with the query redacted.
bool redactRequestLine(const std::string& line, std::string& out) {
    // The target is all that lies between the first and the last space, inner spaces included. In
    // "GET /a?b HTTP/1.1" these are at 3 and 8, which gives the 4 characters "/a?b". On false, out
    // is untouched.
    size_t firstSpace = line.find(' ');
    size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string::npos || lastSpace == firstSpace) return false;
    if (line.compare(lastSpace + 1, 5, "HTTP/") != 0) return false;
    std::string target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    out = line.substr(0, firstSpace + 1) + redactUrl(target) + line.substr(lastSpace);
    return true;
}

bool isUrlDelimiter(char c) {
    // isspace is undefined for negative values, which a plain char above 127 may have.
    return std::isspace(static_cast<unsigned char>(c)) || c == '\'' || c == '"' || c == '<' ||
           c == '>' || c == '(' || c == ')';
}

}  // namespace

std::string redactUrl(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return redactQuery(url);
    size_t authorityStart = scheme + 3;
    // The authority is cut off first, so an "@" in the path or query is not taken for the end of a
    // user part.
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // The whole user part: a token alone before the "@" is as secret as a password.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = kRedacted + authority.substr(at);
    return url.substr(0, authorityStart) + authority + redactQuery(url.substr(authorityEnd));
}

std::string redactHeaderText(const std::string& text, bool* secretContinues) {
    bool secret = secretContinues ? *secretContinues : false;
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        size_t lineEnd = end == std::string::npos ? text.size() : end;
        // The "\r" is left out of the line but copied back with the "\n" below, so "A: b\r\n" is
        // examined as "A: b" and keeps its ending.
        if (lineEnd > pos && text[lineEnd - 1] == '\r') --lineEnd;
        std::string line = text.substr(pos, lineEnd - pos);
        std::string redacted;
        // A request line starts a new header block, so a secret header before it no longer
        // matters.
        if (redactRequestLine(line, redacted)) secret = false;
        else if (line.empty()) secret = false;  // the end of a header block
        else redacted = redactHeaderLine(line, &secret);
        out += redacted;
        out += text.substr(lineEnd, next - lineEnd);
        pos = next;
    }
    if (secretContinues) *secretContinues = secret;
    return out;
}

std::string redactFreeText(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t scheme = text.find("://", pos);
        if (scheme == std::string::npos) break;
        // Walks back to the start of the scheme, but not past pos, so text already written is not
        // repeated.
        size_t start = scheme;
        while (start > pos && !isUrlDelimiter(text[start - 1])) --start;
        // Starting behind "://" makes pos advance on every pass, which ends the loop.
        size_t end = scheme + 3;
        while (end < text.size() && !isUrlDelimiter(text[end])) ++end;
        out += text.substr(pos, start - pos);
        out += redactUrl(text.substr(start, end - start));
        pos = end;
    }
    out += text.substr(pos);
    return out;
}

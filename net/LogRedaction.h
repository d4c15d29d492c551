#pragma once
// Keeps secrets out of the log (and so out of "qmf.log"): the query of a URL, the whole
// user part of a URL, and the value of every header whose name contains "auth", "token",
// "key", "secret" or "cookie" (in any case), folded continuation lines included, are
// replaced by "<redacted>".

#include <string>

// A URL as the scripts give it: "http://<redacted>@host/path?<redacted>#frag".
std::string redactUrl(const std::string& url);
// HTTP header text, one or more lines (request line included), line endings kept. Text
// that arrives a line at a time passes secretContinues from one call to the next, so that
// a folded line continuing a secret header is redacted too.
std::string redactHeaderText(const std::string& text, bool* secretContinues = nullptr);
// Free text such as the transfer library's trace: every URL in it is redacted.
std::string redactFreeText(const std::string& text);

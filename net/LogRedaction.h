#pragma once
// Keeps secrets out of the log (and so out of "qmf.log"): the query of a URL, the password
// of a URL's user part, and the values of the Authorization, Proxy-Authorization, Cookie
// and Set-Cookie headers are replaced by "<redacted>".

#include <string>

// A URL as the scripts give it: "http://user:<redacted>@host/path?<redacted>#frag".
std::string redactUrl(const std::string& url);
// HTTP header text, one or more lines (request line included), line endings kept.
std::string redactHeaderText(const std::string& text);
// Free text such as the transfer library's trace: every URL in it is redacted.
std::string redactFreeText(const std::string& text);

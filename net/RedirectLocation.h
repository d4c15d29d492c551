#pragma once
// Where a request goes after a redirect. A "Location" with a path or a query is a
// reference resolved against the request's URI; one made only of scheme and host keeps the
// URI's path and query and moves the request to that host. An empty location changes
// nothing. Throws Poco::SyntaxException for a location that is no URI.

#include <Poco/URI.h>

#include <string>

Poco::URI applyRedirectLocation(const Poco::URI& uri, const std::string& location);

// The path and query of a request line ("/" for an empty path).
std::string requestTarget(const Poco::URI& uri);

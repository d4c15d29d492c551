/*
 * Computes the URI to request after a redirect, working on a copy, and the target for its request
 * line.
 */
#include "net/RedirectLocation.h"

Poco::URI applyRedirectLocation(const Poco::URI& uri, const std::string& location) {
    if (location.empty()) return uri;
    Poco::URI target(location);
    Poco::URI result(uri);
    if (!target.getPath().empty() || !target.getQuery().empty())
        result.resolve(location);
    else
        result.resolve(location + uri.getPathAndQuery());
    return result;
}

std::string requestTarget(const Poco::URI& uri) {
    std::string target = uri.getPathAndQuery();
    // A URI with only a query needs the slash too: "?a=1" becomes "/?a=1".
    if (target.empty() || target[0] != '/') target = "/" + target;
    return target;
}

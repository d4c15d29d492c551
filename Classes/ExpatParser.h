#pragma once
// Parses XML with expat and reports elements and text to an XMLHandler. Each parse makes
// and frees its own expat parser, so the object holds no state.

#include <cstddef>
#include <string>

#include "Classes/XMLHandler.h"

class ExpatParser {
public:
    // A complete document in memory; false on any failure (events up to an error have
    // been delivered).
    bool parseXMLData(XMLHandler& handler, const char* data, size_t length);
    // A file read through the shared file utility (descrambled there); false when it
    // cannot be read or does not parse.
    bool parseXMLFile(XMLHandler& handler, const std::string& fileName);
    // A fragment (several top-level elements and text) parsed as the content of a root
    // element that is not reported. Malformed content logs and throws Poco::Exception
    // whose message ends with the fragment; a fragment that leaves an element open
    // returns false.
    bool parseXMLString(XMLHandler& handler, const std::string& fragment);
};

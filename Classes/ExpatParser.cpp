/*
 * Feeds XML to expat and forwards its callbacks to an XMLHandler carried as the parser's user
 * data. parseXMLFile loads the bytes and reuses parseXMLData, which passes them as one final
 * chunk. parseXMLString gives one parser three chunks, so that the fragment sits inside a root
 * element, and has the handlers installed for the middle chunk alone.
 */
#include "Classes/ExpatParser.h"

#include <Poco/Exception.h>
#include <expat.h>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"

namespace {

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** pairs) {
    XMLAttributes attributes;
    // Expat passes names and values alternately and ends the array with a null, hence the step of
    // two.
    for (size_t i = 0; pairs && pairs[i] && pairs[i + 1]; i += 2) attributes.add(pairs[i], pairs[i + 1]);
    static_cast<XMLHandler*>(user)->elementStart(name, attributes);
}

void XMLCALL onEnd(void* user, const XML_Char* name) { static_cast<XMLHandler*>(user)->elementEnd(name); }

// The text is not null-terminated, so len is needed. Expat may split one run of text over several
// calls; a handler that wants it whole must join the pieces.
void XMLCALL onText(void* user, const XML_Char* s, int len) {
    static_cast<XMLHandler*>(user)->text(std::string(s, static_cast<size_t>(len)));
}

void installHandlers(XML_Parser parser, XMLHandler* handler) {
    XML_SetUserData(parser, handler);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
}

void removeHandlers(XML_Parser parser) {
    XML_SetElementHandler(parser, nullptr, nullptr);
    XML_SetCharacterDataHandler(parser, nullptr);
}

}  // namespace

bool ExpatParser::parseXMLData(XMLHandler& handler, const char* data, size_t length) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    installHandlers(parser, &handler);
    // The final 1 marks the end of the document, which makes an element left open an error.
    bool ok = XML_Parse(parser, data, static_cast<int>(length), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

bool ExpatParser::parseXMLFile(XMLHandler& handler, const std::string& fileName) {
    unsigned long size = 0;
    unsigned char* data = engine::FileUtils::getInstance()->getFileData(fileName.c_str(), "rb", &size);
    if (!data) return false;
    bool ok = parseXMLData(handler, reinterpret_cast<const char*>(data), size);
    // The buffer belongs to the caller and is released as an array, whether or not it parsed.
    delete[] data;
    return ok;
}

bool ExpatParser::parseXMLString(XMLHandler& handler, const std::string& fragment) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    // Fed before the handlers are installed, so the root's start is not reported. The 0 says that
    // more input follows.
    if (XML_Parse(parser, "<root>", 6, 0) != XML_STATUS_OK) {
        XML_ParserFree(parser);
        return false;
    }
    installHandlers(parser, &handler);
    if (XML_Parse(parser, fragment.data(), static_cast<int>(fragment.size()), 0) != XML_STATUS_OK) {
        // Built before the parser is freed, since the error code and positions are read from it.
        std::string message = std::string("ExpatParser::parseXMLString - XML Parsing error '") +
                              XML_ErrorString(XML_GetErrorCode(parser)) + "' at line " +
                              std::to_string(XML_GetCurrentLineNumber(parser)) + " at column " +
                              std::to_string(XML_GetCurrentColumnNumber(parser)) + " at byte index " +
                              std::to_string(XML_GetCurrentByteIndex(parser)) + fragment;
        engine::printLogText(message.c_str());
        XML_ParserFree(parser);
        throw Poco::Exception(message, 0);
    }
    // Without this the closing root tag would reach elementEnd with no matching elementStart.
    removeHandlers(parser);
    bool ok = XML_Parse(parser, "</root>", 7, 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

/*
 * Turns CSS text into the named styles of a script's sheet object, the text coming either straight
 * from the script or from a file. Both natives end in CSSReader::parse: parseCSS passes its
 * argument on, while load resolves the path and reads the whole file into memory first. Each finds
 * its object through sheetOf, so a call on something that is not a sheet parses nothing.
 */
#include "swf/lib/ASStyleSheet.h"

#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/CSSReader.h"
#include "swf/lib/NativeArgs.h"
#include "swf/lib/SharedMethods.h"
#include "swf/runtime/File.h"
#include "swf/vm/FullUrl.h"

namespace swf {

namespace {

ASStyleSheet* sheetOf(const FunctionCall& call) {
    return call.thisPtr && call.thisPtr->is(AS_STYLESHEET) ? static_cast<ASStyleSheet*>(call.thisPtr) : nullptr;
}

// The whole file as text, or false: it cannot be opened, or it is too large (logged).
bool readText(const char* path, std::vector<char>* text) {
    File file(path, "rb");
    if (file.getError()) return false;
    file.seekToEnd();
    const int size = file.tell();
    file.seek(0);
    // A negative size is refused together with one that is too large, because the casts below need
    // a size of 0 or more.
    if (size < 0 || size > ASStyleSheet::kMaxFileSize) {
        logError("error: style sheet '%s' is larger than %d bytes\n", path, ASStyleSheet::kMaxFileSize);
        return false;
    }
    // One byte more than the file, for the terminating 0: 10 bytes get 11, an empty file gets 1.
    // The 0 then goes after the bytes really read, so a short or failed read leaves a shorter or
    // empty text.
    text->assign(size_t(size) + 1, 0);
    const int read = size > 0 ? file.read(text->data(), size) : 0;
    (*text)[size_t(read > 0 ? read : 0)] = 0;
    return true;
}

// The path as a movie reference with no working directory: nothing outside the resource
// package (refused and logged there).
bool loadInto(ASStyleSheet& sheet, const String& requested) {
    const String path = getFullURL(String(), requested.c_str());
    if (path.length() == 0) return false;
    std::vector<char> text;
    if (!readText(path.c_str(), &text)) return false;
    // Holds a reference to the sheet for the length of the parse.
    smart_ptr<ASObject> hold(&sheet);
    CSSReader::parse(sheet, text.data());
    return true;
}

}  // namespace

ASStyleSheet::ASStyleSheet(Player* player) : ASObject(player) { setCtor(sharedMethod(&ctor)); }

ASStyleSheet::~ASStyleSheet() = default;

bool ASStyleSheet::is(int typeId) const { return typeId == AS_STYLESHEET || ASObject::is(typeId); }

const char* ASStyleSheet::toString() { return "[object StyleSheet]"; }

// The pointer leads into the table itself, so do not keep it across a later parse, which may
// change the table.
const ASStyleSheet::Style* ASStyleSheet::findStyle(const StringI& name) const {
    const int index = m_styles.find_index(name);
    return index >= 0 ? &m_styles.entry_at(index).second : nullptr;
}

void ASStyleSheet::ctor(const FunctionCall& call) {
    constructAsResult(call, new ASStyleSheet(call.env ? call.env->getPlayer() : nullptr), &init);
}

ASObject* ASStyleSheet::newOp(Player* player) { return new ASStyleSheet(player); }

void ASStyleSheet::init(const FunctionCall& call) {
    static const SharedMethod kMethods[] = {{"load", &load}, {"parseCSS", &parseCSS}};
    // The 2 is the number of rows in kMethods and must grow with it.
    addSharedMethods(sheetOf(call), kMethods, 2);
}

void ASStyleSheet::parseCSS(const FunctionCall& call) {
    ASStyleSheet* sheet = sheetOf(call);
    // A temporary string lives to the end of the full expression, so the pointer from c_str()
    // stays valid for the whole parse.
    if (sheet && call.nargs == 1) CSSReader::parse(*sheet, native::heldText(call, 0).c_str());
    call.result->setBool(true);
}

void ASStyleSheet::load(const FunctionCall& call) {
    ASStyleSheet* sheet = sheetOf(call);
    call.result->setBool(sheet && call.nargs == 1 && loadInto(*sheet, native::heldText(call, 0)));
}

}  // namespace swf

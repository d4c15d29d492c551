// Fuzzes the text readers and the edit-text layout over outside input. The first byte's
// low two bits pick DefineText, DefineText2 or DefineEditText (the rest is the tag's body
// after the character id; an edit text gets a font of the id it names, lays out its
// initial text as plain text and then as HTML) or a field's text (then byte 1 is the
// field's width in pixels, byte 2 its password, multiline, HTML and alignment bits, the
// rest the text). Everything laid out is drawn through the recording render back end.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "swf/core/Character.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Library.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Stream.h"
#include "swf/core/TypeIds.h"
#include "swf/render/EditTextCharacterDef.h"
#include "swf/render/Font.h"
#include "swf/render/TextCharacterDef.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/File.h"
#include "swf/runtime/Player.h"
#include "tests/support/swf/RecordingRenderHandler.h"

using namespace swf;

namespace {

class FuzzHost : public HostInterface {
public:
    void removeTexture(const char*) override {}
    void removeTexture(TextureHandle) override {}
};

void drawAndForget(Character* instance) {
    if (!instance) return;
    instance->display();
    if (testsupport::RecordingRenderHandler* handler = testsupport::RecordingRenderHandler::current()) {
        handler->calls.clear();
        handler->lineStrips.clear();
        handler->meshStrips.clear();
        handler->bitmapDraws.clear();
        handler->lineStripMatrices.clear();
    }
}

void readDefinition(Player* player, int tagType, const std::vector<uint8_t>& body) {
    smart_ptr<MovieDefImpl> movie = new MovieDefImpl(player, 0, 0, String("fuzz.swf"));
    std::vector<uint8_t> bytes = body;
    if (bytes.empty()) bytes.push_back(0);
    File file(fmemopen(bytes.data(), bytes.size(), "rb"));
    Stream in(&file, false);
    if (tagType == 37) {
        smart_ptr<EditTextCharacterDef> def = new EditTextCharacterDef(player, movie.get_ptr());
        def->read(&in, tagType);
        if (def->getFontId() >= 0) movie->addFont(def->getFontId(), new Font(player));
        smart_ptr<Character> instance = def->createCharacterInstance(nullptr, 1);
        if (!instance || !instance->is(AS_EDIT_TEXT)) return;
        EditTextCharacter* field = static_cast<EditTextCharacter*>(instance.get_ptr());
        drawAndForget(field);
        field->setTextValue(def->getInitialText(), true);
        drawAndForget(field);
    } else {
        smart_ptr<TextCharacterDef> def = new TextCharacterDef(player, movie.get_ptr());
        def->read(&in, tagType);
        smart_ptr<Character> instance = def->createCharacterInstance(nullptr, 1);
        drawAndForget(instance.get_ptr());
    }
}

void layOutText(Player* player, const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int width = data[0];
    const int flags = data[1];
    smart_ptr<EditTextCharacterDef> def = new EditTextCharacterDef(player, width, 100);
    smart_ptr<Character> instance = def->createCharacterInstance(nullptr, 0);
    if (!instance || !instance->is(AS_EDIT_TEXT)) return;
    EditTextCharacter* field = static_cast<EditTextCharacter*>(instance.get_ptr());
    field->setStandardMember(M_PASSWORD, ASValue((flags & 1) != 0));
    field->setStandardMember(M_MULTILINE, ASValue((flags & 2) != 0));
    field->setStandardMember(M_TYPE, ASValue("input"));
    field->onGotFocus();
    ASObject* format = new ASObject(player);
    const ASValue hold(format);
    static const char* const kAlignments[] = {"left", "right", "center", "justify"};
    format->setMember(StringI("align"), ASValue(kAlignments[(flags >> 3) & 3]));
    format->setMember(StringI("letterSpacing"), ASValue(static_cast<double>(flags >> 5)));
    field->resetFormat(format);
    const std::vector<char> text(data + 2, data + size);
    field->setTextValue(String(text.data(), static_cast<int>(text.size())), (flags & 4) != 0);
    drawAndForget(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    static const bool started = [] {
        testsupport::RecordingRenderHandler::install();
        InitializationParameters params;
        params.m_hostInterface = &host;
        initialize(params);
        return true;
    }();
    (void)started;
    if (size < 1) return 0;
    static const int kTagTypes[3] = {11, 33, 37};
    {
        smart_ptr<Player> player = new Player();
        const int choice = data[0] & 3;
        if (choice < 3)
            readDefinition(player.get_ptr(), kTagTypes[choice], std::vector<uint8_t>(data + 1, data + size));
        else
            layOutText(player.get_ptr(), data + 1, size - 1);
        player->clearHeap();
    }
    return 0;
}

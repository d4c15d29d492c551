/*
 * Turns a DefineEditText record, or a width and height from script, into a field definition, and
 * makes field instances from it. read() takes the flags first, and they decide which of the later
 * values exist in the stream. The font is kept there as an id; createCharacterInstance() looks it
 * up in the movie and keeps it, so a lookup that failed is tried again, and logged again, for the
 * next instance.
 */
#include "swf/render/EditTextCharacterDef.h"

#include <cstring>

#include "swf/core/Log.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Stream.h"
#include "swf/core/TypeIds.h"
#include "swf/render/Font.h"
#include "swf/runtime/Player.h"

namespace swf {

EditTextCharacterDef::EditTextCharacterDef(Player* player, MovieDefinitionSub* movie)
    : CharacterDef(player), m_movie(movie) {}

EditTextCharacterDef::EditTextCharacterDef(Player* player, int width, int height)
    : CharacterDef(player),
      m_bounds(0, static_cast<float>(width), 0, static_cast<float>(height)),
      m_readOnly(true),
      m_font(new Font(player)) {}

EditTextCharacterDef::~EditTextCharacterDef() = default;

bool EditTextCharacterDef::is(int typeId) const { return typeId == AS_EDIT_TEXT || CharacterDef::is(typeId); }

void EditTextCharacterDef::read(Stream* in, int) {
    m_bounds.read(in);
    // The rectangle may end inside a byte; the flags start at the next whole one.
    in->align();
    // The sixteen flags fill two bytes, so the ignored ones must be read too or the values after
    // them would shift.
    const bool hasText = in->readBool();
    m_wordWrap = in->readBool();
    m_multiline = in->readBool();
    m_password = in->readBool();
    m_readOnly = in->readBool();
    const bool hasTextColor = in->readBool();
    const bool hasMaxLength = in->readBool();
    const bool hasFont = in->readBool();
    in->readBool();  // has font class, ignored
    m_autoSize = in->readBool();
    const bool hasLayout = in->readBool();
    m_noSelect = in->readBool();
    m_border = in->readBool();
    in->readBool();  // was static
    m_html = in->readBool();
    m_useOutlines = in->readBool();

    if (hasFont) {
        m_fontId = in->readU16();
        // Twips to pixels: 240 gives 12.
        m_fontHeight = static_cast<float>(in->readU16()) / 20.0f;
    }
    if (hasTextColor) m_textColor.read_rgba(in);
    if (hasMaxLength) m_maxLength = in->readU16();
    if (hasLayout) {
        m_alignment = in->readU8();
        m_leftMargin = static_cast<float>(in->readU16()) / 20.0f;
        m_rightMargin = static_cast<float>(in->readU16()) / 20.0f;
        // Indent and leading are signed and may be negative, unlike the margins.
        m_indent = static_cast<float>(in->readS16()) / 20.0f;
        m_leading = static_cast<float>(in->readS16()) / 20.0f;
    }
    in->readString(&m_variableName);
    if (hasText) {
        String text;
        in->readString(&text);
        m_initialText = removeHTML(text);
    }
}

void EditTextCharacterDef::csmTextSetting(Stream* in, int) { m_csm.read(in); }

void EditTextCharacterDef::getBound(Rect* bound) {
    if (bound) *bound = m_bounds;
}

Character* EditTextCharacterDef::createCharacterInstance(Character* parent, int id) {
    MovieDefinitionSub* movie = getMovie();
    if (!m_font && movie) {
        m_font = movie->getFont(m_fontId);
        if (!m_font) logError("error: text style with undefined font; font_id = %d\n", m_fontId);
    }
    Player* player = getPlayer();
    return player ? player->createEditTextCharacter(this, parent, id) : nullptr;
}

String EditTextCharacterDef::removeHTML(const String& text) {
    const char* start = text.c_str();
    const char* close = std::strstr(start, "</");
    if (!close) return text;
    // Walks back from the first "</" to the nearest '>': "<b>Hi</b>" gives "Hi", and "Say
    // <b>Hi</b>" also gives "Hi", without the text before the tag.
    for (const char* p = close; p > start;) {
        if (*--p == '>') return String(p + 1, static_cast<int>(close - p - 1));
    }
    return text;
}

}  // namespace swf

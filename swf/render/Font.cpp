#include "swf/render/Font.h"

#include "swf/core/TypeIds.h"

namespace swf {

Font::Font(Player* player) : CharacterDef(player) {}

Font::~Font() = default;

bool Font::is(int typeId) const { return typeId == AS_FONT || CharacterDef::is(typeId); }

void Font::readFontInfo(Stream*, int) {}

void Font::readFontAlignzones(Stream*, int) {}

}  // namespace swf

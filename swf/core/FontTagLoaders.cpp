// The shape, font and text tags, each read into its definition. The tags that change a
// font or a text definition look it up and report a missing one.

#include "swf/core/CharacterDef.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaders.h"
#include "swf/render/EditTextCharacterDef.h"
#include "swf/render/Font.h"
#include "swf/render/Morph2CharacterDef.h"
#include "swf/render/ShapeCharacterDef.h"
#include "swf/render/TextCharacterDef.h"

namespace swf {

namespace {

// The font a tag names with its first field; a missing one is logged with the loader's name.
Font* fontOfTag(Stream* in, MovieDefinitionSub* movie, const char* loader) {
    const int id = in->readU16();
    Font* font = movie->getFont(id);
    if (!font) logError("%s: can't find font w/ id %d\n", loader, id);
    return font;
}

// The character id, then the record read into a new definition of the movie's player.
template <class Definition>
void readShapeDefinition(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    smart_ptr<Definition> def = new Definition(movie->getPlayer());
    def->setId(id);
    def->read(in, tagType, true, movie);
    movie->addCharacter(id, def.get_ptr());
}

}  // namespace

void define_shape_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    readShapeDefinition<ShapeCharacterDef>(in, tagType, movie);
}

void define_font_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    smart_ptr<Font> font = new Font(movie->getPlayer());
    font->setId(id);
    font->read(in, tagType, movie);
    movie->addFont(id, font.get_ptr());
}

void define_text_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    smart_ptr<TextCharacterDef> def = new TextCharacterDef(movie->getPlayer(), movie);
    def->setId(id);
    def->read(in, tagType);
    movie->addCharacter(id, def.get_ptr());
}

void define_edit_text_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    Player* player = movie->getPlayer();
    if (!player) return;
    smart_ptr<EditTextCharacterDef> def = new EditTextCharacterDef(player, movie);
    def->setId(id);
    def->read(in, tagType);
    movie->addCharacter(id, def.get_ptr());
}

void define_shape_morph_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    readShapeDefinition<Morph2CharacterDef>(in, tagType, movie);
}

void define_font_info_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    if (Font* font = fontOfTag(in, movie, "define_font_info_loader")) font->readFontInfo(in, tagType);
}

void define_font_alignzones(Stream* in, int tagType, MovieDefinitionSub* movie) {
    if (Font* font = fontOfTag(in, movie, "define_font_alignzones")) font->readFontAlignzones(in, tagType);
}

void define_font_name(Stream* in, int, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    String name;
    in->readString(&name);
    String notice;
    in->readString(&notice);
    Font* font = movie->getFont(id);
    if (!font) return;
    font->setName(name);
    font->setBold(false);
    font->setItalic(false);
}

void define_csm_textsetting_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    CharacterDef* def = movie->getCharacterDef(id);
    if (!def) {
        logError("define_csm_textsetting_loader: can't find text w/ id %d\n", id);
        return;
    }
    def->csmTextSetting(in, tagType);
}

}  // namespace swf

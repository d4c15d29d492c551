// The tags that name a movie's assets for others: ExportAssets, ImportAssets and
// SymbolClass, the bitmap replacement by a host texture they offer, and DoABC, which
// brings the ActionScript 3 classes the symbol classes bind to.

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Library.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/SoundSample.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaders.h"
#include "swf/core/TypeIds.h"
#include "swf/render/Font.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/FullUrl.h"

namespace swf {

namespace {

// Count loops of outside data stop at the tag's end.
bool moreEntries(Stream* in, int done, int count) { return done < count && in->getPosition() < in->getTagEndPosition(); }

// The movie an ImportAssets names: the URL as it stands, then under the player's working
// directory. Null (logged) when neither opens, or when the movie is one of those being
// loaded already (an import of itself, directly or through others).
smart_ptr<MovieDefImpl> importSource(Player* player, const String& url) {
    const String candidates[] = {getFullURL(String(), url.c_str()),
                                 player->getWorkdir().length() > 0 ? getFullURL(player->getWorkdir(), url.c_str())
                                                                   : String()};
    for (const String& path : candidates) {
        if (path.length() == 0) continue;
        if (player->isLoadingMovie(path)) {
            logError("can't import movie from url %s: it is being loaded already\n", url.c_str());
            return nullptr;
        }
        smart_ptr<MovieDefImpl> source = player->createMovie(path.c_str());
        if (source) return source;
    }
    logError("can't import movie from url %s\n", url.c_str());
    return nullptr;
}

}  // namespace

void substitute_bitmap_character(const String& name, BitmapCharacterDef* bitmap, MovieDefinitionSub*) {
    BitmapInfo* info = bitmap ? bitmap->getBitmapInfo() : nullptr;
    HostInterface* host = getHostInterface();
    if (!info || !host) return;
    TextureInfos infos;
    infos.m_width = info->getWidth();
    infos.m_height = info->getHeight();
    TextureHandle texture = host->getTexture(name.c_str(), infos);
    if (!texture) return;
    info->setSize(infos.m_width, infos.m_height);
    info->setTexture(texture);
    const int internalWidth = info->getInternalWidth();
    const int internalHeight = info->getInternalHeight();
    if (internalWidth <= 0 || internalHeight <= 0) return;
    const float scaleU = float(infos.m_internalWidth) / float(internalWidth);
    const float scaleV = float(infos.m_internalHeight) / float(internalHeight);
    if (scaleU > 0 && scaleV > 0) info->setScale(scaleU, scaleV);
}

void export_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int count = in->readU16();
    for (int i = 0; moreEntries(in, i, count); ++i) {
        const int id = in->readU16();
        String name;
        in->readString(&name);
        if (Font* font = movie->getFont(id)) {
            movie->exportResource(name, font);
        } else if (CharacterDef* def = movie->getCharacterDef(id)) {
            movie->exportResource(name, def);
        } else if (BitmapCharacterDef* bitmap = movie->getBitmapCharacter(id)) {
            movie->exportResource(name, bitmap);
            substitute_bitmap_character(name, bitmap, movie);
        } else if (SoundSample* sound = movie->getSoundSample(id)) {
            movie->exportResource(name, sound);
        } else {
            logError("export error: don't know how to export resource '%s'\n", name.c_str());
        }
    }
}

void import_loader(Stream* in, int, MovieDefinitionSub* movie) {
    String url;
    in->readString(&url);
    const int count = in->readU16();
    Player* player = movie->getPlayer();
    if (!player) return;
    smart_ptr<MovieDefImpl> source = importSource(player, url);
    if (!source) return;
    // The imported sprites look their characters up in the source movie, so it lives as
    // long as the movie that imports from it (a sprite refuses what it would import).
    if (movie->is(AS_MOVIE_DEF)) static_cast<MovieDefImpl*>(movie)->keepImportedMovie(source.get_ptr());
    for (int i = 0; moreEntries(in, i, count); ++i) {
        const int id = in->readU16();
        String name;
        in->readString(&name);
        smart_ptr<CharacterDef> found = source->getExportedResource(name);
        if (!found) continue;
        if (found->is(AS_FONT))
            movie->addFont(id, static_cast<Font*>(found.get_ptr()));
        else if (found->is(AS_CHARACTER_DEF))
            movie->addCharacter(id, found.get_ptr());
    }
}

void symbol_class_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int count = in->readU16();
    for (int i = 0; moreEntries(in, i, count); ++i) {
        const int id = in->readU16();
        String name;
        in->readString(&name);
        movie->addSymbolClass(id, name);
        if (BitmapCharacterDef* bitmap = movie->getBitmapCharacter(id)) substitute_bitmap_character(name, bitmap, movie);
    }
}

void define_abc_loader(Stream* in, int, MovieDefinitionSub* movie) {
    in->readU32();  // flags
    String name;
    in->readString(&name);
    Player* player = movie->getPlayer();
    if (!player) return;
    // Only the movie's own definition has a URL; a block inside a sprite goes with it.
    const String url = movie->is(AS_MOVIE_DEF) ? static_cast<MovieDefImpl*>(movie)->getUrl() : String();
    smart_ptr<abc_def> block = new abc_def(player, url);
    if (block->read(in, player)) movie->addABC(name, block.get_ptr());
}

}  // namespace swf

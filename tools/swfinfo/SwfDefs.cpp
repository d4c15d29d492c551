/*
 * Loads a movie through the player library with drawing stubbed out, then copies its definition
 * into plain numbers and strings. The DefinitionReader constructor installs the render handler and
 * the host, so bitmaps created during a load become ChecksumBitmap objects that entryOf can ask
 * for their CRC. Both read overloads clear the shared log, make a player, obtain a movie and hand
 * it to finish, which calls describe and takes the log. The host is a global shared by all of
 * this, so two readers must not exist at once.
 */
#include "tools/swfinfo/SwfDefs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Image.h"
#include "swf/core/Library.h"
#include "swf/core/LibraryServices.h"
#include "swf/core/MemBuf.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Rect.h"
#include "swf/core/SoundSample.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TypeIds.h"
#include "swf/render/Font.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/File.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/PixelSource.h"
#include "swf/runtime/RenderHandler.h"
#include "tools/swfinfo/LocalPath.h"
#include "tools/swfinfo/Text.h"

namespace swfinfo {

namespace {

// A bitmap that remembers the CRC32 of the pixels it was made from.
class ChecksumBitmap : public swf::BitmapInfo {
public:
    // Pixels come from the first source present: a ready image, a deferred source, an alpha plane,
    // then a raw buffer. The deferred source is decoded only when there is no ready image.
    explicit ChecksumBitmap(const swf::BitmapInfo::Params& params)
        : swf::BitmapInfo(params.m_kind, params.m_width, params.m_height, params.m_name.c_str()) {
        // With a null buffer crc32 returns its start value, 0, so a bitmap created without pixel
        // data reports 0x00000000.
        uLong crc = crc32(0, Z_NULL, 0);
        // Deferred pixels are decoded at once.
        std::unique_ptr<swf::ImageBase> decoded(
            params.m_source && !params.m_image ? params.m_source->decode() : nullptr);
        // A ready image is only read here and stays with its owner; one decoded above is freed
        // when the constructor ends.
        if (const swf::ImageBase* image = params.m_image ? params.m_image : decoded.get()) {
            // Feeding the rows one after another gives the same CRC as one run over them joined.
            // Whole rows of m_pitch bytes are counted, so padding at the row end is part of the
            // value: 3 RGB pixels in a 12-byte row count as 12 bytes, not 9.
            for (int y = 0; y < image->m_height; ++y)
                crc = crc32(crc, image->m_data + size_t(y) * size_t(image->m_pitch), static_cast<uInt>(image->m_pitch));
        } else if (params.m_alpha) {
            // An alpha plane has one byte per pixel, so width times height is its length in bytes.
            crc = crc32(crc, params.m_alpha, static_cast<uInt>(params.m_imageWidth * params.m_imageHeight));
        } else if (swf::MemBuf* data = params.m_buffer) {
            crc = crc32(crc, data->data(), static_cast<uInt>(data->size()));
            // The bitmap uses up the buffer: it is destroyed once counted, so the caller must not
            // touch params.m_buffer afterwards.
            swf::destruct(data);
        }
        m_crc = static_cast<uint32_t>(crc);
    }
    uint32_t crc() const { return m_crc; }

private:
    uint32_t m_crc = 0;
};

// A render back end that draws nothing and makes checksum bitmaps.
class ChecksumRenderHandler : public swf::RenderHandler {
public:
    swf::BitmapInfo* createBitmapInfo(const swf::BitmapInfo::Params& params) override {
        return new ChecksumBitmap(params);
    }
    swf::BitmapInfo::Params createBitmapInfoParams(swf::TextureHandle) override { return swf::BitmapInfo::Params(); }
    void beginDisplay(swf::Color, float, float, float, float, float, float, float, float) override {}
    void endDisplay() override {}
    void setBlendMode(swf::BlendMode::id) override {}
    void setTarget(swf::BitmapInfo*) override {}
    void clearFrameBuffer() override {}
    void readFrameBuffer(int, int, int, int, uint8_t*) override {}
    void setBufferCapacity(swf::BufferMode, int) override {}
    void setContext(swf::PlayerContext*) override {}
    void setMatrix(const swf::Matrix&) override {}
    void setCxForm(const swf::CxForm&) override {}
    void drawMeshStrip(const void*, int) override {}
    void drawTriangleList(const void*, const swf::EdgeAA*, int, const uint16_t*, int) override {}
    void drawLineStrip(const void*, int) override {}
    void draw(swf::RenderCache*, swf::Character*) override {}
    void fillStyleDisable(int) override {}
    void fillStyleColor(int, const swf::Color&) override {}
    void fillStyleBitmap(int, swf::BitmapInfo*, const swf::Matrix&, swf::BitmapWrapMode) override {}
    void lineStyleDisable() override {}
    void lineStyleColor(swf::Color) override {}
    void lineStyleWidth(float) override {}
    void drawBitmap(const swf::Matrix&, swf::BitmapInfo*, const swf::Rect&, const swf::Rect&, swf::Color) override {}
    void beginSubmitMask() override {}
    void endSubmitMask() override {}
    void disableMask() override {}
    void rebuild() override {}
    bool isVisible(const swf::Rect&) override { return false; }
    void open() override {}
};

// A host without textures that keeps the log.
class CollectingHost : public swf::HostInterface {
public:
    void removeTexture(const char*) override {}
    void removeTexture(swf::TextureHandle) override {}
    // The flag is ignored, so error lines and plain messages end up in the same list, in the order
    // they arrive.
    void logMessage(bool, const char* text) override { lines.push_back(withoutLineEnd(text)); }
    std::vector<std::string> lines;
};

// Created by the DefinitionReader constructor and deleted by its destructor. The read methods use
// it without a null check, so it is valid only while a reader exists.
CollectingHost* g_host = nullptr;

// Bytes held in memory as a file the definition owns (and deletes).
struct MemorySource {
    SWF_PLAYER_ALLOCATED
    const uint8_t* data;
    // Only the small source object is owned; the bytes behind data belong to the caller and must
    // outlive the read.
    int size;
    int position;

    static MemorySource* of(void* user) { return static_cast<MemorySource*>(user); }
    // Copies what is left, up to count: with size 10 and position 8, a request for 4 bytes copies
    // 2 and returns 2, and the next call returns 0.
    static int read(void* destination, int count, void* user) {
        MemorySource* s = of(user);
        int n = s->size - s->position;
        if (n > count) n = count;
        // Also covers a position beyond the end, where the remainder is negative and must not
        // reach memcpy as a huge size.
        if (n <= 0) return 0;
        std::memcpy(destination, s->data + s->position, size_t(n));
        s->position += n;
        return n;
    }
    static int seek(int position, void* user) {
        // A negative target becomes 0. A target past the end is kept as it is, since read and eof
        // both cope with it.
        of(user)->position = position < 0 ? 0 : position;
        return 0;
    }
    static int seekToEnd(void* user) {
        of(user)->position = of(user)->size;
        return 0;
    }
    static int tell(void* user) { return of(user)->position; }
    static bool eof(void* user) { return of(user)->position >= of(user)->size; }
    static int close(void* user) {
        // Frees the object that read(data, size) allocated with new, so no other callback may run
        // after this one.
        delete of(user);
        return 0;
    }
};

// The first matching type wins, so the order of the tests decides the word for a definition that
// answers to more than one type id.
const char* kindOf(swf::CharacterDef* def) {
    if (!def) return "none";
    if (def->is(swf::AS_FONT)) return "font";
    if (def->is(swf::AS_SOUND_SAMPLE)) return "sound";
    if (def->is(swf::AS_BITMAP_DEF)) return "bitmap";
    if (def->is(swf::AS_MOVIE_DEF)) return "movie";
    if (def->is(swf::AS_SPRITE_DEF)) return "sprite";
    if (def->is(swf::AS_VIDEO_DEF)) return "video";
    return "character";
}

const char* formatOf(int kind) {
    switch (kind) {
    case swf::BitmapInfo::KIND_ALPHA:
        return "placeholder";
    case swf::BitmapInfo::KIND_RGB:
        return "RGB";
    case swf::BitmapInfo::KIND_RGBA:
        return "RGBA";
    case swf::BitmapInfo::KIND_NATIVE:
        return "native";
    default:
        return "none";
    }
}

// A null definition still gives an entry, with kind "none" and no size, so an empty slot in a
// dictionary stays visible in the listing.
DefinitionEntry entryOf(const char* dictionary, int id, swf::CharacterDef* def) {
    DefinitionEntry entry;
    entry.dictionary = dictionary;
    entry.id = id;
    entry.kind = kindOf(def);
    if (def && def->is(swf::AS_BITMAP_DEF)) {
        swf::BitmapInfo* bitmap = static_cast<swf::BitmapCharacterDef*>(def)->getBitmapInfo();
        // A bitmap definition without bitmap info keeps both its size and its pixels text empty.
        if (bitmap) {
            entry.size = format("%dx%d", bitmap->getWidth(), bitmap->getHeight());
            // The cast is checked because the info may be of another class; its CRC is then
            // printed as 0.
            const auto* checksum = dynamic_cast<const ChecksumBitmap*>(bitmap);
            entry.pixels = format("%s 0x%08x", formatOf(bitmap->getKind()), checksum ? checksum->crc() : 0u);
        }
    } else if (def) {
        swf::Rect bound;
        def->getBound(&bound);
        // Bounds that are empty or inverted in either direction leave the size empty instead of
        // printing something like "0x0".
        if (bound.width() > 0 && bound.height() > 0) entry.size = format("%gx%g", double(bound.width()), double(bound.height()));
    }
    return entry;
}

// The hash table has no useful order, so the entries are sorted by id in a list of their own and
// then appended. Sorting out directly would mix in the dictionaries added by earlier calls.
template <class T>
void listDictionary(const swf::hash<int, swf::smart_ptr<T>>& table, const char* name,
                    std::vector<DefinitionEntry>* out) {
    std::vector<DefinitionEntry> entries;
    for (auto it = table.begin(); it != table.end(); ++it) entries.push_back(entryOf(name, it->first, it->second.get_ptr()));
    std::sort(entries.begin(), entries.end(), [](const DefinitionEntry& a, const DefinitionEntry& b) { return a.id < b.id; });
    out->insert(out->end(), entries.begin(), entries.end());
}

// "bitmap 3" for a definition of the movie's own dictionaries, the kind alone otherwise.
std::string nameOf(swf::MovieDefImpl* movie, swf::CharacterDef* def) {
    // Definitions are compared by address. The tables are searched in a fixed order, fonts first,
    // so a definition found in two of them is named after the earlier one.
    for (auto it = movie->getFonts().begin(); it != movie->getFonts().end(); ++it)
        if (it->second.get_ptr() == def) return format("font %d", it->first);
    for (auto it = movie->getCharacters().begin(); it != movie->getCharacters().end(); ++it)
        if (it->second.get_ptr() == def) return format("character %d", it->first);
    for (auto it = movie->getBitmapCharacters().begin(); it != movie->getBitmapCharacters().end(); ++it)
        if (it->second.get_ptr() == def) return format("bitmap %d", it->first);
    for (auto it = movie->getSoundSamples().begin(); it != movie->getSoundSamples().end(); ++it)
        if (it->second.get_ptr() == def) return format("sound %d", it->first);
    return kindOf(def);
}

void describe(swf::MovieDefImpl* movie, Definitions* out) {
    out->version = movie->getVersion();
    out->frameCount = movie->getFrameCount();
    listDictionary(movie->getCharacters(), "character", &out->dictionary);
    listDictionary(movie->getFonts(), "font", &out->dictionary);
    listDictionary(movie->getBitmapCharacters(), "bitmap", &out->dictionary);
    listDictionary(movie->getSoundSamples(), "sound", &out->dictionary);
    for (auto it = movie->getExports().begin(); it != movie->getExports().end(); ++it)
        out->exports.push_back(std::string(it->first.c_str()) + " -> " + nameOf(movie, it->second.get_ptr()));
    // These are sorted as text, so "item10" comes before "item2".
    std::sort(out->exports.begin(), out->exports.end());
    // Sorted as number and name pairs before they are formatted, so that 2 comes before 10;
    // sorting the finished lines would put "10 b" ahead of "2 a".
    std::vector<std::pair<int, std::string>> classes;
    for (auto it = movie->getSymbolClasses().begin(); it != movie->getSymbolClasses().end(); ++it)
        classes.push_back({it->first, it->second.c_str()});
    std::sort(classes.begin(), classes.end());
    for (const auto& entry : classes) out->symbolClasses.push_back(format("%d %s", entry.first, entry.second.c_str()));
    std::vector<std::pair<int, std::string>> labels;
    // The table maps name to frame; the pair is turned round so that labels sort by frame number,
    // and by name within one frame.
    for (auto it = movie->getNamedFrames().begin(); it != movie->getNamedFrames().end(); ++it)
        labels.push_back({it->second, it->first.pointer->c_str()});
    std::sort(labels.begin(), labels.end());
    for (const auto& entry : labels) out->labels.push_back(format("%d %s", entry.first, entry.second.c_str()));
}

}  // namespace

DefinitionReader::DefinitionReader() {
    // The host and the render handler factory are both set up before initialize, so the library
    // starts with them in place.
    g_host = new CollectingHost();
    swf::LibraryServices services;
    services.createRenderHandler = [](const swf::InitializationParameters&) -> swf::RenderHandler* {
        return new ChecksumRenderHandler();
    };
    swf::setLibraryServices(services);
    swf::InitializationParameters params;
    params.m_hostInterface = g_host;
    swf::initialize(params);
}

DefinitionReader::~DefinitionReader() {
    // The library is shut down while the host still exists, as it may log during finalize; only
    // then is the host deleted.
    swf::finalize();
    swf::setLibraryServices(swf::LibraryServices());
    delete g_host;
    g_host = nullptr;
}

Definitions DefinitionReader::read(const char* path) {
    // The player of an earlier read is released after finish has taken the log, so lines it logged
    // on the way out may still be here and would otherwise show up under this movie.
    g_host->lines.clear();
    swf::smart_ptr<swf::Player> player = new swf::Player();
    return finish(player->createMovie(fromCurrentFolder(path).c_str()));
}

Definitions DefinitionReader::read(const uint8_t* data, size_t size) {
    g_host->lines.clear();
    swf::smart_ptr<swf::Player> player = new swf::Player();
    // This overload builds the definition itself instead of calling createMovie, so it makes sure
    // of the tag loaders first.
    swf::ensureLoadersRegistered();
    // File positions are int, so a larger buffer is cut at INT32_MAX: of 3000000000 bytes the
    // first 2147483647 can be read.
    MemorySource* source = new MemorySource{data, size > INT32_MAX ? INT32_MAX : static_cast<int>(size), 0};
    swf::File* file = new swf::File(source, MemorySource::read, nullptr, MemorySource::seek, MemorySource::seekToEnd,
                                    MemorySource::tell, MemorySource::eof, MemorySource::close);
    swf::smart_ptr<swf::MovieDefImpl> movie = new swf::MovieDefImpl(player.get_ptr(), 0, 0, "memory.swf");
    return finish(movie->read(file) ? movie.get_ptr() : nullptr);
}

Definitions DefinitionReader::finish(swf::MovieDefImpl* movie) {
    Definitions definitions;
    // Holds a reference while the movie is described, since the path overload passes a bare
    // pointer. Null is allowed and leaves loaded false.
    swf::smart_ptr<swf::MovieDefImpl> hold(movie);
    if (movie) {
        definitions.loaded = true;
        describe(movie, &definitions);
        // The result is dropped. The call comes after describe, so it cannot change the lists
        // already copied, but lines it logs still reach the log below.
        movie->getCurrentLabels();
    }
    // The reference goes before the log is taken: if it was the last one, lines logged while the
    // movie is destroyed are included.
    hold = nullptr;
    definitions.log.swap(g_host->lines);
    return definitions;
}

void printDefinitions(const Definitions& d, std::FILE* out) {
    if (!d.loaded) {
        std::fprintf(out, "not read as a movie\n");
    } else {
        std::fprintf(out, "version      %d\n", d.version);
        std::fprintf(out, "frame count  %d\n", d.frameCount);
        std::fprintf(out, "dictionary   %zu\n", d.dictionary.size());
        for (const DefinitionEntry& e : d.dictionary)
            std::fprintf(out, "  %-9s %5d  %-9s %-11s %s\n", e.dictionary.c_str(), e.id, e.kind.c_str(), e.size.c_str(),
                         e.pixels.c_str());
        std::fprintf(out, "exports      %zu\n", d.exports.size());
        for (const std::string& line : d.exports) std::fprintf(out, "  %s\n", line.c_str());
        std::fprintf(out, "classes      %zu\n", d.symbolClasses.size());
        for (const std::string& line : d.symbolClasses) std::fprintf(out, "  %s\n", line.c_str());
        std::fprintf(out, "labels       %zu\n", d.labels.size());
        for (const std::string& line : d.labels) std::fprintf(out, "  %s\n", line.c_str());
    }
    // Printed for a failed load too, where these lines may be the only hint of the cause.
    std::fprintf(out, "log          %zu\n", d.log.size());
    for (const std::string& line : d.log) std::fprintf(out, "  %s\n", line.c_str());
}

}  // namespace swfinfo

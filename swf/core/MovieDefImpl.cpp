/*
 * Reads a SWF file into the definition that running movies are built from, then answers lookups in
 * it. read takes the file, readHeader sets up the stream and the frame lists, and read_tags hands
 * each tag to its registered loader, which fills the definition through the add methods. Tags land
 * in the lists of m_loadingFrame until a ShowFrame moves it on, so the order in the file decides
 * the frame. The stream, the files and the JPEG decoder last only as long as loading; the
 * dictionaries and frame lists stay until the destructor.
 */
#include "swf/core/MovieDefImpl.h"

#include <cmath>
#include <cstring>

#include "swf/core/ASSymbolClass.h"
#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/ExecuteTag.h"
#include "swf/core/FrameLabels.h"
#include "swf/core/JpegInput.h"
#include "swf/core/Library.h"
#include "swf/core/Log.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/SoundSample.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TypeIds.h"
#include "swf/core/ZlibAdapter.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ClassName.h"
#include "swf/render/Font.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/BufferedFile.h"
#include "swf/runtime/File.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/runtime/StandardMember.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ObjectInfo.h"

namespace swf {

namespace {

constexpr int kHeaderSize = 8;
constexpr int kShowFrame = 1;
constexpr int kEnd = 0;
constexpr float kDefaultFrameRate = 30.0f;

// One shared empty list, so that the frame getters can return a reference for a frame out of
// range.
const array<ExecuteTag*>& noTags() {
    static const array<ExecuteTag*> s_empty;
    return s_empty;
}

// Hands out a plain pointer: found drops its reference on return and the table's own entry keeps
// the object alive. A caller that needs it beyond that entry must take its own reference.
template <class T>
T* lookUp(const hash<int, smart_ptr<T>>& table, int id) {
    smart_ptr<T> found;
    return table.get(id, &found) ? found.get_ptr() : nullptr;
}

// m_fileEnd is an int, while the header's length is 32 bits unsigned: 3000000000 becomes
// INT32_MAX. A compressed length of 5 gives 5 - 8 = -3, which becomes 0.
int clampPosition(int64_t position) {
    if (position < 0) return 0;
    return position > INT32_MAX ? INT32_MAX : static_cast<int>(position);
}

void deleteFile(File*& file) {
    delete file;
    file = nullptr;
}

}  // namespace

MovieDefImpl::MovieDefImpl(Player* player, int createBitmaps, int createFontShapes, const String& url)
    : MovieDefinitionSub(player), m_createBitmaps(createBitmaps), m_createFontShapes(createFontShapes), m_url(url) {
    PlayerContext* context = player ? player->getContext() : nullptr;
    if (context) m_serial = context->takeMovieSerial();
}

MovieDefImpl::~MovieDefImpl() {
    m_destroying = true;
    deleteTags(m_playlists);
    deleteTags(m_initActions);
    releaseLoadingState();
    m_currentLabels = nullptr;
    m_namedFrames.clear();
}

// The lists hold plain owning pointers, so emptying them without the deletes would leak the tags.
void MovieDefImpl::deleteTags(array<array<ExecuteTag*>>& lists) {
    for (array<ExecuteTag*>& frame : lists) {
        for (ExecuteTag* tag : frame) delete tag;
        frame.resize(0);
    }
    lists.resize(0);
}

bool MovieDefImpl::is(int typeId) const { return typeId == AS_MOVIE_DEF || MovieDefinitionSub::is(typeId); }

bool MovieDefImpl::read(File* file) {
    // Stored before any check so that releaseLoadingState deletes the file on failure too. The
    // file is gone when read returns, whatever the result.
    m_sourceFile = file;
    if (!file || !readHeader(file)) {
        releaseLoadingState();
        return false;
    }
    read_tags();
    return true;
}

bool MovieDefImpl::readHeader(File* file) {
    const int start = file->tell();
    unsigned char header[kHeaderSize] = {};
    const int got = file->read(header, kHeaderSize);
    // A file shorter than eight bytes fails both tests, whatever it starts with.
    const bool compressed = got == kHeaderSize && std::memcmp(header, "CWS", 3) == 0;
    const bool plain = got == kHeaderSize && std::memcmp(header, "FWS", 3) == 0;
    if (!compressed && !plain) {
        logError("MovieDefImpl::read() -- file does not start with a SWF header!\n");
        return false;
    }
    m_version = header[3];
    // The length is little-endian: the bytes 10 27 00 00 (hex) give 0x2710, or 10000.
    const uint32_t length = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                            uint32_t(header[7]) << 24;

    if (compressed) {
        // Positions of the inflated body count from 8 bytes into the file.
        m_bodyFile = zlib_adapter::make_inflater(file);
        // The header is not part of the inflated data: a length of 1000 puts the end at 992.
        m_fileEnd = clampPosition(int64_t(length) - kHeaderSize);
    } else {
        file->seekToEnd();
        const int64_t realEnd = file->tell();
        file->seek(start + kHeaderSize);
        // Added in 64 bits so that a large length cannot overflow. With start 0, a length of 1000
        // and a file of 900 bytes, the end becomes 900.
        int64_t end = int64_t(start) + length;
        if (end > realEnd) {
            logMsg("warning: the header of '%s' says %u bytes, the file ends after %lld; reading to its end\n",
                   m_url.c_str(), length, static_cast<long long>(realEnd - start));
            end = realEnd;
        }
        m_bodyFile = getBufferedFile(file);
        m_fileEnd = clampPosition(end);
    }

    // Built in a malloc_internal block because releaseLoadingState frees it with destruct, not
    // with delete.
    m_stream = new (malloc_internal(sizeof(Stream), MemHint_None)) Stream(m_bodyFile, compressed);
    m_stream->setDataEnd(m_fileEnd);
    m_frameRect.read(m_stream);
    // The rate is 8.8 fixed point: 0x1800 gives 24.0 and 0x0C80 gives 12.5.
    m_frameRate = static_cast<float>(m_stream->readU16()) / 256.0f;
    // A rate of 0 would never run a frame: such a movie plays at the rate a definition
    // has before its header is read.
    if (m_frameRate <= 0) m_frameRate = kDefaultFrameRate;
    m_frameCount = m_stream->readU16();
    // One test after the three reads covers them all. It comes before holdFrame, so a header that
    // is cut short allocates no frame lists.
    if (m_stream->readPastEnd()) {
        logError("MovieDefImpl::read() -- the header of '%s' ends inside its frame rectangle, rate or count\n",
                 m_url.c_str());
        return false;
    }
    if (m_frameCount == 0) m_frameCount = 1;
    // The lists are sized up front. If that fails, the count drops to the lists really held and
    // loading goes on.
    if (!holdFrame(m_frameCount - 1)) {
        logError("error: '%s' declares %d frames, more than memory holds\n", m_url.c_str(), m_frameCount);
        m_frameCount = m_playlists.size() > 0 ? m_playlists.size() : 1;
    }
    return true;
}

void MovieDefImpl::read_tags() {
    if (!m_stream) return;
    // The loop also ends at m_fileEnd, so the file need not contain an End tag.
    while (!m_destroying && m_stream->getPosition() < m_fileEnd) {
        const int code = m_stream->openTag();
        if (code == kShowFrame) {
            showFrame();
            m_stream->closeTag();
            m_loadedBytes = m_stream->getPosition();
            continue;
        }
        TagLoader loader = nullptr;
        if (getTagLoader(code, &loader))
            loader(m_stream, code, this);
        else
            logMsg("*** no tag loader for type %d\n", code);
        // Without a loader nothing has read the tag's body, so closeTag has to carry the stream
        // past it.
        m_stream->closeTag();
        // An End tag that finishes exactly at m_fileEnd needs no break, as the loop condition
        // stops there. With bytes left over, the break leaves m_loadedBytes at the end of the tag
        // before.
        if (code == kEnd && m_stream->getPosition() != m_fileEnd) {
            logMsg("warning: hit stream-end tag, but not at the end of the file yet; stopping for safety\n");
            break;
        }
        m_loadedBytes = m_stream->getPosition();
    }
    releaseLoadingState();
}

// Called after a failed header, after the tag loop and from the destructor, so the pointers are
// nulled and a repeated call finds nothing to delete. The body file goes before the source file it
// was made from.
void MovieDefImpl::releaseLoadingState() {
    if (m_jpegLoader) {
        delete m_jpegLoader;
        m_jpegLoader = nullptr;
    }
    deleteFile(m_bodyFile);
    destruct(m_stream);
    m_stream = nullptr;
    deleteFile(m_sourceFile);
}

// A frame counts as held only when both lists reach it. frame is an index, so holding frame 9
// takes 10 entries.
bool MovieDefImpl::holdFrame(int frame) {
    if (frame < m_playlists.size() && frame < m_initActions.size()) return true;
    return m_playlists.resize(frame + 1) && m_initActions.resize(frame + 1);
}

void MovieDefImpl::showFrame() {
    // From kMaxFrames on the loading frame stops moving, and addExecuteTag and addInitAction
    // delete what they are given.
    if (!keepsLoadingFrame()) {
        if (firstDroppedFrame())
            logMsg("warning: '%s' has more than %d frames; the later ones are not kept\n", m_url.c_str(), kMaxFrames);
        return;
    }
    // With 2 declared frames, the third ShowFrame finds m_loadingFrame at 2, grows the lists to 3
    // entries and raises the count to 3. The warning prints the declared count, so it must come
    // before that change.
    if (m_loadingFrame >= m_frameCount) {
        if (!holdFrame(m_loadingFrame)) return;
        if (!m_extraFramesLogged) {
            logMsg("warning: '%s' has more frames than the %d its header declares; they are kept\n", m_url.c_str(),
                   m_frameCount);
            m_extraFramesLogged = true;
        }
        m_frameCount = m_loadingFrame + 1;
    }
    nextLoadingFrame();
}

Root* MovieDefImpl::createRoot() {
    Player* player = getPlayer();
    if (!player) return nullptr;
    // Nothing here lets go of the root: its first reference is the caller's.
    Root* root = new Root(player, this);
    Character* movie = player->createSpriteInstance(this, nullptr, nullptr, -1);
    if (movie) {
        ASValue version;
        version.setString(*player->getStringCache().get(String(getSwfVersion())));
        static const StringI s_version("$version");
        const as_standard_member member = getStandardMemberID(s_version);
        // The member id is tried first; the name is the fallback when there is no id or the movie
        // refuses it.
        if (member < 0 || !movie->setStandardMember(member, version)) movie->setMemberByName(s_version, version);
    }
    root->setRootMovie(movie);
    return root;
}

// Rounded up so that a fractional frame is fully covered: 549.2 gives 550.
float MovieDefImpl::getWidthPixels() const { return std::ceil(m_frameRect.width()); }

float MovieDefImpl::getHeightPixels() const { return std::ceil(m_frameRect.height()); }

void MovieDefImpl::visitImportedMovies(ImportVisitor* visitor) {
    if (!visitor) return;
    for (int i = 0; i < m_imports.size(); ++i) {
        const String& url = m_imports[i].m_sourceUrl;
        bool seen = false;
        // Compares with earlier imports only, so a URL is reported at its first place: a, b, a
        // visits a, then b.
        for (int j = 0; j < i && !seen; ++j) seen = m_imports[j].m_sourceUrl == url;
        if (!seen) visitor->visit(url.c_str());
    }
}

BitmapInfo* MovieDefImpl::getBitmapInfo(int index) const {
    return index >= 0 && index < m_bitmapInfos.size() ? m_bitmapInfos[index].get_ptr() : nullptr;
}

const array<ExecuteTag*>& MovieDefImpl::getPlaylist(int frame) const {
    // Both limits are needed: tags after the last ShowFrame can make the list longer than
    // m_frameCount, and such a frame is answered with the empty list.
    return frame >= 0 && frame < m_frameCount && frame < m_playlists.size() ? m_playlists[frame] : noTags();
}

const array<ExecuteTag*>& MovieDefImpl::getInitActions(int frame) const {
    return frame >= 0 && frame < m_frameCount && frame < m_initActions.size() ? m_initActions[frame] : noTags();
}

smart_ptr<CharacterDef> MovieDefImpl::getExportedResource(const String& name) const {
    smart_ptr<CharacterDef> found;
    m_exports.get(StringI(name), &found);
    return found;
}

CharacterDef* MovieDefImpl::getCharacterDef(int id) const { return lookUp(m_characters, id); }

bool MovieDefImpl::getLabeledFrame(const StringI& label, int* frame) const {
    // The labels live in the player's string cache.
    if (!getPlayer()) return false;
    int found = 0;
    if (!m_namedFrames.get(StringIPointer(&label), &found)) return false;
    if (frame) *frame = found;
    return true;
}

ASArray* MovieDefImpl::getCurrentLabels() {
    if (m_currentLabels) return m_currentLabels.get_ptr();
    Player* player = getPlayer();
    if (!player) return nullptr;
    m_currentLabels = buildFrameLabels(player, m_namedFrames);
    return m_currentLabels.get_ptr();
}

void MovieDefImpl::addSymbolClass(int id, const String& fullName) {
    // Recorded even for a movie without ActionScript 3, and before the class is looked up, because
    // getMovieDefinition searches this table by name.
    m_symbolClasses[id] = fullName;
    Player* player = getPlayer();
    if (!player || !player->isAS3()) return;

    String package;
    String name;
    splitFullClassName(fullName, package, name);
    ASPackage* found = player->getAS3Engine().findPackage(package, true);
    ASClass* cls = found ? found->findClass(name, false) : nullptr;
    if (!cls) return;
    instance_info* record = cls->getInstanceInfo();
    abc_def* declaredBy = record ? record->getBlock() : nullptr;
    // The class must be declared by the block added last; one from an earlier block is logged and
    // not registered.
    if (declaredBy != getABC()) {
        logMsg("symbol class already registered by another abc file: %s\n", fullName.c_str());
        return;
    }
    // The character is looked up now, so its tag must already have been read; otherwise the symbol
    // class is given null.
    found->registerClass(new ASSymbolClass(player, cls->getSuperClass(), id, getCharacterDef(id), name, fullName, record));
}

void MovieDefImpl::instanciateClass(Character* instance) const {
    Player* player = getPlayer();
    if (!instance || !player) return;
    int id = instance->getId();
    if (id == 0) return;
    // Id -1 stands for the main timeline, whose class SWF lists under character 0. An instance
    // whose own id is 0 has already been turned away above.
    if (id == -1) id = 0;
    String fullName;
    if (!m_symbolClasses.get(id, &fullName)) return;
    String package;
    String name;
    splitFullClassName(fullName, package, name);
    if (ASClass* cls = player->getAS3Engine().findClass(package, name, true)) cls->initializeInstance(instance);
}

MovieDefinition* MovieDefImpl::getMovieDefinition(const String& className, int& id) const {
    for (auto it = m_symbolClasses.begin(); it != m_symbolClasses.end(); ++it) {
        if (it->second != className) continue;
        // id is set even when the result is null because the character is missing or is not a
        // movie definition. The search ends at the first matching name.
        id = it->first;
        CharacterDef* def = getCharacterDef(it->first);
        return def && def->is(AS_MOVIE_DEF_SUB) ? static_cast<MovieDefinitionSub*>(def) : nullptr;
    }
    return nullptr;
}

void MovieDefImpl::addScene(int frame, const String& name) { m_scenes[frame] = name; }

void MovieDefImpl::addFrameLabel(int frame, const String& label) { m_frameLabels[frame] = label; }

void MovieDefImpl::addABC(String& name, abc_def* block) {
    if (!block) return;
    // The name is added only once its block is in, so a block that could not be stored leaves no
    // name behind.
    if (!m_abcBlocks.push_back(smart_ptr<abc_def>(block))) return;
    m_abcNames.push_back(name);
}

abc_def* MovieDefImpl::getABC() const { return m_abcBlocks.size() > 0 ? m_abcBlocks.back().get_ptr() : nullptr; }

const String& MovieDefImpl::getABCName() const {
    static const String s_none;
    return m_abcNames.size() > 0 ? m_abcNames.back() : s_none;
}

abc_def* MovieDefImpl::getABC(int index) const {
    return index >= 0 && index < m_abcBlocks.size() ? m_abcBlocks[index].get_ptr() : nullptr;
}

void MovieDefImpl::addCharacter(int id, CharacterDef* def) {
    if (def) m_characters[id] = def;
}

void MovieDefImpl::addFont(int id, Font* font) {
    if (font) m_fonts[id] = font;
}

Font* MovieDefImpl::getFont(int id) const { return lookUp(m_fonts, id); }

void MovieDefImpl::addExecuteTag(ExecuteTag* tag) {
    if (!tag) return;
    // The tag belongs to the definition from the call on, so one that cannot be kept is deleted
    // here and the caller must not use it afterwards. holdFrame makes room for tags that follow
    // the last ShowFrame.
    if (!keepsLoadingFrame() || !holdFrame(m_loadingFrame) || !m_playlists[m_loadingFrame].push_back(tag)) delete tag;
}

// The sprite id is ignored: the tag is filed under the frame being loaded.
void MovieDefImpl::addInitAction(int, ExecuteTag* tag) {
    if (!tag) return;
    if (!keepsLoadingFrame() || !holdFrame(m_loadingFrame) || !m_initActions[m_loadingFrame].push_back(tag)) {
        delete tag;
        return;
    }
    m_hasInitActions = true;
}

void MovieDefImpl::addFrameName(const char* name) {
    Player* player = getPlayer();
    if (!player || !name || !keepsLoadingFrame()) return;
    // The key points at the cached string, not at name, so the caller's buffer may go away after
    // the call.
    const String* interned = player->getStringCache().get(String(name));
    m_namedFrames[StringIPointer(interned)] = m_loadingFrame;
    // Drops the cached array so that the next getCurrentLabels builds one with this name in it.
    m_currentLabels = nullptr;
}

void MovieDefImpl::setJpegLoader(jpeg::input* loader) {
    // Setting the same decoder again must not delete it.
    if (loader == m_jpegLoader) return;
    delete m_jpegLoader;
    m_jpegLoader = loader;
}

BitmapCharacterDef* MovieDefImpl::getBitmapCharacter(int id) const { return lookUp(m_bitmapCharacters, id); }

void MovieDefImpl::addBitmapCharacter(int id, BitmapCharacterDef* bitmap) {
    if (!bitmap) return;
    m_bitmapCharacters[id] = bitmap;
    // The bitmap's info also joins the list that getBitmapInfo indexes.
    addBitmapInfo(bitmap->getBitmapInfo());
}

SoundSample* MovieDefImpl::getSoundSample(int id) const { return lookUp(m_soundSamples, id); }

void MovieDefImpl::addSoundSample(int id, SoundSample* sample) {
    if (sample) m_soundSamples[id] = sample;
}

void MovieDefImpl::exportResource(const String& name, CharacterDef* def) {
    if (def) m_exports[StringI(name)] = def;
}

void MovieDefImpl::addImport(const String& url, int id, const String& symbol) {
    ImportInfo info;
    info.m_sourceUrl = url;
    info.m_characterId = id;
    info.m_symbol = symbol;
    m_imports.push_back(info);
}

void MovieDefImpl::keepImportedMovie(MovieDefinition* source) {
    // A counted reference to itself would keep this definition from ever being freed.
    if (!source || source == this) return;
    for (const smart_ptr<MovieDefinition>& kept : m_importedMovies) {
        if (kept.get_ptr() == source) return;
    }
    m_importedMovies.push_back(smart_ptr<MovieDefinition>(source));
}

void MovieDefImpl::addBitmapInfo(BitmapInfo* bitmap) {
    if (bitmap) m_bitmapInfos.push_back(smart_ptr<BitmapInfo>(bitmap));
}

void MovieDefImpl::setDebugId(const unsigned char* id) {
    // id must point at no fewer than 16 bytes, the size of m_debugId.
    if (id) std::memcpy(m_debugId, id, sizeof m_debugId);
}

}  // namespace swf

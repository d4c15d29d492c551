/*
 * Runs one movie for the host: load builds a player and its root, update advances the movie,
 * render draws it and unload takes it apart. Display settings and size queries look up the
 * player's current root at each call, so they follow a root that a script has replaced. Calls that
 * can run scripts or listeners take their own references to the player and root first, because
 * that code may replace the movie midway. Name searches and the hierarchy trace walk the display
 * tree, while the texture methods work on bitmap lists and library exports.
 */
#include "swf/runtime/RenderFX.h"

#include <cstring>

#include "platform/engine/ScriptEngine.h"
#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/Finite.h"
#include "swf/core/Character.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/Library.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/Point.h"
#include "swf/core/Rect.h"
#include "swf/core/Size.h"
#include "swf/core/TypeIds.h"
#include "swf/core/Utf8.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/render/BitmapGlyphProvider.h"
#include "swf/render/Font.h"
#include "swf/render/GlyphProvider.h"
#include "swf/render/TextureCache.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"

namespace swf {

namespace {

Character* asCharacter(ASObject* object) {
    return object && object->is(AS_CHARACTER) ? static_cast<Character*>(object) : nullptr;
}

ASDisplayObjectContainer* asContainer(Character* object) {
    return object && object->is(AS_DISPLAY_OBJECT_CONTAINER) ? static_cast<ASDisplayObjectContainer*>(object)
                                                              : nullptr;
}

// The length of a dotted path's first segment.
int segmentLength(const char* path) {
    const char* dot = std::strchr(path, '.');
    return dot ? static_cast<int>(dot - path) : static_cast<int>(std::strlen(path));
}

bool nameIs(const Character* object, const char* segment, int length) {
    const String& name = object->getName();
    // The segment is not terminated at its end, so the sizes are compared first and memcmp then
    // reads exactly that many bytes. The match is case-sensitive.
    return name.size() == length && std::memcmp(name.c_str(), segment, length) == 0;
}

}  // namespace

RenderFX::EventListener::~EventListener() = default;

void RenderFX::EventListener::onEvent(Event&) {}

void RenderFX::EventListener::onFSCommand(const char*, const char*) {}

bool RenderFX::EventListener::canHandleEvent(Event&) { return true; }

void RenderFX::EventListener::onClassInitialized(ASClass*) {}

// The built-in listener stands in until the host sets its own, so notifications have a receiver
// from the start.
RenderFX::RenderFX() : m_listener(&m_defaultListener) {
    registerNativeFunction("forceFlashInputBehavior", &RenderFX::NativeForceFlashInputBehavior);
}

RenderFX::~RenderFX() {
    engine::scriptObjectEnded(this);
    // Inside a destructor the virtual call runs this class's unload, even if a derived class
    // overrides it.
    unload();
}

void RenderFX::load(const char* path, PlayerContext* context) {
    if (m_player || m_root) unload();
    if (!context) context = getDefaultContext();
    m_path = path ? path : "";
    m_player = new Player(context);
    m_player->setRenderFX(this);
    const char* text = m_path.c_str();
    // Scans back from the end for the last separator: "ui/hud/main.swf" stops at index 6 and gives
    // the work directory "ui/hud/". It must be set before loadFile runs, since the first frame's
    // scripts may already run in there.
    for (int i = m_path.size() - 1; i >= 0; --i) {
        if (text[i] != '/' && text[i] != '\\') continue;
        m_player->setWorkdir(String(text, i + 1).c_str());
        break;
    }
    // The player may be gone when loadFile returns: a script of the movie's first frame
    // can load another one through the host.
    smart_ptr<Player> player = m_player;
    smart_ptr<Root> root = player->loadFile(text);
    // A nested load has already stored its own player, root and context. Writing this call's root
    // over them would pair the old root with the new player.
    if (m_player != player) return;
    m_root = root;
    // The context starts as the stage of the new root, and stays empty when the load failed.
    m_context = m_root ? asCharacter(m_root->getStage()) : nullptr;
}

// Works on a façade with no movie too, so load and the destructor can call it freely. The listener
// and the input behaviour are left as they are and carry over to the next movie.
void RenderFX::unload() {
    if (RenderHandler* handler = getRenderHandler()) handler->reset();
    // The controllers pin display objects of this movie, so they let go before the root and player
    // do.
    for (Controller& controller : m_controllers) controller.release();
    m_root = nullptr;
    if (m_player) {
        // The back pointer is cleared only while it still names this façade. Someone else may hold
        // the player longer, and it must not keep pointing at a façade that has dropped it.
        if (m_player->getRenderFX() == this) m_player->setRenderFX(nullptr);
        m_player = nullptr;
    }
    m_path = "";
    m_context = nullptr;
}

void RenderFX::update(float dt, bool fixedStep) {
    // The local references keep both objects alive through advance, even if a listener unloads the
    // movie. The check afterwards reads the player through this local, because the façade's own
    // members may be gone by then.
    smart_ptr<Player> player = m_player;
    smart_ptr<Root> root = m_root;
    if (!root) return;
    root->advance(dt, fixedStep);
    // A listener may have loaded another movie or ended this façade meanwhile: either way
    // the player no longer names it, and nothing of the façade is touched.
    if (player && player->getRenderFX() == this) deliverPendingClicked();
}

void RenderFX::notifyClassInitialized(ASClass* cls) {
    if (m_listener) m_listener->onClassInitialized(cls);
}

void RenderFX::notifyFSCommand(const char* command, const char* args) {
    // Null strings become empty ones, so a listener reached from here can use both arguments
    // without a null check.
    if (m_listener) m_listener->onFSCommand(command ? command : "", args ? args : "");
}

// Asks the player each time instead of using m_root, which keeps the root that load returned.
Root* RenderFX::currentRoot() const {
    Player* player = m_player.get_ptr();
    return player ? player->getRoot() : nullptr;
}

Character* RenderFX::rootMovie() const {
    Root* root = currentRoot();
    return root ? root->getRootMovie() : nullptr;
}

void RenderFX::render(ScreenType screen) {
    smart_ptr<Player> player = m_player;
    smart_ptr<Root> root = currentRoot();
    if (!root) return;
    RenderHandler* handler = getRenderHandler();
    if (handler) handler->renderScreen(screen);
    root->display();
    // The handler is fetched again instead of reusing the pointer taken before display ran. Going
    // back to the default screen type keeps this call's choice from leaking into later drawing.
    if ((handler = getRenderHandler())) handler->renderScreen(SCREEN_TYPE_DEFAULT);
}

void RenderFX::beginDisplay() {
    if (Root* root = currentRoot()) root->beginDisplay();
}

void RenderFX::endDisplay() {
    if (Root* root = currentRoot()) root->endDisplay();
}

CharacterHandle RenderFX::getRootHandle() const { return CharacterHandle(rootMovie()); }

CharacterHandle RenderFX::getStage() const {
    Player* player = m_player.get_ptr();
    return CharacterHandle(player ? asCharacter(player->getStage()) : nullptr);
}

weak_ptr<ASClass> RenderFX::findClass(const char* package, const char* name) const {
    Player* player = m_player.get_ptr();
    if (!player) return weak_ptr<ASClass>();
    return weak_ptr<ASClass>(player->getAS3Engine().findClass(String(package ? package : ""),
                                                              String(name ? name : ""), true));
}

// The one place that checks a controller index: setControllerEnabled relies on the null it gives
// for -1 or 4.
RenderFX::Controller* RenderFX::getController(int index) {
    if (index < 0 || index >= kControllerCount) return nullptr;
    return &m_controllers[index];
}

void RenderFX::setControllerEnabled(int index, bool enabled) {
    if (Controller* controller = getController(index)) controller->enabled = enabled;
}

// Nothing is remembered here: without a current root the call has no effect, so the host has to
// set the viewport after a successful load. The same holds for the other settings below that only
// forward to the root or the player.
void RenderFX::setViewport(int x, int y, int width, int height, ScaleMode mode) {
    if (Root* root = currentRoot())
        root->setDisplayViewport(float(x), float(y), float(width), float(height), mode);
}

void RenderFX::setBounds(int x, int y, int width, int height, ScaleMode mode) {
    if (Root* root = currentRoot()) root->setDisplayBounds(float(x), float(y), float(width), float(height), mode);
}

void RenderFX::setStageSize(int width, int height) {
    if (Root* root = currentRoot()) root->setStageSize(width, height);
}

void RenderFX::setOrientation(OrientationMode orientation) {
    // The handler takes the orientation even when no movie is loaded. The root recomputes its
    // matrices only after that, so they are rebuilt with the new orientation already in place.
    if (RenderHandler* handler = getRenderHandler()) handler->setOrientation(orientation);
    if (Root* root = currentRoot()) root->updateMatrices();
}

float RenderFX::getViewportWidth() const {
    Root* root = currentRoot();
    return root ? root->getViewport().width : 0;
}

float RenderFX::getViewportHeight() const {
    Root* root = currentRoot();
    return root ? root->getViewport().height : 0;
}

float RenderFX::getBoundWidth() const {
    Root* root = currentRoot();
    return root ? root->getDisplayBounds().width : 0;
}

float RenderFX::getBoundHeight() const {
    Root* root = currentRoot();
    return root ? root->getDisplayBounds().height : 0;
}

int RenderFX::getMovieWidth() const {
    Root* root = currentRoot();
    return root ? root->getMovieWidth() : 0;
}

int RenderFX::getMovieHeight() const {
    Root* root = currentRoot();
    return root ? root->getMovieHeight() : 0;
}

void RenderFX::logicalToScreen(Point& point) const {
    if (Root* root = currentRoot()) root->logicalToScreenInternal(point);
}

void RenderFX::setGarbageCollectorTime(int milliseconds) {
    if (Root* root = currentRoot()) root->setCollectorBudget(milliseconds);
}

void RenderFX::setGarbageCollectorIntervalTime(int milliseconds) {
    if (Root* root = currentRoot()) root->setCollectorInterval(milliseconds);
}

void RenderFX::setTextBufferingEnabled(bool enabled) {
    if (Root* root = currentRoot()) root->setTextBufferingEnabled(enabled);
}

void RenderFX::setAutoLoadGlyphsEnabled(bool enabled) {
    if (Root* root = currentRoot()) root->setAutoLoadGlyphs(enabled);
}

void RenderFX::setRenderCachingEnabled(bool enabled) {
    if (Player* player = m_player.get_ptr()) player->setRenderCachingEnabled(enabled);
}

void RenderFX::setCullingEnabled(bool enabled) {
    if (Player* player = m_player.get_ptr()) player->setCullingEnabled(enabled);
}

void RenderFX::flushBufferedText() {
    if (Root* root = currentRoot()) root->flushBufferedText();
}

Character* RenderFX::findTarget(const char* path, Character* start) {
    if (!path || !*path) return nullptr;
    Character* root = rootMovie();
    // Exact target paths are tried before any name search, so a real path wins over an object that
    // merely shares the name. A result that is not a Character counts as not found and the next
    // attempt runs.
    if (start)
        if (Character* found = asCharacter(start->findTarget(path))) return found;
    if (root)
        if (Character* found = asCharacter(root->findTarget(path))) return found;
    if (start)
        if (Character* found = searchByName(start, path)) return found;
    return root ? searchByName(root, path) : nullptr;
}

// Level by level: an entry whose first segment names its object carries the rest of the
// path to the object's children, an entry that does not carries its whole path on.
Character* RenderFX::searchByName(Character* start, const char* path) {
    // The queue is a member so its storage is reused. Its entries are raw pointers into the tree
    // and into the caller's path, good only during one search; what is left over is dropped by the
    // next resize.
    array<DepthSearchEntry>& entries = m_searchEntries;
    entries.resize(0);
    entries.push_back(DepthSearchEntry{start, path});
    int levelStart = 0;
    while (levelStart < entries.size()) {
        // The end of the level is fixed before the loop, because the children found in it are
        // appended to the same array and belong to the next level.
        const int levelEnd = entries.size();
        for (int i = levelStart; i < levelEnd; ++i) {
            // Taken as a copy: push_back below may move the array's storage, which would leave a
            // reference dangling.
            const DepthSearchEntry entry = entries[i];
            const int length = segmentLength(entry.path);
            const bool matched = nameIs(entry.object, entry.path, length);
            // The path ends right after this segment, so the whole name is matched. The start
            // object itself can be the answer.
            if (matched && entry.path[length] == 0) return entry.object;
            ASDisplayObjectContainer* container = asContainer(entry.object);
            if (!container) continue;
            // For "menu.ok", an object named "menu" hands "ok" to its children, and any other
            // object hands on "menu.ok" whole. Skipping one character past the segment steps over
            // the dot, which must be there because a path ending here has already returned.
            const char* rest = matched ? entry.path + length + 1 : entry.path;
            DisplayList& children = container->getDisplayList();
            for (int c = 0; c < children.size(); ++c)
                if (Character* child = children.getCharacter(c)) entries.push_back(DepthSearchEntry{child, rest});
        }
        levelStart = levelEnd;
    }
    return nullptr;
}

CharacterHandle RenderFX::find(const char* path, const CharacterHandle& start) {
    return CharacterHandle(findTarget(path, start.getCharacter()));
}

int RenderFX::findCharacters(array<CharacterHandle>& out, const CharacterHandle& start, const char* pattern,
                             int flags) {
    out.resize(0);
    if (Character* object = start.getCharacter()) collectCharacters(out, object, pattern, flags);
    return out.size();
}

void RenderFX::collectCharacters(array<CharacterHandle>& out, Character* object, const char* pattern, int flags) {
    const bool clip = object->is(AS_SPRITE);
    // These three filters cut off the whole subtree: a visible child of a hidden clip is not
    // listed, nor is anything below a non-sprite under FIND_CLIPS. A name that fails to match, by
    // contrast, drops only the object itself and its children are still visited.
    if ((flags & FIND_VISIBLE) && !object->isVisible()) return;
    if ((flags & FIND_ENABLED_CLIPS) && clip && !static_cast<SpriteInstance*>(object)->getEnabledFlag()) return;
    if ((flags & FIND_CLIPS) && !clip) return;
    const String& name = object->getName();
    bool matches = true;
    if (pattern)
        matches = (flags & FIND_EXACT_NAME) ? std::strcmp(name.c_str(), pattern) == 0
                                            : std::strstr(name.c_str(), pattern) != nullptr;
    if (matches && !((flags & FIND_NAMED) && name.size() == 0)) out.push_back(CharacterHandle(object));
    ASDisplayObjectContainer* container = asContainer(object);
    if (!container) return;
    // The handles hold nothing: the children are held while their subtrees are walked.
    DisplayList& children = container->getDisplayList();
    for (int c = 0; c < children.size(); ++c) {
        smart_ptr<Character> child = children.getCharacter(c);
        if (child) collectCharacters(out, child.get_ptr(), pattern, flags);
    }
}

namespace {

// A star for each character of the text.
String maskedText(const String& text) {
    String stars;
    // The cursor moves by decoded character and not by byte, so a two-byte "é" gives one star.
    // Decoding gives 0 at the end of the text, which ends the loop.
    const char* cursor = text.c_str();
    while (decodeNextUnicodeCharacter(&cursor)) stars += "*";
    return stars;
}

}  // namespace

int RenderFX::preloadGlyphs(const uint16_t* codes, int count, const char* fontName, int size, bool bold, bool italic,
                            const Filter* filter) {
    Player* player = m_player.get_ptr();
    if (!player || !codes || count <= 0) return 0;
    // This font exists only to carry the name and style into the preload call; the local reference
    // holds it until that call returns.
    smart_ptr<Font> font = new Font(player);
    font->setName(String(fontName ? fontName : ""));
    font->setBold(bold);
    font->setItalic(italic);
    return EditTextCharacter::preloadGlyphCodes(player->getContext(), codes, count, font.get_ptr(), size, filter);
}

int RenderFX::preloadGlyphs(const char* utf8Text, const char* fontName, int size, bool bold, bool italic,
                            const Filter* filter) {
    array<uint16_t> codes;
    const char* cursor = utf8Text ? utf8Text : "";
    while (const uint32_t code = decodeNextUnicodeCharacter(&cursor)) codes.push_back(static_cast<uint16_t>(code));
    if (codes.size() == 0) return 0;
    return preloadGlyphs(codes.data(), codes.size(), fontName, size, bold, italic, filter);
}

int RenderFX::preloadGlyphs(const CharacterHandle& start) {
    array<CharacterHandle> objects;
    // No pattern and no flags means nothing is filtered out, so hidden and unnamed objects are
    // preloaded as well.
    findCharacters(objects, start.isValid() ? start : getRootHandle(), nullptr, 0);
    for (int i = 0; i < objects.size(); ++i) objects[i].preloadGlyphs();
    return 1;
}

void RenderFX::traceHierarchy(Character* start, int flags, int depth) {
    if (!start) start = rootMovie();
    if (!start) return;
    if (depth == 0) logMsg("Hierarchy:\n");
    // An object skipped by either filter takes its subtree with it, since the return comes before
    // the children are walked.
    if ((flags & TRACE_VISIBLE) && (!start->isVisible() || start->getWorldCxForm().m_[3][0] == 0)) return;
    if ((flags & TRACE_NEEDS_ADVANCE) && !start->needsAdvance()) return;
    char indent[256];
    // Three spaces per level, capped so that the terminator still fits the buffer: depth 84 gives
    // 252, and from depth 85 on the width stays at 255.
    const int width = depth * 3 < 255 ? depth * 3 : 255;
    std::memset(indent, ' ', width);
    indent[width] = 0;
    // Only the low 32 bits are kept to suit the %x format. On a 64-bit platform the value helps
    // tell objects apart in the log but is not a full pointer.
    const unsigned address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(start));
    if (start->is(AS_EDIT_TEXT)) {
        auto* field = static_cast<EditTextCharacter*>(start);
        String text = field->getText();
        // Masked before the line is built, so the password itself does not reach the log; its
        // length still shows.
        if (field->isPassword()) text = maskedText(text);
        logMsg("%s edit: '%s' text='%s' @ 0x%x\n", indent, start->getName().c_str(), text.c_str(), address);
        return;
    }
    // Only sprites are walked into. Any other container gets a single line here and its children
    // are not listed, which also keeps the SpriteInstance cast below valid.
    if (!start->is(AS_SPRITE)) {
        logMsg("%s ch: '%s' @ 0x%x\n", indent, start->getName().c_str(), address);
        return;
    }
    logMsg("%s sprite: '%s' f=%d %s @ 0x%x\n", indent, start->getName().c_str(), start->getCurrentFrame(),
           start->getPlayState() == Character::STOP ? "STOP" : "PLAY", address);
    DisplayList& children = static_cast<SpriteInstance*>(start)->getDisplayList();
    for (int c = 0; c < children.size(); ++c) {
        // Held by reference while its subtree is walked, as in collectCharacters.
        smart_ptr<Character> child = children.getCharacter(c);
        if (child) traceHierarchy(child.get_ptr(), flags, depth + 1);
    }
}

void RenderFX::traceHierarchy(const CharacterHandle& start, int flags) { traceHierarchy(start.getCharacter(), flags); }

namespace {

MovieDefinition* rootDefinition(Character* movie) { return movie ? movie->getMovieDefinition() : nullptr; }

}  // namespace

void RenderFX::unloadTextures() {
    // The bitmaps come from the root movie's own definition, so those of other movies loaded below
    // it are not touched.
    MovieDefinition* def = rootDefinition(rootMovie());
    if (!def) return;
    for (int i = 0; i < def->getBitmapInfoCount(); ++i)
        if (BitmapInfo* bitmap = def->getBitmapInfo(i)) bitmap->unlayout();
}

namespace {

// The glyph atlases of a context: what was written into them is uploaded, and their
// textures are made.
void prepareGlyphCaches(PlayerContext* context) {
    if (!context) return;
    // The atlases are unlocked before layout is called on their bitmaps, so pending glyph writes
    // are finished before the textures are made.
    TextureCache::unlockAll(context);
    // Either provider may be missing; its slot is then null and the loop passes over it.
    TextureCache* atlases[] = {
        context->getGlyphProvider() ? context->getGlyphProvider()->getAtlas() : nullptr,
        context->getBitmapGlyphProvider() ? context->getBitmapGlyphProvider()->getAtlas() : nullptr,
    };
    for (TextureCache* atlas : atlases)
        if (BitmapInfo* bitmap = atlas ? atlas->getBitmap() : nullptr) bitmap->layout();
}

}  // namespace

void RenderFX::forceTexturesToVRAM(bool draw) {
    Root* root = currentRoot();
    MovieDefinition* def = rootDefinition(rootMovie());
    if (!root || !def) return;
    // A current root exists only through a player, so the check above also guarantees that
    // m_player is set.
    prepareGlyphCaches(m_player->getContext());
    for (int i = 0; i < def->getBitmapInfoCount(); ++i)
        if (BitmapInfo* bitmap = def->getBitmapInfo(i)) bitmap->layout();
    RenderHandler* handler = getRenderHandler();
    if (!draw || !handler) return;
    // The extra drawing has its own display pass, so this must not be called between another
    // beginDisplay and endDisplay. Only the draw option needs a render handler; the textures are
    // made without one.
    root->beginDisplay();
    for (int i = 0; i < def->getBitmapInfoCount(); ++i) {
        BitmapInfo* bitmap = def->getBitmapInfo(i);
        if (!bitmap) continue;
        // The bounds go in pairs, left and right, then top and bottom: a 64 by 32 bitmap gives 0,
        // 64, 0, 32. Texture coordinates 0 to 1 cover the whole image.
        const Rect coords(0, float(bitmap->getWidth()), 0, float(bitmap->getHeight()));
        handler->drawBitmap(Matrix(), bitmap, coords, Rect(0, 1, 0, 1), Color(255, 255, 255, 255));
    }
    root->endDisplay();
}

void RenderFX::replaceTexture(const char* exportName, TextureHandle texture, const Size* size) {
    Player* player = m_player.get_ptr();
    if (!player || !exportName) return;
    const String name(exportName);
    stringi_hash<smart_ptr<CharacterDef>>& library = player->getChardefLibrary();
    // The loop does not stop at the first hit, so several movies that export the same name all
    // take the texture. Entries that are not movies, or whose export is not a bitmap, are passed
    // over before any cast.
    for (auto it = library.begin(); it != library.end(); ++it) {
        CharacterDef* def = it->second.get_ptr();
        if (!def || !def->is(AS_MOVIE_DEF)) continue;
        smart_ptr<CharacterDef> exported = static_cast<MovieDefinitionSub*>(def)->getExportedResource(name);
        if (!exported || !exported->is(AS_BITMAP_DEF)) continue;
        BitmapInfo* bitmap = static_cast<BitmapCharacterDef*>(exported.get_ptr())->getBitmapInfo();
        if (!bitmap) continue;
        // Without a size the bitmap keeps its present dimensions, and the new texture is shown at
        // those.
        if (size) bitmap->setSize(size->m_width, size->m_height);
        bitmap->setTexture(texture);
    }
}

}  // namespace swf

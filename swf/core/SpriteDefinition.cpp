/*
 * Turns a sprite's tags into one list of execute tags per frame and passes lookups of characters,
 * fonts, bitmaps and sounds to the parent movie. sprite_loader creates the definition and read
 * gives each tag to its loader, which may call back into addExecuteTag or addFrameName. Those file
 * their data under m_loadingFrame until a show-frame tag moves it on. The frame lists own their
 * tags. Resources that a tag inside the sprite tries to add are refused and let go.
 */
#include "swf/core/SpriteDefinition.h"

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/Character.h"
#include "swf/core/ExecuteTag.h"
#include "swf/core/JpegInput.h"
#include "swf/core/Log.h"
#include "swf/core/SoundSample.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TimelineTagLoaders.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/render/Font.h"
#include "swf/runtime/Player.h"

namespace swf {

namespace {

constexpr int kShowFrame = 1;
// DefineSprite tags are not nested in real movies; past this many enclosing tags one is
// skipped, so that a file of nested sprites cannot run the reader off the stack.
constexpr int kMaxOpenTags = 16;

// getPlaylist returns a reference, so its answer for a frame out of range has to be a list that
// outlives the call.
const array<ExecuteTag*>& noTags() {
    static const array<ExecuteTag*> s_empty;
    return s_empty;
}

// Lets go of what a refused tag made (it starts without a reference).
template <class T>
void release(T* object) {
    // Taking and dropping one reference frees an object whose count is 0, while one held elsewhere
    // survives.
    smart_ptr<T> drop(object);
}

}  // namespace

SpriteDefinition::SpriteDefinition(Player* player, MovieDefinitionSub* parent)
    : MovieDefinitionSub(player), m_parent(parent) {
    // Without a parent the definition is completed here: one frame, already counted as loaded,
    // holding a plain ExecuteTag.
    if (parent) return;
    m_frameCount = 1;
    m_loadingFrame = 1;
    if (holdFrame(0)) m_playlists[0].push_back(new ExecuteTag());
}

SpriteDefinition::~SpriteDefinition() {
    // The loop in read stops once this is set.
    m_destroying = true;
    for (array<ExecuteTag*>& frame : m_playlists) {
        for (ExecuteTag* tag : frame) delete tag;
        frame.resize(0);
    }
    m_playlists.resize(0);
    m_currentLabels = nullptr;
    m_namedFrames.clear();
}

bool SpriteDefinition::is(int typeId) const { return typeId == AS_SPRITE_DEF || MovieDefinitionSub::is(typeId); }

void SpriteDefinition::read(Stream* in) {
    const int end = in->getTagEndPosition();
    m_frameCount = in->readU16();
    // A declared count of 0 becomes 1, so the index passed to holdFrame is never -1.
    if (m_frameCount == 0) m_frameCount = 1;
    if (!holdFrame(m_frameCount - 1)) {
        logError("error: a sprite declares %d frames, more than memory holds\n", m_frameCount);
        // Falls back to the lists that do exist, but never below one frame.
        m_frameCount = m_playlists.size() > 0 ? m_playlists.size() : 1;
    }
    while (!m_destroying && in->getPosition() < end) {
        const int start = in->getPosition();
        const int code = in->openTag();
        if (code == kShowFrame) {
            showFrame();
        } else {
            TagLoader loader = nullptr;
            if (getTagLoader(code, &loader))
                loader(in, code, this);
            else
                logMsg("*** no tag loader for type %d\n", code);
        }
        // A tag without a loader is closed as well, so the count of open tags that sprite_loader
        // tests stays balanced.
        in->closeTag();
        // Past the end of the data the stream stands still and reads zeros, while the
        // sprite's declared end may lie further on.
        if (in->getPosition() <= start) {
            logError("error: sprite data ends before the sprite's end; the rest is not read\n");
            break;
        }
    }
}

bool SpriteDefinition::holdFrame(int frame) {
    if (frame < m_playlists.size()) return true;
    // The argument is an index, so frame 4 needs five lists.
    return m_playlists.resize(frame + 1);
}

void SpriteDefinition::showFrame() {
    if (!keepsLoadingFrame()) {
        if (firstDroppedFrame())
            logMsg("warning: a sprite has more than %d frames; the later ones are not kept\n", kMaxFrames);
        // Returns without calling nextLoadingFrame, so a frame that is not kept gets no list and
        // does not raise m_frameCount.
        return;
    }
    // With 3 frames declared and m_loadingFrame at 3, a list with index 3 is made and the count
    // becomes 4. If the list cannot be made, neither number changes.
    if (m_loadingFrame >= m_frameCount) {
        if (!holdFrame(m_loadingFrame)) return;
        if (!m_extraFramesLogged) {
            logMsg("warning: a sprite has more frames than the %d it declares; they are kept\n", m_frameCount);
            m_extraFramesLogged = true;
        }
        m_frameCount = m_loadingFrame + 1;
    }
    nextLoadingFrame();
}

Character* SpriteDefinition::createCharacterInstance(Character* parent, int id) {
    Player* player = getPlayer();
    if (!player) return nullptr;
    return player->createSpriteInstance(this, parent ? parent->getRootMovie() : nullptr, parent, id);
}

void SpriteDefinition::instanciateClass(Character* instance) const {
    if (MovieDefinitionSub* parent = getParent()) parent->instanciateClass(instance);
}

// The parent of a nested sprite is itself a sprite, so the question climbs until a definition of
// another kind answers. Without a parent the version is 0.
int SpriteDefinition::getVersion() const {
    MovieDefinitionSub* parent = getParent();
    return parent ? parent->getVersion() : 0;
}

float SpriteDefinition::getFrameRate() const {
    MovieDefinitionSub* parent = getParent();
    return parent ? parent->getFrameRate() : 0.0f;
}

const array<ExecuteTag*>& SpriteDefinition::getPlaylist(int frame) const {
    // Both upper bounds are needed: after a failed allocation m_frameCount can be 1 while there
    // are no lists.
    return frame >= 0 && frame < m_frameCount && frame < m_playlists.size() ? m_playlists[frame] : noTags();
}

// The list is empty for any frame because addInitAction refuses such tags.
const array<ExecuteTag*>& SpriteDefinition::getInitActions(int) const { return noTags(); }

bool SpriteDefinition::getLabeledFrame(const StringI& label, int* frame) const {
    int found = 0;
    if (!m_namedFrames.get(StringIPointer(&label), &found)) return false;
    // Callers that only ask whether the label exists may pass null.
    if (frame) *frame = found;
    return true;
}

// Built on the first request and then shared by later callers until addFrameName drops it.
ASArray* SpriteDefinition::getCurrentLabels() {
    if (m_currentLabels) return m_currentLabels.get_ptr();
    Player* player = getPlayer();
    if (!player) return nullptr;
    m_currentLabels = buildFrameLabels(player, m_namedFrames);
    return m_currentLabels.get_ptr();
}

void SpriteDefinition::addExecuteTag(ExecuteTag* tag) {
    if (!tag) return;
    // Takes ownership: the tag is either stored or deleted. The tests run left to right, so the
    // list is indexed only after holdFrame has made sure it exists.
    if (!keepsLoadingFrame() || !holdFrame(m_loadingFrame) || !m_playlists[m_loadingFrame].push_back(tag)) delete tag;
}

void SpriteDefinition::addFrameName(const char* name) {
    Player* player = getPlayer();
    if (!player || !name || !keepsLoadingFrame()) return;
    // The map key is built from a pointer, so it needs the string kept by the player's cache; a
    // local String would be gone after this call.
    const String* interned = player->getStringCache().get(String(name));
    int oldFrame = 0;
    if (m_namedFrames.get(StringIPointer(interned), &oldFrame)) {
        logError("addFrameName(%d, '%s') -- frame name already assigned to frame %d; overriding\n", m_loadingFrame,
                 name, oldFrame);
    }
    m_namedFrames[StringIPointer(interned)] = m_loadingFrame;
    // The cached array no longer matches the names, so the next getCurrentLabels builds a new one.
    m_currentLabels = nullptr;
}

smart_ptr<CharacterDef> SpriteDefinition::getExportedResource(const String& name) const {
    MovieDefinitionSub* parent = getParent();
    return parent ? parent->getExportedResource(name) : smart_ptr<CharacterDef>();
}

CharacterDef* SpriteDefinition::getCharacterDef(int id) const {
    MovieDefinitionSub* parent = getParent();
    return parent ? parent->getCharacterDef(id) : nullptr;
}

Font* SpriteDefinition::getFont(int id) const {
    MovieDefinitionSub* parent = getParent();
    return parent ? parent->getFont(id) : nullptr;
}

BitmapCharacterDef* SpriteDefinition::getBitmapCharacter(int id) const {
    MovieDefinitionSub* parent = getParent();
    return parent ? parent->getBitmapCharacter(id) : nullptr;
}

SoundSample* SpriteDefinition::getSoundSample(int id) const {
    MovieDefinitionSub* parent = getParent();
    return parent ? parent->getSoundSample(id) : nullptr;
}

void SpriteDefinition::addCharacter(int, CharacterDef* def) {
    logError("addCharacter tag appears in sprite tags!\n");
    // A loader such as define_sound_loader keeps no reference to what it hands over, so refusing
    // an object must also free it.
    release(def);
}

void SpriteDefinition::addFont(int, Font* font) {
    logError("addFont tag appears in sprite tags!\n");
    release(font);
}

void SpriteDefinition::addInitAction(int, ExecuteTag* tag) {
    logError("SpriteDefinition::addInitAction called!  Ignored.\n");
    // Execute tags are deleted directly, as in the destructor, and do not go through release.
    delete tag;
}

void SpriteDefinition::addBitmapCharacter(int, BitmapCharacterDef* bitmap) {
    logError("add_bc appears in sprite tags!\n");
    release(bitmap);
}

void SpriteDefinition::addSoundSample(int, SoundSample* sample) {
    logError("add sam appears in sprite tags!\n");
    release(sample);
}

void SpriteDefinition::exportResource(const String&, CharacterDef*) { logError("can't export from sprite\n"); }

// Takes the loader over and deletes it at once, so the caller must not use it afterwards.
void SpriteDefinition::setJpegLoader(jpeg::input* loader) { delete loader; }

void sprite_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    // Nested sprites come back here through read, each level using more stack. At 16 open tags a
    // sprite is still read; at 17 it is skipped.
    if (in->getOpenTagCount() > kMaxOpenTags) {
        logError("sprite_loader: sprite %d is nested %d tags deep; skipped\n", id, in->getOpenTagCount());
        return;
    }
    // The smart pointer keeps the definition alive through read and until the movie takes it. If
    // the movie is itself a sprite, addCharacter refuses the definition and it is freed on return.
    smart_ptr<SpriteDefinition> sprite = new SpriteDefinition(movie->getPlayer(), movie);
    sprite->read(in);
    movie->addCharacter(id, sprite.get_ptr());
}

}  // namespace swf

#pragma once
// The definition of a movie clip's own timeline: frames of execute tags and frame labels,
// read from a DefineSprite tag (39) or made empty at run time. The same tag loaders fill
// it as fill a movie; everything that is not a timeline (characters, fonts, bitmaps,
// sounds, exports, version, frame rate) belongs to the definition that holds the sprite,
// which it asks, and dictionary tags inside a sprite are refused with a log line (what
// they made is freed).
//
// A sprite made at run time has no parent: one frame, holding one tag that does nothing.

#include "swf/core/Array.h"
#include "swf/core/FrameLabels.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/PinnedPtr.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class SpriteDefinition : public MovieDefinitionSub {
public:
    // The parent is not a counted reference: it holds the sprite through its dictionary.
    // A sprite kept past its parent (an instance a script still holds) sees no parent.
    SpriteDefinition(Player* player, MovieDefinitionSub* parent);
    ~SpriteDefinition() override;

    // The rest of a DefineSprite tag after the id: the frame count (0 becomes 1), then
    // the tags up to the end of the DefineSprite tag. More ShowFrame tags than the count
    // add frames (logged).
    void read(Stream* in);

    MovieDefinitionSub* getParent() const { return m_parent.get_ptr(); }

    // CharacterDef.
    bool is(int typeId) const override;
    // A movie clip of this sprite from the player, on the parent's root movie.
    Character* createCharacterInstance(Character* parent, int id) override;
    // The symbol class comes from the movie that holds the sprite.
    void instanciateClass(Character* instance) const override;

    // MovieDefinition.
    int getVersion() const override;
    float getWidthPixels() const override { return 1.0f; }
    float getHeightPixels() const override { return 1.0f; }
    float getFrameRate() const override;
    Root* createInstance() override { return nullptr; }
    void visitImportedMovies(ImportVisitor*) override {}
    int getBitmapInfoCount() const override { return 0; }
    BitmapInfo* getBitmapInfo(int) const override { return nullptr; }

    // MovieDefinitionSub: the timeline is the sprite's own.
    const array<ExecuteTag*>& getPlaylist(int frame) const override;
    const array<ExecuteTag*>& getInitActions(int frame) const override;
    bool getLabeledFrame(const StringI& label, int* frame) const override;
    ASArray* getCurrentLabels() override;
    void addExecuteTag(ExecuteTag* tag) override;
    // Logs an override when the name (without regard to case) already names a frame.
    void addFrameName(const char* name) override;
    bool hasInitActions() const override { return false; }

    // The parent's dictionaries (nothing without a parent).
    smart_ptr<CharacterDef> getExportedResource(const String& name) const override;
    CharacterDef* getCharacterDef(int id) const override;
    Font* getFont(int id) const override;
    BitmapCharacterDef* getBitmapCharacter(int id) const override;
    SoundSample* getSoundSample(int id) const override;

    // What a sprite does not hold: ignored, or refused with a log line.
    void addSymbolClass(int, const String&) override {}
    void addScene(int, const String&) override {}
    void addFrameLabel(int, const String&) override {}
    void addABC(String&, abc_def*) override {}
    void addImport(const String&, int, const String&) override {}
    void addBitmapInfo(BitmapInfo*) override {}
    void addCharacter(int id, CharacterDef* def) override;
    void addFont(int id, Font* font) override;
    void addInitAction(int spriteId, ExecuteTag* tag) override;
    void addBitmapCharacter(int id, BitmapCharacterDef* bitmap) override;
    void addSoundSample(int id, SoundSample* sample) override;
    void exportResource(const String& name, CharacterDef* def) override;
    // The decoder is taken and deleted: a sprite keeps no JPEG tables.
    void setJpegLoader(jpeg::input* loader) override;
    jpeg::input* getJpegLoader() const override { return nullptr; }
    int getCreateBitmaps() const override { return 0; }
    int getCreateFontShapes() const override { return 0; }

    // Frame lists held (beyond the frame count when trailing tags had no ShowFrame).
    int getFrameListCount() const { return m_playlists.size(); }
    const NamedFrames& getNamedFrames() const { return m_namedFrames; }

private:
    // Makes the frame lists hold `frame`; false when memory cannot hold them.
    bool holdFrame(int frame);
    void showFrame();

    weak_ptr<MovieDefinitionSub> m_parent;
    array<array<ExecuteTag*>> m_playlists;
    NamedFrames m_namedFrames;
    // Pinned: the labels are script objects that only the definition holds.
    pinned_ptr<ASArray> m_currentLabels;
    bool m_extraFramesLogged = false;
};

}  // namespace swf

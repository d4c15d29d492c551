#pragma once
// The definition that tag loaders fill: a movie (MovieDefImpl) or a sprite read from a
// DefineSprite tag (SpriteDefinition). It holds the timeline's frame count, the frame
// being read, the stream-sound fields, the FileAttributes bits and the depth tables the
// place tags consult while they are read; the dictionaries, frame lists and labels are the
// implementations'.
//
// A loading frame past the frame count never writes outside the frame lists: the
// implementations grow their lists (and the count) for the extra frames, up to the
// kMaxFrames a 16-bit frame count numbers; the tags of later frames are dropped.

#include "swf/core/Array.h"
#include "swf/core/Hash.h"
#include "swf/core/MovieDefinition.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class ASArray;
class BitmapCharacterDef;
class CxForm;
class ExecuteTag;
class Font;
class Matrix;
class SoundSample;
class StringI;
class abc_def;

namespace jpeg {
class input;
}

class MovieDefinitionSub : public MovieDefinition {
public:
    static constexpr int kMaxFrames = 65535;

    explicit MovieDefinitionSub(Player* player);
    ~MovieDefinitionSub() override;

    bool is(int typeId) const override;
    int getFrameCount() const override { return m_frameCount; }

    // The frame's execute tags; an empty list outside the frames.
    virtual const array<ExecuteTag*>& getPlaylist(int frame) const = 0;
    virtual const array<ExecuteTag*>& getInitActions(int frame) const = 0;
    // A new strong reference, or null.
    virtual smart_ptr<CharacterDef> getExportedResource(const String& name) const = 0;
    virtual CharacterDef* getCharacterDef(int id) const = 0;
    virtual bool getLabeledFrame(const StringI& label, int* frame) const = 0;
    // The labels as FrameLabel objects sorted by frame (built on the first request).
    virtual ASArray* getCurrentLabels() = 0;
    virtual void addSymbolClass(int id, const String& name) = 0;
    virtual void addScene(int frame, const String& name) = 0;
    virtual void addFrameLabel(int frame, const String& label) = 0;
    virtual void addABC(String& name, abc_def* block) = 0;
    virtual void addCharacter(int id, CharacterDef* def) = 0;
    virtual void addFont(int id, Font* font) = 0;
    virtual Font* getFont(int id) const = 0;
    // The definition takes the tag.
    virtual void addExecuteTag(ExecuteTag* tag) = 0;
    virtual void addInitAction(int spriteId, ExecuteTag* tag) = 0;
    virtual bool hasInitActions() const = 0;
    virtual void addFrameName(const char* name) = 0;
    // The definition takes the decoder.
    virtual void setJpegLoader(jpeg::input* loader) = 0;
    virtual jpeg::input* getJpegLoader() const = 0;
    virtual BitmapCharacterDef* getBitmapCharacter(int id) const = 0;
    virtual void addBitmapCharacter(int id, BitmapCharacterDef* bitmap) = 0;
    virtual SoundSample* getSoundSample(int id) const = 0;
    virtual void addSoundSample(int id, SoundSample* sample) = 0;
    virtual void exportResource(const String& name, CharacterDef* def) = 0;
    virtual void addImport(const String& url, int id, const String& symbol) = 0;
    virtual void addBitmapInfo(BitmapInfo* bitmap) = 0;
    virtual int getCreateBitmaps() const = 0;
    virtual int getCreateFontShapes() const = 0;
    virtual bool isMultiThread() const { return false; }

    int getLoadingFrame() const { return m_loadingFrame; }
    bool isDestroying() const { return m_destroying; }

    // Stream sound (SoundStreamHead): -1 without one.
    int getStreamSoundId() const { return m_streamSoundId; }
    void setStreamSound(int id, int format) {
        m_streamSoundId = id;
        m_streamSoundFormat = format;
    }
    int getStreamSoundFormat() const { return m_streamSoundFormat; }
    int getStreamSoundFirstFrame() const { return m_streamSoundFirstFrame; }
    void setStreamSoundFirstFrame(int frame) { m_streamSoundFirstFrame = frame; }

    // The FileAttributes bits.
    bool hasMetadata() const { return m_hasMetadata; }
    bool isAS3() const { return m_isAS3; }
    void setFileAttributes(bool hasMetadata, bool isAS3) {
        m_hasMetadata = hasMetadata;
        m_isAS3 = isAS3;
    }

    // The last colour transform and matrix placed at each depth while the place tags are
    // read (pointers into the tags' own storage).
    hash<int, CxForm*>& getDepthCxForms() { return m_depthCxForms; }
    hash<int, Matrix*>& getDepthMatrices() { return m_depthMatrices; }

protected:
    // A ShowFrame tag ended the loading frame.
    void nextLoadingFrame() { ++m_loadingFrame; }
    // Whether the timeline keeps the loading frame (one below kMaxFrames).
    bool keepsLoadingFrame() const { return m_loadingFrame < kMaxFrames; }
    // A ShowFrame ended a frame that is not kept: true the first time, to be logged then.
    bool firstDroppedFrame() {
        if (m_droppedFramesLogged) return false;
        m_droppedFramesLogged = true;
        return true;
    }

    int m_frameCount = 1;
    int m_loadingFrame = 0;
    bool m_destroying = false;

private:
    int m_streamSoundId = -1;
    int m_streamSoundFormat = 0;
    int m_streamSoundFirstFrame = -1;
    bool m_hasMetadata = false;
    bool m_isAS3 = false;
    bool m_droppedFramesLogged = false;
    hash<int, CxForm*> m_depthCxForms;
    hash<int, Matrix*> m_depthMatrices;
};

}  // namespace swf

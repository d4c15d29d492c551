#pragma once
// A placed video (class type AS_VIDEO_INST): the stream's size (1 x 1 without a
// definition) and the source a script attached with attachVideo (or, in ActionScript 3,
// attachNetStream). It neither advances nor
// draws anything. In an ActionScript 3 movie it is an instance of flash.media.Video when
// the class library has registered that class.

#include <cstdint>

#include "swf/core/Character.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class VideoStreamDefinition;

class VideoStreamInstance : public Character {
public:
    VideoStreamInstance(Player* player, VideoStreamDefinition* def, Character* parent, int id);
    ~VideoStreamInstance() override;

    bool is(int typeId) const override;
    CharacterDef* getCharacterDef() override;
    void advance(float deltaSeconds) override;
    void display() override;
    // Own members first; then "attachVideo", whatever its case, is the native.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;

    int getVideoWidth() const { return m_width; }
    int getVideoHeight() const { return m_height; }
    // Kept in 16 bits each.
    void setVideoSize(int width, int height) {
        m_width = static_cast<uint16_t>(width);
        m_height = static_cast<uint16_t>(height);
    }
    ASObject* getAttachedVideo() const { return m_attached.get_ptr(); }
    // The source (a video or a stream) the video shows; null detaches it.
    void setAttachedVideo(ASObject* source) { m_attached = source; }

    // attachVideo(source): exactly one argument (else logged); an object becomes the
    // attached source, any other value clears it.
    static void attachVideo(const FunctionCall& call);

private:
    uint16_t m_width = 1;
    uint16_t m_height = 1;
    smart_ptr<VideoStreamDefinition> m_def;
    smart_ptr<ASObject> m_attached;
};

}  // namespace swf

#pragma once
// A video stream of a movie (DefineVideoStream, tag 60), with one slot per frame that
// VideoFrame tags (61) mark. Frame data is not kept and nothing is decoded: placed
// instances have the stream's size and draw nothing.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/CharacterDef.h"

namespace swf {

class MovieDefinition;

class VideoStreamDefinition : public CharacterDef {
public:
    explicit VideoStreamDefinition(Player* player);

    bool is(int typeId) const override;
    // Tag 60: the header after the id. Tag 61: the frame number after the stream id; a
    // frame number not below the frame count is ignored (logged).
    void read(Stream* in, int tagType, MovieDefinition* movie);
    // (0, width, 0, height).
    void getBound(Rect* bound) override;
    Character* createCharacterInstance(Character* parent, int id) override;

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getDeblocking() const { return m_deblocking; }
    bool getSmoothing() const { return m_smoothing; }
    int getCodecId() const { return m_codecId; }
    int getFrameCount() const { return m_frames.size(); }

private:
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint8_t m_deblocking = 0;
    bool m_smoothing = false;
    uint8_t m_codecId = 0;
    // Always null: the frames' data is skipped.
    array<void*> m_frames;
};

}  // namespace swf

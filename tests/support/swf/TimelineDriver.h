#pragma once
// A minimal timeline for tests of the timeline tags: a movie clip over its own display
// list and the dictionary of a movie or sprite definition. It runs a frame's tags, jumps
// forward (the frames between in state mode) and back (undoing frames, last tag first),
// and records every operation the tags and button actions ask of it before doing it.

#include <string>
#include <vector>

#include "swf/core/Color.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {
class CxForm;
class ExecuteTag;
class Matrix;
class MovieDefinitionSub;
struct Effect;
struct swf_event;
}  // namespace swf

namespace swftest {

struct TimelineCall {
    enum Op { ADD, MOVE, REPLACE, REMOVE, BACKGROUND, QUEUE_ACTIONS, RUN_ACTIONS };

    Op op = ADD;
    int id = -1;
    int depth = -1;
    std::string name;
    bool replaceIfOccupied = false;
    // The records handed over (null when the tag passed none).
    const swf::CxForm* cxform = nullptr;
    const swf::Matrix* matrix = nullptr;
    const swf::Effect* effect = nullptr;
    float ratio = 0;
    int clipDepth = 0;
    std::vector<swf::swf_event*> events;
    swf::Color color;
    // The blocks queued or run.
    std::vector<swf::ActionBuffer*> buffers;
};

class TimelineDriver : public swf::SpriteInstance {
public:
    TimelineDriver(swf::Player* player, swf::MovieDefinitionSub* timeline);

    swf::MovieDefinitionSub* getTimeline() const { return m_timeline; }

    // Runs the frame's tags and makes it the current frame.
    void enterFrame(int frame);
    bool gotoFrame(int frame) override;
    int getCurrentFrame() const override { return m_current; }
    int getFrameCount() const override;
    void executeFrameTags(int frame, bool stateOnly) override;
    // The frame's tags undone, last first.
    void executeFrameTagsReverse(int frame);
    swf::ExecuteTag* findPreviousReplaceOrAddTag(int frame, int depth, int id) override;

    swf::Character* addDisplayObject(uint16_t id, const swf::String& name, const swf::array<swf::swf_event*>& events,
                                     int depth, bool replaceIfDepthIsOccupied, const swf::CxForm* cxform,
                                     const swf::Matrix* matrix, const swf::Effect* effect, float ratio,
                                     uint16_t clipDepth) override;
    void moveDisplayObject(int depth, const swf::CxForm* cxform, const swf::Matrix* matrix, const swf::Effect* effect,
                           float ratio, uint16_t clipDepth) override;
    void replaceDisplayObject(uint16_t id, const char* name, int depth, const swf::CxForm* cxform,
                              const swf::Matrix* matrix, const swf::Effect* effect, float ratio,
                              uint16_t clipDepth) override;
    using swf::SpriteInstance::replaceDisplayObject;
    void removeDisplayObject(int depth, int id) override;
    using swf::SpriteInstance::removeDisplayObject;
    void setBackgroundColor(const swf::Color& color) override;
    float getBackgroundAlpha() const override { return backgroundAlpha; }
    void addActionBuffer(swf::ActionBuffer* buffer) override;
    void doActions(const swf::array<swf::ActionBuffer*>& buffers) override;
    swf::MovieDefinition* getMovieDefinition() override;

    // One line per child in depth order: "depth id name x y alpha-multiplier ratio".
    std::vector<std::string> displayState();
    // The child at the depth, or null.
    swf::Character* at(int depth);
    // The calls of one kind, in order.
    std::vector<TimelineCall> callsOf(TimelineCall::Op op) const;

    std::vector<TimelineCall> calls;
    float backgroundAlpha = 1.0f;

private:
    swf::Character* instantiate(int id, const char* name);

    swf::MovieDefinitionSub* m_timeline;
    int m_current = 0;
};

}  // namespace swftest

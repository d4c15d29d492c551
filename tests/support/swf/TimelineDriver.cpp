/*
 * Plays the control tags of one definition against a real display list and logs what they ask for.
 * enterFrame and gotoFrame choose the frames, executeFrameTags and executeFrameTagsReverse pass
 * this object to the tags, and the tags call back into overrides such as addDisplayObject and
 * doActions. Such an override pushes a TimelineCall onto calls before it touches the display list
 * or the base class, so a request that then changes nothing is still logged. Jumps are measured
 * from m_current, which is updated after the target frame's tags have run.
 */
#include "tests/support/swf/TimelineDriver.h"

#include <cstdio>

#include "swf/core/CharacterDef.h"
#include "swf/core/CxForm.h"
#include "swf/core/ExecuteTag.h"
#include "swf/core/Matrix.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/render/Effect.h"
#include "swf/runtime/PlacementBudget.h"

namespace swftest {

namespace {

// Stores the cxform, matrix and effect pointers, not copies of the records, so a logged call can
// be dereferenced only while the owner of those records is alive.
TimelineCall placement(TimelineCall::Op op, int id, int depth, const swf::CxForm* cxform, const swf::Matrix* matrix,
                       const swf::Effect* effect, float ratio, int clipDepth) {
    TimelineCall call;
    call.op = op;
    call.id = id;
    call.depth = depth;
    call.cxform = cxform;
    call.matrix = matrix;
    call.effect = effect;
    call.ratio = ratio;
    call.clipDepth = clipDepth;
    return call;
}

}  // namespace


TimelineDriver::TimelineDriver(swf::Player* player, swf::MovieDefinitionSub* timeline)
    : swf::SpriteInstance(player, timeline, nullptr, nullptr, -1), m_timeline(timeline) {}

// Neither checks the range nor undoes the old frame. Use it to start a timeline: m_current begins
// at 0, so gotoFrame(0) on a new driver returns true without running a tag.
void TimelineDriver::enterFrame(int frame) {
    executeFrameTags(frame, false);
    m_current = frame;
}

int TimelineDriver::getFrameCount() const { return m_timeline ? m_timeline->getFrameCount() : 0; }

bool TimelineDriver::gotoFrame(int target) {
    if (target < 0 || target >= getFrameCount()) return false;
    if (target == m_current) return true;
    if (target < m_current) {
        // Going from 4 to 1 undoes frames 4, 3 and 2. Frame 1 is not undone, but its tags run
        // again below.
        for (int frame = m_current; frame > target; --frame) executeFrameTagsReverse(frame);
    } else {
        // The current frame's tags have already run, so going from 1 to 4 runs 2 and 3 in state
        // mode and leaves 4 for the full run below.
        for (int frame = m_current + 1; frame < target; ++frame) executeFrameTags(frame, true);
    }
    // Emptied after the frames between and before the target, so that actions queued earlier do
    // not mix with those of the target frame.
    getActionList().resize(0);
    executeFrameTags(target, false);
    m_current = target;
    return true;
}

void TimelineDriver::executeFrameTags(int frame, bool stateOnly) {
    if (!m_timeline) return;
    // Keeps the driver alive until the loop ends, even if a tag drops the last other reference to
    // it.
    swf::smart_ptr<swf::Character> hold(this);
    // One frame run, as a sprite's own.
    swf::PlacementBudget budget;
    const swf::array<swf::ExecuteTag*>& tags = m_timeline->getPlaylist(frame);
    for (int i = 0; i < tags.size(); ++i) {
        if (stateOnly)
            tags[i]->executeState(this);
        else
            tags[i]->execute(this);
    }
}

void TimelineDriver::executeFrameTagsReverse(int frame) {
    if (!m_timeline) return;
    const swf::array<swf::ExecuteTag*>& tags = m_timeline->getPlaylist(frame);
    // A later tag may build on an earlier one, such as a move after an add at the same depth, so
    // the move has to be undone first.
    for (int i = tags.size() - 1; i >= 0; --i) tags[i]->executeStateReverse(this, frame);
}

// Searches backwards from frame - 1, and from the last tag within each frame, so the first match
// is the latest placement before the frame. Tags of the frame itself are not considered.
swf::ExecuteTag* TimelineDriver::findPreviousReplaceOrAddTag(int frame, int depth, int id) {
    if (!m_timeline) return nullptr;
    // Depth fills the high 16 bits and id the low 16: depth 2 with id 5 gives 0x00020005. The mask
    // stops a negative id from overwriting the depth, and the layout must match what the tags
    // return.
    const int key = static_cast<int>((uint32_t(depth) << 16) | (uint32_t(id) & 0xFFFF));
    for (int f = frame - 1; f >= 0; --f) {
        const swf::array<swf::ExecuteTag*>& tags = m_timeline->getPlaylist(f);
        for (int i = tags.size() - 1; i >= 0; --i) {
            if (tags[i]->getDepthIdOfReplaceOrAddTag() == key) return tags[i];
        }
    }
    return nullptr;
}

// Gives null when there is no timeline or the dictionary lacks the id. A null or empty name leaves
// the child's name as it was created.
swf::Character* TimelineDriver::instantiate(int id, const char* name) {
    swf::CharacterDef* def = m_timeline ? m_timeline->getCharacterDef(id) : nullptr;
    swf::Character* child = def ? def->createCharacterInstance(this, id) : nullptr;
    if (child && name && *name) child->setName(swf::String(name));
    return child;
}

swf::Character* TimelineDriver::addDisplayObject(uint16_t id, const swf::String& name,
                                                 const swf::array<swf::swf_event*>& events, int depth,
                                                 bool replaceIfDepthIsOccupied, const swf::CxForm* cxform,
                                                 const swf::Matrix* matrix, const swf::Effect* effect, float ratio,
                                                 uint16_t clipDepth) {
    TimelineCall call = placement(TimelineCall::ADD, id, depth, cxform, matrix, effect, ratio, clipDepth);
    call.name = name.c_str();
    call.replaceIfOccupied = replaceIfDepthIsOccupied;
    call.events.assign(events.begin(), events.end());
    calls.push_back(call);

    swf::Character* child = instantiate(id, name.c_str());
    if (!child) return nullptr;
    getDisplayList().addDisplayObject(child, depth, replaceIfDepthIsOccupied, cxform, matrix, effect, ratio,
                                      clipDepth);
    return child;
}

void TimelineDriver::moveDisplayObject(int depth, const swf::CxForm* cxform, const swf::Matrix* matrix,
                                       const swf::Effect* effect, float ratio, uint16_t clipDepth) {
    // A move addresses whatever stands at the depth, so the log carries -1 in place of an id.
    calls.push_back(placement(TimelineCall::MOVE, -1, depth, cxform, matrix, effect, ratio, clipDepth));
    getDisplayList().moveDisplayObject(depth, cxform, matrix, effect, ratio, clipDepth);
}

void TimelineDriver::replaceDisplayObject(uint16_t id, const char* name, int depth, const swf::CxForm* cxform,
                                          const swf::Matrix* matrix, const swf::Effect* effect, float ratio,
                                          uint16_t clipDepth) {
    TimelineCall call = placement(TimelineCall::REPLACE, id, depth, cxform, matrix, effect, ratio, clipDepth);
    // A std::string cannot be built from a null pointer, so a missing name is logged as empty.
    call.name = name ? name : "";
    calls.push_back(call);
    // If no child can be made, the one already at this depth stays in place.
    if (swf::Character* child = instantiate(id, name))
        getDisplayList().replaceDisplayObject(child, depth, cxform, matrix, effect, ratio, clipDepth);
}

void TimelineDriver::removeDisplayObject(int depth, int id) {
    calls.push_back(placement(TimelineCall::REMOVE, id, depth, nullptr, nullptr, nullptr, 0, 0));
    getDisplayList().removeDisplayObject(depth, id);
}

void TimelineDriver::setBackgroundColor(const swf::Color& color) {
    TimelineCall call;
    call.op = TimelineCall::BACKGROUND;
    call.color = color;
    calls.push_back(call);
}

void TimelineDriver::addActionBuffer(swf::ActionBuffer* buffer) {
    TimelineCall call;
    call.op = TimelineCall::QUEUE_ACTIONS;
    call.buffers.push_back(buffer);
    calls.push_back(call);
    // The qualified name reaches the base version; an unqualified call would recurse into this
    // override.
    swf::SpriteInstance::addActionBuffer(buffer);
}

void TimelineDriver::doActions(const swf::array<swf::ActionBuffer*>& buffers) {
    TimelineCall call;
    call.op = TimelineCall::RUN_ACTIONS;
    call.buffers.assign(buffers.begin(), buffers.end());
    calls.push_back(call);
    swf::SpriteInstance::doActions(buffers);
}

swf::MovieDefinition* TimelineDriver::getMovieDefinition() { return m_timeline; }

std::vector<std::string> TimelineDriver::displayState() {
    std::vector<std::string> lines;
    swf::DisplayList& list = getDisplayList();
    for (int i = 0; i < list.size(); ++i) {
        swf::Character* child = list.getCharacter(i);
        const swf::Matrix& m = child->getMatrix();
        char line[160];
        // A child at depth 1 with id 5, named box and placed at 10, 20 gives "1 5 box 10 20 1 0"
        // when its alpha multiplier is 1 and its ratio 0. A very long name is cut at the buffer's
        // end and takes the numbers with it.
        std::snprintf(line, sizeof line, "%d %d %s %g %g %g %g", child->getDepth(), child->getId(),
                      child->getName().c_str(), double(m.m02), double(m.m12),
                      double(child->getCxForm().m_[swf::CxForm::ALPHA][swf::CxForm::MULT]), double(child->getRatio()));
        lines.push_back(line);
    }
    return lines;
}

swf::Character* TimelineDriver::at(int depth) { return getDisplayList().getCharacterAtDepth(depth); }

std::vector<TimelineCall> TimelineDriver::callsOf(TimelineCall::Op op) const {
    std::vector<TimelineCall> found;
    for (const TimelineCall& call : calls)
        if (call.op == op) found.push_back(call);
    return found;
}

}  // namespace swftest

#pragma once
// The base of the tags a timeline frame holds (placements, removals, actions, sounds, the
// background colour). A timeline calls execute on each tag of a frame it enters, rebuilds
// the display state with executeState when it jumps, and undoes frames with
// executeStateReverse when it steps back. The movie or sprite definition that read a tag
// owns it and deletes it with itself.

#include "swf/core/Memory.h"

namespace swf {

class Character;

class ExecuteTag {
public:
    SWF_PLAYER_ALLOCATED

    ExecuteTag() = default;
    ExecuteTag(const ExecuteTag&) = delete;
    ExecuteTag& operator=(const ExecuteTag&) = delete;
    virtual ~ExecuteTag();

    // `target` is the sprite (or root movie) whose timeline holds the tag.
    virtual void execute(Character* target);
    virtual void executeState(Character* target);
    // executeState by default.
    virtual void executeStateReverse(Character* target, int frame);
    virtual bool isRemoveTag() const;
    virtual bool isActionTag() const;
    virtual int getDepthIdOfReplaceOrAddTag() const;
    virtual int getDepth() const;
    virtual int getActionOffset() const;
    virtual bool isPlaceTag() const;
};

}  // namespace swf

/*
 * Parses action blocks into tags and hands them to the movie, either as an execute tag or as an
 * init action under a sprite id. Executing a tag runs no script itself: it passes the clip a
 * pointer to the block the tag holds.
 */
#include "swf/vm/DoAction.h"

#include "swf/core/Character.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Stream.h"

namespace swf {

do_action::~do_action() = default;

void do_action::read(Stream* in) { m_buffer.read(in); }

void do_action::execute(Character* target) {
    if (target) target->addActionBuffer(&m_buffer);
}

bool do_action::isActionTag() const { return true; }

int do_action::getActionOffset() const { return m_buffer.getFileOffset(); }

void do_action_loader(Stream* in, int, MovieDefinitionSub* movie) {
    do_action* tag = new do_action();
    tag->read(in);
    movie->addExecuteTag(tag);
}

void do_init_action_loader(Stream* in, int, MovieDefinitionSub* movie) {
    // The id takes two bytes; with 1 left, reading it would run past the tag's end.
    if (in->getTagEndPosition() - in->getPosition() < 2) {
        logError("error: DoInitAction tag without a sprite id; skipped\n");
        return;
    }
    const int spriteId = in->readU16();
    do_action* tag = new do_action();
    tag->read(in);
    movie->addInitAction(spriteId, tag);
}

}  // namespace swf

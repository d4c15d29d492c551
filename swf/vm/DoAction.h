#pragma once
// The timeline tag of an ActionScript 2 action block (DoAction and DoInitAction): when
// its frame runs, the block is queued on the clip, which runs it in its own environment.

#include "swf/core/ExecuteTag.h"
#include "swf/vm/ActionBuffer.h"

namespace swf {

class MovieDefinitionSub;
class Stream;

class do_action : public ExecuteTag {
public:
    do_action() = default;
    ~do_action() override;

    // The block's records, from the stream (see ActionBuffer::read).
    void read(Stream* in);

    // Hands the block to the clip's queue.
    void execute(Character* target) override;
    bool isActionTag() const override;
    // Where the block lies in the file.
    int getActionOffset() const override;

    const ActionBuffer& getActionBuffer() const { return m_buffer; }

private:
    ActionBuffer m_buffer;
};

// DoAction (12): a block for the frame being read.
void do_action_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
// DoInitAction (59): the sprite's id, then a block for the frame's init actions.
void do_init_action_loader(Stream* in, int tagType, MovieDefinitionSub* movie);

}  // namespace swf

#pragma once
// One ActionScript 2 action block: the raw action records of a DoAction or DoInitAction
// tag, of a button action or of a clip event, in a body that every copy of the buffer
// shares (the block itself, the tags and queues that refer to it and every script
// function defined inside it), with the block's decoded constant pool and its position
// in the file.
//
// Running the records is execute (ActionExecute.cpp and its neighbours). A body changes
// only there, and only in two permanent ways: its ConstantPool is decoded once, and text
// items of Push actions are interned and rewritten into dictionary references.

#include "swf/core/Array.h"
#include "swf/core/CountedBuffer.h"
#include "swf/core/WithStackEntry.h"

namespace swf {

class ASEnvironment;
class ASObject;
class ASValue;
class Player;
class Stream;

class ActionBuffer {
public:
    ActionBuffer();
    ActionBuffer(const ActionBuffer& other);
    ~ActionBuffer();
    // Shares the other body; copies the constant-pool position and the file offset.
    ActionBuffer& operator=(const ActionBuffer& other);

    // Appends the action records that follow in the stream, up to and including the first
    // End action. Reading stops at the end of the open tag: a block without End ends
    // there, and a record whose length runs past it is not kept (both logged).
    void read(Stream* in);

    // Decodes the ConstantPool action at startPc, whose record ends at stopPc, into the
    // dictionary. A buffer decodes one pool; a second, different one is refused (logged).
    // Running a body decodes its pool, so this is part of a const run.
    void process_decl_dict(int startPc, int stopPc, Player* player) const;

    // Pushes the end marker of an enumeration (null), then the names the object
    // enumerates (none for a null object).
    static void enumerate(ASEnvironment* env, ASObject* object);

    // Runs the whole body in the environment: frame actions, clip events, init actions.
    void execute(ASEnvironment* env) const;
    // Runs the records from startPc to startPc + execBytes. Return stores its value
    // through retval when it is given. withStack holds the with-blocks in force at entry
    // (a function's, from where it was defined). A DefineFunction2 body addresses the
    // environment's local registers, registers 0 to registerCount of them.
    void execute(ASEnvironment* env, int startPc, int execBytes, ASValue* retval,
                 const array<WithStackEntry>& withStack, bool isFunction2, int registerCount = 0) const;

    counted_buffer* getBody() const { return m_body.get_ptr(); }
    int getBufferSize() const { return m_body->buffer.size(); }
    const unsigned char* getBufferData() const { return m_body->buffer.data(); }
    // -1 until a ConstantPool action of this buffer was decoded, then its position.
    int getDeclDictProcessedAt() const { return m_declDictProcessedAt; }
    // Where the first action record lies in the file as stored.
    int getFileOffset() const { return m_fileOffset; }

private:
    smart_ptr_counted_buffer m_body;
    mutable int m_declDictProcessedAt = -1;
    int m_fileOffset = 0;
};

}  // namespace swf

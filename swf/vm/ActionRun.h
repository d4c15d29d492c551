#pragma once
// The working state of one run of ActionBuffer::execute, shared by the groups of actions
// that the interpreter's loop dispatches to: the range and position, the with-blocks in
// force, the entry target, the register window of a DefineFunction2 body and checked
// access to the environment's value stack and to the current record's payload.
//
// Stack slots are addressed from the top (top(0) is T0). A reference to a slot is only
// good until the next call out of the interpreter: a callee may push onto the same stack
// and move it.

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASValue.h"
#include "swf/core/Array.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WithStackEntry.h"
#include "swf/vm/ActionPayload.h"
#include "swf/vm/ActionRunState.h"

namespace swf {

class ActionBuffer;
class Character;
class Player;
struct counted_buffer;

struct ActionRun {
    ActionRun(const ActionBuffer& buffer, ASEnvironment* env, int startPc, int stopPc, ASValue* retval,
              const array<WithStackEntry>& withStack, bool isFunction2, int registerCount, ActionRunState& state);

    // The loop: runs the records from startPc until the range ends, an End action or a
    // stop of the execution.
    void run();

    // Makes the stack hold at least `count` values: when it holds fewer, the missing
    // (deepest) operands are undefined values put under the others. Logged.
    void require(int count) {
        if (stackSize() < count) padStack(count);
    }
    void padStack(int count);
    void drop(int count) { env->drop(count); }
    ASValue& top(int distance) { return env->top(distance); }
    // T(distance), or undefined when the stack is not that deep.
    const ASValue& peek(int distance) const;
    int stackSize() const { return env->getStackSize(); }
    // A count taken from a stack value: int32 of its number, kept between 0 and
    // `available` (logged when it had to be).
    int takeCount(const ASValue& value, int available);

    ActionPayload payload() const { return ActionPayload(data + pc + 3, data + next); }

    // The current target for a timeline action; null (logged) without one.
    Character* timelineTarget();
    // Registers of the body: DefineFunction2 bodies have registers 0 to registerCount in
    // the environment's local registers, others the four global registers.
    bool readRegister(int number, ASValue* out);
    void storeRegister(int number, const ASValue& value);

    // Ends the run as Return does: the loop stops and the entry target is restored.
    void finish() { next = stopPc; }
    // Joins two texts for StringAdd and Add2 into `joined`. The copy is charged to the
    // budget, so a loop that doubles a text stops as an endless loop does; false, with the
    // run ended, when the result would pass the length limit or the budget is spent.
    bool joinTexts(const String& first, const String& last, String& joined);
    // Logs the message when its kind was not met yet in this execution.
    void fault(ActionFault kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

    const ActionBuffer& buffer;
    counted_buffer* body;
    unsigned char* data;
    int size;
    ASEnvironment* env;
    Player* player;
    int startPc;
    int stopPc;
    // The current record and the one after it; an action that jumps sets next.
    int pc = 0;
    int next = 0;
    ASValue* retval;
    array<WithStackEntry> withStack;
    smart_ptr<Character> entryTarget;
    bool isFunction2;
    int registerCount;
    ActionRunState& state;
    bool ended = false;  // End: leave without restoring the target
};

// A value read from a member or a variable that is a bound getter/setter property
// becomes the getter's result, so that what goes onto the stack is a plain value.
void settleValue(ASValue& value);

// The groups of actions (one file each).
void doPush(ActionRun& run);
void doDefineFunction(ActionRun& run, bool function2);
void doCallFunction(ActionRun& run);
void doCallMethod(ActionRun& run);
void doNewObject(ActionRun& run);
void doNewMethod(ActionRun& run);
void doDelete(ActionRun& run);
void doDelete2(ActionRun& run);
void doInitArray(ActionRun& run);
void doInitObject(ActionRun& run);
void doEnumerate(ActionRun& run, bool fromVariable);
void doGetMember(ActionRun& run);
void doSetMember(ActionRun& run);
void doInstanceOf(ActionRun& run);
void doCastOp(ActionRun& run);
void doExtends(ActionRun& run);
void doTimelineAction(ActionRun& run, int code);
void doGetUrl(ActionRun& run);
void doGetUrl2(ActionRun& run);
void doGotoFrame2(ActionRun& run);
void doStartDrag(ActionRun& run);
void doCloneSprite(ActionRun& run);
void doRemoveSprite(ActionRun& run);
void doGetProperty(ActionRun& run);
void doSetProperty(ActionRun& run);

}  // namespace swf

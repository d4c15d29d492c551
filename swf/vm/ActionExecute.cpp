// The ActionScript 2 interpreter: one loop over the action records of a range of a body,
// one switch over the action code. The stack, arithmetic, comparison, string, variable
// and branch actions run here; the larger groups (Push, objects, calls, function
// definitions, the timeline) have files of their own.
//
// Bytecode comes from downloaded movies, so nothing in it is trusted: every action finds
// the operands it consumes (a short stack gives undefined values), every record lies in
// its body, branches stay in their range and registers in their window. What does not
// fit ends the action or the run with a line of the log, never a read outside the body.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "swf/core/ASObject.h"
#include "swf/core/Character.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/Random.h"
#include "swf/core/Timer.h"
#include "swf/lib/ASGlobal.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS2Integer.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/ActionCodes.h"
#include "swf/vm/ActionRun.h"
#include "swf/vm/ExecutionLimits.h"

namespace swf {

namespace {

double num(const ASValue& value) { return value.toNumber(); }

// Milliseconds since the player started, across one wrap of the tick.
double elapsedSinceStart(const Player* player) {
    const int64_t now = timer::getTicks();
    // Without a player the start equals now, and the elapsed time is 0.
    const int64_t start = player ? static_cast<int64_t>(player->getStartTime()) : now;
    return static_cast<double>(timer::ticksSinceAcrossWrap(start, now));
}

// Bytes [start, start + count) of the text, clamped to it; a negative count runs to the
// end of the text.
String extractBytes(const String& text, int64_t start, int64_t count) {
    // Works in 64 bits so that start + count cannot overflow. For a text of 5 bytes, start 1 and
    // count 3 give bytes 1 to 3, while start 10 is clamped to 5 and gives an empty text. A
    // negative start is moved to 0 before count is added, so count is not shortened by it.
    const int64_t length = text.length();
    if (start < 0) start = 0;
    if (start > length) start = length;
    int64_t end = count < 0 ? length : start + count;
    if (end > length) end = length;
    if (end <= start) return String();
    return String(text.c_str() + start, static_cast<int>(end - start));
}

}  // namespace

// Replaces a property value that is bound to a target with what reading the property yields. Other
// values stay as they are. The result is collected in a separate value because the property is
// still being read from the original.
void settleValue(ASValue& value) {
    if (!value.isProperty() || !value.getPropertyTarget()) return;
    ASValue result;
    value.getProperty(&result);
    value = result;
}

// Caches the body's bytes and size for the loop, so the environment and the body must both exist.
// The with-blocks are copied, which lets the run add and drop entries without touching the
// caller's list. The target in force now is kept so that run can put it back.
ActionRun::ActionRun(const ActionBuffer& runBuffer, ASEnvironment* environment, int start, int stop,
                     ASValue* returnSlot, const array<WithStackEntry>& withBlocks, bool function2, int registers,
                     ActionRunState& runState)
    : buffer(runBuffer),
      body(runBuffer.getBody()),
      data(runBuffer.getBody()->buffer.data()),
      size(runBuffer.getBufferSize()),
      env(environment),
      player(environment->getPlayer()),
      startPc(start),
      stopPc(stop),
      retval(returnSlot),
      withStack(withBlocks),
      entryTarget(environment->get_target()),
      isFunction2(function2),
      registerCount(registers),
      state(runState) {}

void ActionRun::fault(ActionFault kind, const char* format, ...) {
    // Only what firstFault accepts for this kind is logged, which keeps a faulty action in a loop
    // from flooding the log.
    if (!state.firstFault(kind)) return;
    char text[kLogBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed as an argument, not as the format, so a percent sign in it is
    // not interpreted again.
    logError("%s", text);
}

// Joins two texts within the length limit and charges the run for the bytes copied. When it
// returns false it has already called finish, so the caller only has to leave its action without
// using joined.
bool ActionRun::joinTexts(const String& first, const String& last, String& joined) {
    // Added in 64 bits, since two long texts could overflow an int before the limit is tested.
    const int64_t length = int64_t(first.length()) + last.length();
    if (length > kScriptStringLengthLimit) {
        fault(FAULT_TEXT_LIMIT, "error: action 0x%02X at %d would make a text of %lld bytes, past the limit of %d\n",
              data[pc], pc, static_cast<long long>(length), kScriptStringLengthLimit);
        finish();
        return false;
    }
    if (!state.spend(length / kScriptCopyBytesPerInstruction)) {
        finish();
        return false;
    }
    joined = first;
    joined += last;
    return true;
}

// Makes sure that count operands exist by adding undefined values at the bottom of the stack. The
// values present keep their distance from the top: with one value and a need of three, top(0) is
// the real one and top(1) and top(2) are undefined.
void ActionRun::padStack(int count) {
    const int missing = count - stackSize();
    if (missing <= 0) return;
    fault(FAULT_SHORT_STACK, "error: action 0x%02X at %d needs %d values, the stack holds %d\n", data[pc], pc, count,
          stackSize());
    array<ASValue>& stack = env->getStack();
    for (int i = 0; i < missing; ++i) stack.insert(0, ASValue());
}

// Reads a value without padding the stack. Beyond its bottom the answer is a shared undefined
// value, which is static because a reference to it is returned.
const ASValue& ActionRun::peek(int distance) const {
    static const ASValue s_undefined;
    if (distance >= env->getStackSize()) return s_undefined;
    return env->top(distance);
}

// Turns an operand count from the script into one the stack can serve: a negative count becomes 0
// and one that is too large becomes available. Asking for 5 with 3 available gives 3.
int ActionRun::takeCount(const ASValue& value, int available) {
    const int32_t count = as2::toInt32(value.toNumber());
    if (count >= 0 && count <= available) return count;
    fault(FAULT_COUNT, "error: action 0x%02X at %d asks for %d values, the stack holds %d\n", data[pc], pc, count,
          available);
    return count < 0 ? 0 : available;
}

// May return null after logging, so callers must test the result.
Character* ActionRun::timelineTarget() {
    Character* target = env->get_target();
    if (!target) fault(FAULT_NO_TARGET, "error: timeline action 0x%02X at %d has no target\n", data[pc], pc);
    return target;
}

bool ActionRun::readRegister(int number, ASValue* out) {
    if (isFunction2) {
        array<ASValue>& registers = env->getLocalRegisters();
        // Registers are counted back from the end of the array, with register 0 last. With 10
        // entries, register 3 is index 6. The newest function's registers are thus at the end, and
        // the index test catches an array shorter than the declared count.
        const int index = registers.size() - 1 - number;
        if (number <= registerCount && index >= 0) {
            *out = registers[index];
            return true;
        }
    } else if (number >= 0 && number < 4) {
        *out = env->getGlobalRegister(number);
        return true;
    }
    // A failed read still gives the caller a defined value.
    out->setUndefined();
    logError("push register[%d] -- register out of bounds!\n", number);
    return false;
}

// Uses the same index rule as readRegister, so a number stored here is read back from the same
// place. A number outside the range stores nothing.
void ActionRun::storeRegister(int number, const ASValue& value) {
    if (isFunction2) {
        array<ASValue>& registers = env->getLocalRegisters();
        const int index = registers.size() - 1 - number;
        if (number <= registerCount && index >= 0) {
            registers[index] = value;
            return;
        }
    } else if (number >= 0 && number < 4) {
        env->getGlobalRegister(number) = value;
        return;
    }
    logError("store_register[%d] -- register out of bounds!", number);
}

// Runs records from startPc until stopPc, an End action or a stop. Each action may change next,
// which starts as the position after its record, and the loop moves there once the action is done.
// Two scratch strings are kept for the whole run, one for each operand of a two-text action.
void ActionRun::run() {
    String scratch;
    String other;
    pc = startPc;
    while (pc < stopPc) {
        // Each record is charged before it runs, so a loop of backward branches also comes to an
        // end. With-blocks that end at or before pc are then dropped, innermost first, so the
        // action sees only the scopes that still enclose it.
        if (!state.step()) break;
        while (withStack.size() > 0 && withStack.back().m_blockEnd <= pc) withStack.resize(withStack.size() - 1);

        const int code = data[pc];
        if (code < 0x80) {
            next = pc + 1;
        } else {
            // Both length bytes must be in the body before they are read. Subtracting from size
            // avoids adding to pc.
            if (size - pc < 3) {
                fault(FAULT_RECORD, "error: action record 0x%02X at %d runs past the end of its block\n", code, pc);
                break;
            }
            // A record at 20 with length bytes 5 and 0 ends at 28. It is checked against the whole
            // body, since the payload must be readable even where the range ends earlier.
            next = pc + 3 + (data[pc + 1] | (data[pc + 2] << 8));
            if (next > size) {
                fault(FAULT_RECORD, "error: action record 0x%02X at %d runs past the end of its block\n", code, pc);
                break;
            }
        }

        switch (code) {
        case ACTION_END:
            ended = true;
            return;

        // Timeline.
        case ACTION_NEXT_FRAME:
        case ACTION_PREV_FRAME:
        case ACTION_PLAY:
        case ACTION_STOP:
        case ACTION_END_DRAG:
        case ACTION_GOTO_FRAME:
        case ACTION_GOTO_LABEL:
        case ACTION_CALL:
        case ACTION_SET_TARGET:
        case ACTION_SET_TARGET2:
            doTimelineAction(*this, code);
            break;
        case ACTION_STOP_SOUNDS:
            // No sound handler is installed in this player; there is nothing to stop.
            break;
        case ACTION_GOTO_FRAME2:
            doGotoFrame2(*this);
            break;
        case ACTION_GET_URL:
            doGetUrl(*this);
            break;
        case ACTION_GET_URL2:
            doGetUrl2(*this);
            break;
        case ACTION_START_DRAG:
            doStartDrag(*this);
            break;
        case ACTION_CLONE_SPRITE:
            doCloneSprite(*this);
            break;
        case ACTION_REMOVE_SPRITE:
            doRemoveSprite(*this);
            break;
        case ACTION_GET_PROPERTY:
            doGetProperty(*this);
            break;
        case ACTION_SET_PROPERTY:
            doSetProperty(*this);
            break;

        // Variables and locals.
        case ACTION_GET_VARIABLE: {
            require(1);
            // The name stays valid until T0 is written: a string value's text lives
            // outside the stack slot.
            const String& name = top(0).toString(scratch);
            ASValue value = env->getVariable(name, withStack);
            // A variable may yield a bound property. It is read here so that the stack gets its
            // value.
            settleValue(value);
            top(0) = value;
            break;
        }
        case ACTION_SET_VARIABLE: {
            require(2);
            // Name and value are copied because setting a variable can run script, which may reuse
            // the stack and move or overwrite the operands.
            const String name(top(1).toString(scratch));
            const ASValue value(top(0));
            const int depth = stackSize();
            env->setVariable(name, value, withStack);
            // Puts the depth back to what it was before the call, so that drop removes exactly the
            // two operands.
            env->setStackSize(depth);
            drop(2);
            break;
        }
        case ACTION_DEFINE_LOCAL: {
            require(2);
            const String name(top(1).toString(scratch));
            env->setLocal(name, top(0));
            drop(2);
            break;
        }
        case ACTION_DEFINE_LOCAL2: {
            require(1);
            const String name(top(0).toString(scratch));
            env->declareLocal(name);
            drop(1);
            break;
        }

        // The stack.
        case ACTION_POP:
            // An empty stack is left alone here without padding or a log line.
            if (stackSize() > 0) drop(1);
            break;
        case ACTION_PUSH_DUPLICATE: {
            require(1);
            // Copied first, since push may move the stack's storage and leave a reference to
            // top(0) dangling.
            const ASValue copy(top(0));
            env->push(copy);
            break;
        }
        case ACTION_STACK_SWAP: {
            require(2);
            const ASValue first(top(0));
            top(0) = top(1);
            top(1) = first;
            break;
        }
        case ACTION_TRACE: {
            require(1);
            ASValue result;
            const ASValue undefinedThis;
            // The operand is passed in place as the one argument, found by its stack index, so it
            // may be dropped only after the call.
            ASGlobal::trace(FunctionCall(&result, nullptr, &undefinedThis, env, 1, env->getTopIndex(), "trace"));
            drop(1);
            break;
        }
        case ACTION_RETURN:
            require(1);
            // The value is copied out before it is dropped. Without a retval it is simply
            // discarded.
            if (retval) *retval = top(0);
            drop(1);
            finish();
            break;
        case ACTION_PUSH:
            doPush(*this);
            break;
        case ACTION_STORE_REGISTER: {
            ActionPayload in = payload();
            const int number = in.u8();
            if (in.isShort()) {
                fault(FAULT_RECORD, "error: StoreRegister at %d has no register number\n", pc);
                break;
            }
            // The value stays on the stack. peek is used instead of require, so an empty stack
            // stores undefined and is not padded.
            storeRegister(number, peek(0));
            break;
        }
        case ACTION_CONSTANT_POOL:
            // Passing next as the end keeps the pool's strings inside this record.
            buffer.process_decl_dict(pc, next, player);
            break;

        // Arithmetic.
        case ACTION_ADD:
        case ACTION_SUBTRACT:
        case ACTION_MULTIPLY:
        case ACTION_DIVIDE: {
            require(2);
            // The top of the stack is the right operand. The result goes into the left one's place
            // and one drop leaves it on top: 7 then 2 under Subtract leaves 5. The other
            // two-operand actions follow the same pattern.
            const double b = num(top(0));
            const double a = num(top(1));
            double r = 0;
            if (code == ACTION_ADD)
                r = a + b;
            else if (code == ACTION_SUBTRACT)
                r = a - b;
            else if (code == ACTION_MULTIPLY)
                r = a * b;
            else
                r = a / b;
            top(1).setDouble(r);
            drop(1);
            break;
        }
        case ACTION_ADD2: {
            require(2);
            // One string operand is enough to make this a join, so the text 1 plus the number 2
            // gives the text 12. Otherwise both sides are added as numbers.
            if (top(0).isString() || top(1).isString()) {
                String joined;
                // Each operand needs its own scratch string, because both references are in use at
                // once and a shared one would be overwritten by the second conversion.
                if (!joinTexts(top(1).toString(scratch), top(0).toString(other), joined)) break;
                top(1).setString(joined);
            } else {
                const double b = num(top(0));
                const double a = num(top(1));
                top(1).setDouble(a + b);
            }
            drop(1);
            break;
        }
        case ACTION_MODULO: {
            require(2);
            const double y = num(top(0));
            const double x = num(top(1));
            drop(2);
            // A zero divisor gives undefined. Otherwise fmod keeps the sign of the left operand,
            // so -7 modulo 3 is -1.
            if (y == 0)
                env->push(ASValue());
            else
                env->push(ASValue(std::fmod(x, y)));
            break;
        }
        case ACTION_INCREMENT:
        case ACTION_DECREMENT: {
            require(1);
            const double value = num(top(0));
            top(0).setDouble(code == ACTION_INCREMENT ? value + 1 : value - 1);
            break;
        }
        case ACTION_TO_NUMBER: {
            require(1);
            const double value = num(top(0));
            top(0).setDouble(value);
            break;
        }
        case ACTION_TO_INTEGER: {
            require(1);
            const double value = num(top(0));
            top(0).setDouble(as2::toInt32(std::floor(value)));
            break;
        }
        case ACTION_BIT_AND:
        case ACTION_BIT_OR:
        case ACTION_BIT_XOR:
        case ACTION_BIT_LSHIFT:
        case ACTION_BIT_RSHIFT: {
            require(2);
            // Both operands are brought to 32-bit integers first, so fractions do not take part
            // and the result is a signed number.
            const int32_t b = as2::toInt32(num(top(0)));
            const int32_t a = as2::toInt32(num(top(1)));
            int32_t r = 0;
            if (code == ACTION_BIT_AND)
                r = a & b;
            else if (code == ACTION_BIT_OR)
                r = a | b;
            else if (code == ACTION_BIT_XOR)
                r = a ^ b;
            else if (code == ACTION_BIT_LSHIFT)
                r = as2::shiftLeft(a, b);
            else
                r = as2::shiftRight(a, b);
            top(1).setDouble(r);
            drop(1);
            break;
        }
        case ACTION_BIT_URSHIFT: {
            require(2);
            const int32_t count = as2::toInt32(num(top(0)));
            // The left operand is converted as unsigned, which is why this shift is not part of
            // the signed group above.
            const uint32_t value = as2::toUint32(num(top(1)));
            top(1).setDouble(as2::shiftRightUnsigned(value, count));
            drop(1);
            break;
        }
        case ACTION_RANDOM_NUMBER: {
            require(1);
            int32_t range = as2::toInt32(num(top(0)));
            // A range of 1 gives 0 and avoids a division by zero. A range of 10 gives 0 to 9.
            if (range <= 0) range = 1;
            top(0).setDouble(random::nextRandom() % static_cast<uint32_t>(range));
            break;
        }
        case ACTION_GET_TIME:
            env->push(ASValue(elapsedSinceStart(player)));
            break;

        // Comparison and logic.
        case ACTION_EQUALS:
        case ACTION_EQUALS2:
        case ACTION_STRICT_EQUALS: {
            require(2);
            const bool equal = top(1) == top(0);
            top(1).setBool(equal);
            drop(1);
            break;
        }
        case ACTION_LESS: {
            require(2);
            const double b = num(top(0));
            const double a = num(top(1));
            // If either side is NaN the comparison is false.
            top(1).setBool(a < b);
            drop(1);
            break;
        }
        case ACTION_LESS2:
        case ACTION_GREATER: {
            require(2);
            bool result = false;
            // The left operand alone selects the kind of comparison. With the text 10 on the left
            // and 9 on the right, the two are compared byte by byte and the left is less, whereas
            // two numbers compare by value.
            if (top(1).isString()) {
                const int order = std::strcmp(top(1).toString(scratch).c_str(), top(0).toString(other).c_str());
                result = code == ACTION_LESS2 ? order < 0 : order > 0;
            } else if (code == ACTION_LESS2) {
                const double b = num(top(0));
                const double a = num(top(1));
                result = a < b;
            } else {
                const double a = num(top(1));
                const double b = num(top(0));
                result = a > b;
            }
            top(1).setBool(result);
            drop(1);
            break;
        }
        case ACTION_AND:
        case ACTION_OR: {
            require(2);
            const bool left = top(1).toBool();
            bool result = left;
            // The right operand is converted only when the left has not settled the answer: for
            // And when the left is true, for Or when it is false.
            if (code == ACTION_AND ? left : !left) result = top(0).toBool();
            top(1).setBool(result);
            drop(1);
            break;
        }
        case ACTION_NOT: {
            require(1);
            const bool value = top(0).toBool();
            top(0).setBool(!value);
            break;
        }

        // Strings.
        case ACTION_STRING_EQUALS: {
            require(2);
            const String& b = top(0).toString(other);
            const String& a = top(1).toString(scratch);
            // Two values that share one string object are equal without a comparison. Otherwise
            // strcmp decides, and it stops at the first zero byte.
            const bool equal = &a == &b || std::strcmp(a.c_str(), b.c_str()) == 0;
            top(1).setBool(equal);
            drop(1);
            break;
        }
        case ACTION_STRING_LESS:
        case ACTION_STRING_GREATER: {
            require(2);
            // Ordered by byte value, with no regard to case or language: Z sorts before a.
            const int order = std::strcmp(top(1).toString(scratch).c_str(), top(0).toString(other).c_str());
            top(1).setBool(code == ACTION_STRING_LESS ? order < 0 : order > 0);
            drop(1);
            break;
        }
        case ACTION_STRING_LENGTH: {
            require(1);
            const String& text = top(0).toString(scratch);
            // Counts characters, not bytes, so a character encoded in two bytes adds 1.
            const int count = String::charCountUTF8(text.c_str(), text.length());
            top(0).setDouble(count);
            break;
        }
        case ACTION_STRING_EXTRACT: {
            require(3);
            const int32_t count = as2::toInt32(num(top(0)));
            // The script counts from 1 and extractBytes from 0: hello with start 2 and count 3
            // gives ell. Widening before the subtraction keeps the lowest 32-bit value from
            // overflowing. Positions here are bytes, unlike the count of StringLength.
            const int64_t start = int64_t(as2::toInt32(num(top(1)))) - 1;
            const String part = extractBytes(top(2).toString(scratch), start, count);
            top(2).setString(part);
            drop(2);
            break;
        }
        case ACTION_STRING_ADD: {
            require(2);
            String joined;
            if (!joinTexts(top(1).toString(scratch), top(0).toString(other), joined)) break;
            top(1).setString(joined);
            drop(1);
            break;
        }
        case ACTION_CHAR_TO_ASCII: {
            require(1);
            const String& text = top(0).toString(scratch);
            // An empty text gives 0, its terminating byte.
            const int value = static_cast<int8_t>(text.c_str()[0]);
            top(0).setDouble(value);
            break;
        }
        case ACTION_ASCII_TO_CHAR: {
            require(1);
            // Only the low byte is used, so 321 gives the same character as 65. A zero byte gives
            // an empty text.
            const char byte = static_cast<char>(as2::toInt32(num(top(0))) & 0xFF);
            const char text[2] = {byte, 0};
            top(0).setString(text);
            break;
        }
        case ACTION_TYPE_OF: {
            require(1);
            const char* type = top(0)._typeof();
            top(0).setString(type);
            break;
        }
        case ACTION_TO_STRING: {
            require(1);
            if (!top(0).isString()) {
                // Copied because the converted text may lie in scratch or in the value about to be
                // replaced.
                const String text(top(0).toString(scratch));
                top(0).setString(text);
            }
            break;
        }

        // Objects, calls and construction.
        case ACTION_DELETE:
            doDelete(*this);
            break;
        case ACTION_DELETE2:
            doDelete2(*this);
            break;
        case ACTION_CALL_FUNCTION:
            doCallFunction(*this);
            break;
        case ACTION_CALL_METHOD:
            doCallMethod(*this);
            break;
        case ACTION_NEW_OBJECT:
            doNewObject(*this);
            break;
        case ACTION_NEW_METHOD:
            doNewMethod(*this);
            break;
        case ACTION_INIT_ARRAY:
            doInitArray(*this);
            break;
        case ACTION_INIT_OBJECT:
            doInitObject(*this);
            break;
        case ACTION_ENUMERATE:
            doEnumerate(*this, true);
            break;
        case ACTION_ENUMERATE2:
            doEnumerate(*this, false);
            break;
        case ACTION_GET_MEMBER:
            doGetMember(*this);
            break;
        case ACTION_SET_MEMBER:
            doSetMember(*this);
            break;
        case ACTION_INSTANCE_OF:
            doInstanceOf(*this);
            break;
        case ACTION_CAST_OP:
            doCastOp(*this);
            break;
        case ACTION_EXTENDS:
            doExtends(*this);
            break;
        case ACTION_DEFINE_FUNCTION:
            doDefineFunction(*this, false);
            break;
        case ACTION_DEFINE_FUNCTION2:
            doDefineFunction(*this, true);
            break;

        // Blocks and branches.
        case ACTION_WITH: {
            ActionPayload in = payload();
            const int blockSize = in.u16();
            require(1);
            // At most 8 blocks are in force at once. A deeper With adds no scope, and its body
            // still runs under the outer ones. The operand is dropped either way.
            if (withStack.size() < 8) {
                ASObject* object = top(0).toObject();
                // The block begins after this record and ends blockSize bytes later. The loop
                // compares that end with pc to remove the entry.
                withStack.push_back(WithStackEntry(object, next + blockSize));
            }
            drop(1);
            break;
        }
        case ACTION_WAIT_FOR_FRAME2:
            // Consumes its operand and goes on with the next record, so the actions it would guard
            // are run.
            require(1);
            drop(1);
            break;
        case ACTION_JUMP:
        case ACTION_IF: {
            ActionPayload in = payload();
            // Signed, and counted from the end of this record: a Jump at 40 has its next record at
            // 45, so an offset of -10 leads to 35.
            const int offset = in.s16();
            if (code == ACTION_IF) {
                require(1);
                const bool taken = top(0).toBool();
                // Dropped before the decision, so both paths continue with the same stack depth.
                drop(1);
                if (!taken) break;
            }
            const int target = next + offset;
            // A target equal to stopPc is allowed and ends the range normally. A Jump beyond it
            // passes this test and ends the loop through its condition, without a log line.
            if (code == ACTION_IF && target > stopPc) {
                logError("branch to offset %d -- this section only runs to %d\n", target, stopPc);
                finish();
                break;
            }
            // Going before startPc would run records that belong to the code around this range,
            // such as those outside a function's body.
            if (target < startPc) {
                fault(FAULT_BRANCH, "error: branch at %d to offset %d -- this section starts at %d\n", pc, target,
                      startPc);
                finish();
                break;
            }
            next = target;
            break;
        }

        // Codes that only log.
        case ACTION_TOGGLE_QUALITY:
        case ACTION_THROW:
        case ACTION_IMPLEMENTS_OP:
        case ACTION_MB_STRING_LENGTH:
        case ACTION_MB_STRING_EXTRACT:
        case ACTION_MB_ASCII_TO_CHAR:
        case ACTION_TARGET_PATH:
            logError("todo opcode: %02X\n", code);
            break;

        default:
            // Every other code is skipped: the ones of no effect here (FSCommand2, Try,
            // WaitForFrame, ...) and unknown ones.
            break;
        }

        // An action can stop the execution, and its next position is then not followed.
        if (state.isStopped()) break;
        pc = next;
    }
    // After the loop the target from entry is put back, so a SetTarget in this range does not
    // carry over to whatever the environment runs next.
    env->setTarget(entryTarget.get_ptr());
}

void ActionBuffer::execute(ASEnvironment* env, int startPc, int execBytes, ASValue* retval,
                           const array<WithStackEntry>& withStack, bool isFunction2, int registerCount) const {
    if (!env) return;
    // The scope must outlive the run, which works on the state it holds. If it does not allow
    // another execution, nothing runs and retval keeps its value.
    ActionRunScope scope;
    if (!scope.allowed()) return;

    const int size = getBufferSize();
    // A range with a bad start or a negative length is refused as a whole, while one that is
    // merely too long is shortened below.
    if (startPc < 0 || execBytes < 0 || startPc > size) {
        if (scope.state().firstFault(FAULT_RECORD))
            logError("error: action range %d + %d lies outside its block of %d bytes\n", startPc, execBytes, size);
        return;
    }
    // Summed in 64 bits, because two large int values could overflow and slip past the size test.
    // With start 10, length 100 and a body of 60 bytes, the run stops at 60.
    int64_t stopPc = int64_t(startPc) + execBytes;
    if (stopPc > size) {
        if (scope.state().firstFault(FAULT_RECORD))
            logError("error: action range %d + %d runs past its block of %d bytes\n", startPc, execBytes, size);
        stopPc = size;
    }
    // Taken before the run, so that values belonging to the caller are kept if the stack has to be
    // cut back.
    const int entryDepth = env->getStackSize();
    ActionRun run(*this, env, startPc, static_cast<int>(stopPc), retval, withStack, isFunction2, registerCount,
                  scope.state());
    run.run();
    // A stopped execution was cut anywhere: what it left on the stack is no result, and
    // would keep the objects it reaches alive for as long as the environment lives.
    if (scope.state().isStopped() && env->getStackSize() > entryDepth) env->setStackSize(entryDepth);
}

}  // namespace swf

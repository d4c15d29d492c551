/*
 * Adds up the time of each root advance and, once the delay is reached, dispatches events or calls
 * a script function. Both constructors join the root's listener list; from there advance picks
 * fireEvents or callFunction by the player's script machine. Two flags govern this: m_running
 * allows ticks while the timer stays listed, and m_cleared ends advancing until joinRoot. Because
 * start sets only m_running, a timer that has completed its repeats needs reset before start to
 * tick again.
 */
#include "swf/lib/ASTimer.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/Character.h"
#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASTimerEvent.h"
#include "swf/lib/NativeArgs.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

// Scripts give milliseconds; the timer counts seconds. Negative, NaN and infinite delays
// are 0.
float delaySeconds(double milliseconds) {
    const float value = infinite_to_zero(static_cast<float>(milliseconds));
    // 250 becomes 0.25. The comparison is false for NaN too, so that case also ends at 0.
    return value > 0 ? value / 1000.0f : 0.0f;
}

ASTimer* thisTimer(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_TIMER)) return nullptr;
    return static_cast<ASTimer*>(call.thisPtr);
}

// Values that hold no object, and objects of this epoch or a newer one, stay as they are.
void clearOlder(ASValue& value, int epoch) {
    ASObject* object = value.toObject();
    if (object && object->getEpoch() < epoch) value.setDouble(0);
}

void mark(const ASValue& value) {
    if (ASObject* object = value.toObject()) object->thisAlive();
}

Player* playerOf(const FunctionCall& call) { return call.env ? call.env->getPlayer() : nullptr; }

}  // namespace

ASTimer::ASTimer(Player* player, double delayMilliseconds, int repeatCount)
    : ASEventDispatcher(player),
      m_delay(delaySeconds(delayMilliseconds)),
      m_repeatCount(repeatCount),
      m_thisValue(nullptr),
      m_function(nullptr) {
    joinRoot();
}

ASTimer::ASTimer(const ASValue& thisValue, const ASValue& function, double intervalMilliseconds,
                 const FunctionCall& call, int firstExtra)
    : ASEventDispatcher(playerOf(call)),
      m_running(true),
      m_delay(delaySeconds(intervalMilliseconds)),
      m_thisValue(thisValue),
      m_function(function) {
    // Keeps only what follows the leading arguments: with firstExtra 2 and four arguments, numbers
    // 2 and 3 are stored. They are passed again at every tick.
    for (int i = firstExtra; i < call.nargs; ++i) m_arguments.push_back(call.arg(i));
    joinRoot();
}

ASTimer::~ASTimer() = default;

bool ASTimer::is(int typeId) const { return typeId == AS_TIMER || ASEventDispatcher::is(typeId); }

// The flag is lowered even when there is no root to join.
void ASTimer::joinRoot() {
    m_cleared = false;
    if (Root* root = getRoot()) root->getListener().add(this);
}

void ASTimer::clear() {
    m_cleared = true;
    if (Root* root = getRoot()) root->getListener().remove(this);
}

bool ASTimer::getMemberByName(const StringI& name, ASValue* result) {
    if (name == "delay") {
        const float milliseconds = m_delay * 1000.0f;
        result->setDouble(truncate_to_int(milliseconds));
        return true;
    }
    if (name == "repeatCount") {
        result->setDouble(m_repeatCount);
        return true;
    }
    if (name == "currentCount") {
        result->setDouble(m_currentCount);
        return true;
    }
    if (name == "running") {
        result->setBool(m_running);
        return true;
    }
    return ASEventDispatcher::getMemberByName(name, result);
}

bool ASTimer::setMemberByName(const StringI& name, const ASValue& value) {
    if (name == "delay") {
        // The time already elapsed is kept. With 0.4 seconds gone, a change from 1000 to 300 lets
        // a running timer tick at its next advance.
        m_delay = delaySeconds(value.toNumber());
        return true;
    }
    if (name == "repeatCount") {
        m_repeatCount = truncate_to_int(value.toNumber());
        return true;
    }
    return ASEventDispatcher::setMemberByName(name, value);
}

void ASTimer::clearRefs(int epoch) {
    ASEventDispatcher::clearRefs(epoch);
    clearOlder(m_thisValue, epoch);
    clearOlder(m_function, epoch);
    for (int i = 0; i < m_arguments.size(); ++i) clearOlder(m_arguments[i], epoch);
}

void ASTimer::thisAlive() {
    Player* player = getPlayer();
    // Nothing but the heap holds it and nobody listens: it goes with this collection.
    if (player && player->isAS3() && getRefCount() == 1 && !hasEventListener(String("timer")) &&
        !hasEventListener(String("timerComplete"))) {
        // Leaves the list first, then returns before anything is marked, so neither the timer nor
        // what it refers to is kept alive from here.
        clear();
        return;
    }
    // A refusal ends the walk before the references are followed, so endMark runs only after a
    // mark that began.
    if (!beginMark()) return;
    markReferences();
    markListeners();
    mark(m_thisValue);
    mark(m_function);
    for (int i = 0; i < m_arguments.size(); ++i) mark(m_arguments[i]);
    endMark();
}

bool ASTimer::hasOwnerLeft() const {
    ASObject* owner = m_thisValue.toObject();
    if (!owner || !owner->is(AS_CHARACTER)) return false;
    const Character* clip = static_cast<const Character*>(owner);
    // Depth 0 is read as having left, except for a clip with no parent and the id -1, whose
    // intervals go on. A this value that is not a character never ends the interval.
    return clip->getDepth() == 0 && (clip->getParent() || clip->getId() != -1);
}

void ASTimer::advance(float deltaSeconds) {
    if (m_cleared) return;
    m_elapsed += deltaSeconds;
    // With a delay of 0.1 and advances of 0.04 the sums are 0.04, 0.08 and 0.12, so the third one
    // ticks. A delay of 0 ticks at every advance while running.
    if (!m_running || m_elapsed < m_delay) return;
    // Checked only when a tick is due, so the interval of a departed clip stays listed until then,
    // but its function is not called again.
    if (hasOwnerLeft()) {
        clear();
        return;
    }
    m_elapsed = 0;
    Player* player = getPlayer();
    if (!player) return;
    // The scripts run below may drop the last other reference to this timer; the hold keeps it
    // valid until they return.
    smart_ptr<ASTimer> hold(this);
    if (player->isAS3())
        fireEvents();
    else
        callFunction();
}

void ASTimer::fireEvents() {
    // Counted before the dispatch, so a "timer" listener reads a currentCount that includes this
    // tick.
    ++m_currentCount;
    AS3Engine& engine = getPlayer()->getAS3Engine();
    if (ASEvent* tick = engine.getTimerEvent(String("timer"))) dispatchEvent(tick);
    // Both counts are read after the listeners ran, so a reset or a new repeatCount made in one of
    // them takes effect here. With a repeatCount of 3 the first two ticks return and the third
    // goes on to "timerComplete"; 0 or less repeats without end.
    if (m_repeatCount <= 0 || m_currentCount < m_repeatCount) return;
    if (ASEvent* complete = engine.getTimerEvent(String("timerComplete"))) dispatchEvent(complete);
    clear();
}

void ASTimer::callFunction() {
    const int count = m_arguments.size();
    ASEnvironment env(getPlayer(), count);
    // The last first, so that argument i lies at top - i.
    for (int i = count - 1; i >= 0; --i) env.push(m_arguments[i]);
    // The call uses copies, since the members can change while the script runs: clearRefs may set
    // them to 0.
    const ASValue function(m_function);
    const ASValue thisValue(m_thisValue);
    call_method(function, &env, thisValue, count, env.getTopIndex(), "timer");
}

// Starts with a delay of 0 and no limit; init puts in the script's values afterwards.
ASObject* ASTimer::newOp(Player* player) { return new ASTimer(player, 0, 0); }

ASClass* ASTimer::createClass(Player* player) {
    // Without a player there is no engine to ask, and the class is made with a null super class.
    ASClass* dispatcher =
        player ? player->getAS3Engine().findClass(String("flash.events"), String("EventDispatcher"), true) : nullptr;
    ASClass* cls = new ASClass(player, dispatcher, String("Timer"), &newOp, nativeFunctionValue(player, &init), nullptr);
    cls->builtinMethod(String("start"), nativeFunctionValue(player, &start));
    cls->builtinMethod(String("stop"), nativeFunctionValue(player, &stop));
    cls->builtinMethod(String("reset"), nativeFunctionValue(player, &reset));
    return cls;
}

void ASTimer::init(const FunctionCall& call) {
    ASTimer* timer = thisTimer(call);
    if (!timer) return;
    timer->m_delay = delaySeconds(native::number(call, 0));
    timer->m_repeatCount = native::integer(call, 1);
    timer->m_currentCount = 0;
}

void ASTimer::start(const FunctionCall& call) {
    if (ASTimer* timer = thisTimer(call)) timer->m_running = true;
}

void ASTimer::stop(const FunctionCall& call) {
    if (ASTimer* timer = thisTimer(call)) timer->m_running = false;
}

void ASTimer::reset(const FunctionCall& call) {
    ASTimer* timer = thisTimer(call);
    if (!timer) return;
    timer->m_elapsed = 0;
    timer->m_currentCount = 0;
    timer->m_running = false;
    // Leaving before joining gives one entry in the list either way: a timer still listed is not
    // added twice, and one that completed comes back. It stays stopped until start.
    timer->clear();
    timer->joinRoot();
}

}  // namespace swf

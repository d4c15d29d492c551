/*
 * Registers event listeners and calls them: static natives unpack a script call's arguments, and
 * the members behind them do the work. A script listener change is queued in m_pending and applied
 * by commitChanges, which does nothing while m_dispatchDepth is above zero; the end of
 * dispatchEvent commits what has piled up. Lua listener changes bypass that queue, because
 * dispatchLuaEvent walks its own copy of the handlers. An event goes through dispatchLuaEvent and
 * then callScriptListeners, so a stop flag set by a Lua listener also keeps the script listeners
 * from running. The collector enters through thisAlive and clearRefs and may shrink script lists
 * even during a dispatch.
 */
#include "swf/core/ASEventDispatcher.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/LuaHandlerCounts.h"
#include "swf/core/Point.h"
#include "swf/core/StackArray.h"
#include "swf/core/TypeIds.h"
#include "swf/host/ScriptEventBridge.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS3FunctionBinding.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASNativeEventListenerFunction.h"

namespace swf {

namespace {

// Appends and keeps the list in descending priority, equal priorities in the order they
// came: the same result as appending and then sorting stably.
template <class T>
void insertByPriority(array<T>& list, const T& entry) {
    // The strict comparison keeps equal priorities in arrival order. With priorities 5, 3, 3, 0
    // and a new 3, index goes from 4 to 3 and stops at the second 3, so the new entry lands behind
    // both and before the 0.
    int index = list.size();
    while (index > 0 && list[index - 1].m_priority < entry.m_priority) --index;
    list.insert(index, entry);
}

// Holds the object for the length of a call when something holds it already: an object
// that nobody counts yet must not be freed by the call.
class HoldIfCounted {
public:
    explicit HoldIfCounted(ASObject* object) {
        if (object && object->getRefCount() > 0) m_hold = object;
    }

private:
    smart_ptr<ASObject> m_hold;
};

// Null means that the native was called on something that is no dispatcher; the natives then
// return without touching the call's result.
ASEventDispatcher* thisDispatcher(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_EVENT_DISPATCHER)) return nullptr;
    return static_cast<ASEventDispatcher*>(call.thisPtr);
}

// The type argument: a string value's text, the empty type otherwise.
String typeArgument(const FunctionCall& call) {
    if (call.nargs < 1 || !call.arg(0).isString()) return String();
    return call.arg(0).toString();
}

ASFunction* listenerArgument(const FunctionCall& call) { return call.nargs > 1 ? call.arg(1).toFunction() : nullptr; }

bool boolArgument(const FunctionCall& call, int index) { return call.nargs > index && call.arg(index).toBool(); }

// Takes the pointer by reference so that the member itself becomes null and a second call does
// nothing. A handler is released once per listed entry, which mirrors the one hold taken per
// addition: a handler listed twice is released twice.
void releaseLuaTable(ASEventDispatcher::LuaTable*& table) {
    if (!table) return;
    for (ASEventDispatcher::LuaTable::iterator it = table->begin(); it != table->end(); ++it) {
        const array<ASEventDispatcher::luaEnry>& list = it->second;
        for (int i = 0; i < list.size(); ++i) LuaHandlerCounts::release(list[i].m_handler);
    }
    destruct(table);
    table = nullptr;
}

// Null does not count as gone, so callers test for it separately. An object with epoch 4 is gone
// when the given epoch is 5, one with epoch 5 is not.
bool isGone(const ASObject* object, int epoch) { return object && object->getEpoch() < epoch; }

}  // namespace

ASEventDispatcher::ASEventDispatcher(Player* player) : ASObject(player) {}

// Only the Lua handlers need an explicit release; the script tables hold weak pointers and go with
// the members.
ASEventDispatcher::~ASEventDispatcher() { removeAllLuaListener(); }

bool ASEventDispatcher::is(int typeId) const { return typeId == AS_EVENT_DISPATCHER || ASObject::is(typeId); }

ASObject* ASEventDispatcher::newOp(Player* player) { return new ASEventDispatcher(player); }

ASClass* ASEventDispatcher::createClass(Player* player) {
    ASClass* cls = new ASClass(player, String("EventDispatcher"), &newOp, ASValue(new ASCppFunction(player, &init)));
    // The method name covers several overloads; the parameter type of the ASCppFunction
    // constructor selects the static one that takes a FunctionCall.
    cls->builtinMethod(String("addEventListener"), ASValue(new ASCppFunction(player, &addEventListener)));
    cls->builtinMethod(String("removeEventListener"), ASValue(new ASCppFunction(player, &removeEventListener)));
    cls->builtinMethod(String("hasEventListener"), ASValue(new ASCppFunction(player, &hasEventListener)));
    cls->builtinMethod(String("dispatchEvent"), ASValue(new ASCppFunction(player, &dispatchEvent)));
    return cls;
}

void ASEventDispatcher::init(const FunctionCall&) {}

void ASEventDispatcher::addEventListener(const FunctionCall& call) {
    ASEventDispatcher* dispatcher = thisDispatcher(call);
    if (!dispatcher) return;
    const String type = typeArgument(call);
    ASFunction* listener = listenerArgument(call);
    const bool useCapture = boolArgument(call, 2);
    // Missing trailing arguments fall back to useCapture false, priority 0 and a non-weak entry.
    const int priority = call.nargs > 3 ? truncate_to_int(call.arg(3).toNumber()) : 0;
    const bool useWeakReference = boolArgument(call, 4);
    dispatcher->removeEventListener(type, listener, useCapture);
    dispatcher->addEventListener(type, listener, useCapture, priority, useWeakReference);
}

void ASEventDispatcher::removeEventListener(const FunctionCall& call) {
    ASEventDispatcher* dispatcher = thisDispatcher(call);
    if (!dispatcher) return;
    dispatcher->removeEventListener(typeArgument(call), listenerArgument(call), boolArgument(call, 2));
}

void ASEventDispatcher::hasEventListener(const FunctionCall& call) {
    ASEventDispatcher* dispatcher = thisDispatcher(call);
    if (!dispatcher) return;
    call.result->setBool(hasListIn(dispatcher->m_scriptTarget, typeArgument(call)));
}

void ASEventDispatcher::dispatchEvent(const FunctionCall& call) {
    ASEventDispatcher* dispatcher = thisDispatcher(call);
    if (!dispatcher) return;
    ASObject* argument = call.nargs > 0 ? call.arg(0).toObject() : nullptr;
    if (!argument || !argument->is(AS_EVENT)) {
        call.result->setBool(false);
        return;
    }
    // The virtual overload is called, so a derived class adds its own propagation. The script gets
    // true for any ASEvent, whether or not a listener was there to receive it.
    dispatcher->dispatchEvent(static_cast<ASEvent*>(argument));
    call.result->setBool(true);
}

ASEventDispatcher::Entry ASEventDispatcher::makeEntry(ASFunction* listener, int priority, bool weak) {
    Entry entry;
    // A binding is split into its method and its object, so two separate binding objects for the
    // same method and object compare equal in matches. The entry refers to the two parts and not
    // to the binding, which may go away without affecting the listener.
    if (listener && listener->is(AS_3_FUNCTION_BINDING)) {
        AS3FunctionBinding* binding = static_cast<AS3FunctionBinding*>(listener);
        entry.m_function = binding->getMethod();
        entry.m_owner = binding->getBoundObject();
    } else {
        entry.m_function = listener;
    }
    entry.m_priority = priority;
    entry.m_weak = weak;
    return entry;
}

bool ASEventDispatcher::matches(const Entry& entry, const Entry& wanted) {
    ASFunction* wantedFunction = wanted.m_function.get_ptr();
    ASFunction* function = entry.m_function.get_ptr();
    // Native listeners are equal when their callbacks are, even if two different function objects
    // wrap them; the owner plays no part. For other functions both function and owner must agree,
    // so one method bound to two objects counts as two listeners.
    if (wantedFunction && wantedFunction->is(AS_NATIVE_EVENT_LISTENER_FUNCTION)) {
        if (!function || !function->is(AS_NATIVE_EVENT_LISTENER_FUNCTION)) return false;
        return static_cast<ASNativeEventListenerFunction*>(function)->getCallback() ==
               static_cast<ASNativeEventListenerFunction*>(wantedFunction)->getCallback();
    }
    return function == wantedFunction && entry.m_owner.get_ptr() == wanted.m_owner.get_ptr();
}

void ASEventDispatcher::addEventListener(const String& type, ASFunction* listener, bool useCapture, int priority,
                                         bool useWeakReference) {
    // The removal must enter the queue before the addition, since commitChanges applies actions in
    // queue order; the other way round the removal would take out the new entry. Outside a
    // dispatch it is applied right here, before the addition is even queued.
    removeEventListener(type, listener, useCapture);
    PendingAction action;
    action.m_entry = makeEntry(listener, priority, useWeakReference);
    action.m_add = true;
    action.m_type = type;
    action.m_table = useCapture ? 0 : 1;
    m_pending.push_back(action);
    commitChanges();
}

void ASEventDispatcher::removeEventListener(const String& type, ASFunction* listener, bool useCapture) {
    PendingAction action;
    action.m_entry = makeEntry(listener, 0, false);
    action.m_add = false;
    action.m_type = type;
    action.m_table = useCapture ? 0 : 1;
    m_pending.push_back(action);
    commitChanges();
}

void ASEventDispatcher::commitChanges() {
    // The queue stays as it is while a dispatch runs, so the positions callScriptListeners walks
    // by are not shifted by listeners that add or remove others.
    if (m_dispatchDepth > 0) return;
    // Taken out first: the notification of an addition may queue further changes.
    while (m_pending.size() > 0) {
        // A listener change made from a notification comes back into this function and is applied
        // by that nested call, ahead of the actions left in this copy. Walking m_pending itself
        // would break when the nested call empties it.
        array<PendingAction> actions(m_pending);
        m_pending.resize(0);
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i].m_add)
                applyAddition(actions[i]);
            else
                applyRemoval(actions[i]);
        }
    }
}

void ASEventDispatcher::applyRemoval(const PendingAction& action) {
    ScriptTable& table = scriptTable(action.m_table);
    const int slot = table.find_index(action.m_type);
    if (slot < 0) return;
    array<Entry>& list = table.entry_at(slot).second;
    for (int i = 0; i < list.size(); ++i) {
        if (!matches(list[i], action.m_entry)) continue;
        // At most one entry goes per action. The type keeps its list even when that becomes empty,
        // which is why hasListIn checks the size and not just the key.
        list.remove(i);
        return;
    }
}

void ASEventDispatcher::applyAddition(const PendingAction& action) {
    ScriptTable& table = scriptTable(action.m_table);
    // Indexing creates the list on the type's first listener. The notification comes last because
    // it may run code that changes the table; nothing here uses the table after it.
    insertByPriority(table[action.m_type], action.m_entry);
    notifySetMember(action.m_type, ASValue(true));
}

bool ASEventDispatcher::hasListIn(const ScriptTable& table, const String& type) {
    const int slot = table.find_index(type);
    return slot >= 0 && table.entry_at(slot).second.size() > 0;
}

bool ASEventDispatcher::hasListIn(const LuaTable* table, const String& type) {
    if (!table) return false;
    const int slot = table->find_index(type);
    return slot >= 0 && table->entry_at(slot).second.size() > 0;
}

bool ASEventDispatcher::hasEventListener(const String& type) const {
    return hasListIn(m_scriptTarget, type) || hasListIn(m_luaTarget, type);
}

bool ASEventDispatcher::hasCaptureEventListener(const String& type) const {
    return hasListIn(m_scriptCapture, type) || hasListIn(m_luaCapture, type);
}

void ASEventDispatcher::dispatchEvent(ASEvent* event) {
    if (!event) return;
    HoldIfCounted holdThis(this);
    HoldIfCounted holdEvent(event);
    ++m_dispatchDepth;
    // A target that is already set stays, so the calls made for capture and bubbling on other
    // objects keep the object the event was aimed at.
    if (!event->getTarget()) event->setTarget(this);
    dispatchLuaEvent(event);
    callScriptListeners(event);
    // The depth must drop before the commit, or commitChanges would return at once. In a nested
    // dispatch it goes from 2 to 1, and the changes wait for the outer call.
    --m_dispatchDepth;
    if (m_pending.size() > 0) commitChanges();
}

void ASEventDispatcher::callScriptListeners(ASEvent* event) {
    ScriptTable& table = scriptTable(event->getPhase() == ASEventPhase::CAPTURE ? 0 : 1);
    // A copy, because a listener may reuse the same event object under another type while the loop
    // still needs this one for its lookups.
    const String type(event->getType());
    if (table.find_index(type) < 0) return;
    event->setCurrentTarget(this);
    event->beginDispatch();
    // The list is looked up again at every step: the collector may drop weak entries while
    // a listener runs.
    for (int i = 0; !event->isStoppedImmediately(); ++i) {
        const int slot = table.find_index(type);
        if (slot < 0 || i >= table.entry_at(slot).second.size()) break;
        // Copied out of the list, since the listener may cause the list to change. The entry's
        // pointers are weak, so the function and the owner are held separately for the length of
        // the call.
        const Entry entry = table.entry_at(slot).second[i];
        ASObject* owner = entry.m_owner.get_ptr();
        if (entry.m_weak && !owner) continue;
        ASFunction* function = entry.m_function.get_ptr();
        if (!function) continue;
        smart_ptr<ASFunction> holdFunction(function);
        smart_ptr<ASObject> holdOwner(owner);
        const ASValue thisValue(owner);
        ASValue scratch;
        // A capacity of 1 puts the stack on the environment's inline buffer, so no heap stack is
        // allocated per listener. The event is the only argument.
        ASEnvironment env(getPlayer(), 1);
        env.push(ASValue(static_cast<ASObject*>(event)));
        // If the listener dispatches this same event object again, the count marks how far to
        // unwind afterwards. The unwinding has to come before the loop tests the stop flag, or a
        // stop meant for the inner dispatch would end this one.
        const int saved = event->getSavedStateCount();
        (*function)(FunctionCall(&scratch, owner, &thisValue, &env, 1, 0, type.c_str()));
        event->restoreSavedState(saved);
    }
    event->endDispatch();
    event->setCurrentTarget(nullptr);
}

int ASEventDispatcher::addEventListener(const String& type, int handler, bool useCapture, int priority) {
    LuaTable*& table = luaTable(useCapture);
    // The table is created on the first Lua listener, and the reference to the member pointer
    // stores it in the object. Until then a null table means no listeners.
    if (!table) table = new (malloc_internal(sizeof(LuaTable), MemHint_None)) LuaTable();
    luaEnry entry;
    entry.m_handler = handler;
    entry.m_priority = priority;
    insertByPriority((*table)[type], entry);
    LuaHandlerCounts::hold(handler);
    notifySetMember(type, ASValue(true));
    return handler;
}

void ASEventDispatcher::removeEventListener(const String& type, int handler, bool useCapture) {
    LuaTable* table = luaTable(useCapture);
    const int slot = table ? table->find_index(type) : -1;
    if (slot < 0) {
        LuaHandlerCounts::releaseIfUnheld(handler);
        return;
    }
    array<luaEnry>& list = table->entry_at(slot).second;
    int found = -1;
    for (int i = 0; i < list.size() && found < 0; ++i) {
        if (list[i].m_handler == handler) found = i;
    }
    // With handlers 7 and 9 listed, removing 8 ends here without a notification. Removing 7
    // releases it and leaves 9; removing 9 empties the list and reports false. Removing 9 once
    // more finds the empty list still under its key, passes this test and reports false again.
    if (found < 0 && list.size() > 0) {
        LuaHandlerCounts::releaseIfUnheld(handler);
        return;
    }
    if (found >= 0) list.remove(found);
    const bool empty = list.size() == 0;
    // Released before the notification: the object may run scripts that look at it.
    if (found >= 0)
        LuaHandlerCounts::release(handler);
    else
        LuaHandlerCounts::releaseIfUnheld(handler);
    if (empty) notifySetMember(type, ASValue(false));
}

void ASEventDispatcher::removeAllLuaListener() {
    releaseLuaTable(m_luaCapture);
    releaseLuaTable(m_luaTarget);
}

void ASEventDispatcher::dispatchLuaEvent(ASEvent* event) {
    if (!event) return;
    LuaTable* table = luaTable(event->getPhase() == ASEventPhase::CAPTURE);
    const int slot = table ? table->find_index(event->getType()) : -1;
    if (slot < 0) return;
    // Needed here as well as in dispatchEvent, because this function is also called directly.
    HoldIfCounted holdThis(this);
    HoldIfCounted holdEvent(event);

    // The list as it is now: listeners may add and remove listeners, of this dispatcher
    // too, while they run. Each handler of the copy is held until the walk is over.
    const array<luaEnry>& list = table->entry_at(slot).second;
    stack_array<int, 8> handlers(list.size());
    for (int i = 0; i < list.size(); ++i) handlers.push_back(list[i].m_handler);
    // All handlers are held before the first one runs. Otherwise an early listener could remove a
    // later one and release its reference before its turn. A handler removed that way is still
    // called in this walk.
    for (int i = 0; i < handlers.size(); ++i) LuaHandlerCounts::hold(handlers[i]);

    event->setCurrentTarget(this);
    event->beginDispatch();
    for (int i = 0; i < handlers.size() && !event->isStoppedImmediately(); ++i) {
        const int saved = event->getSavedStateCount();
        executeSwfEvent(handlers[i], event);
        event->restoreSavedState(saved);
    }
    event->endDispatch();
    event->setCurrentTarget(nullptr);

    // Covers the whole copy, including handlers not reached because the event was stopped, so each
    // hold above is paired with one release.
    for (int i = 0; i < handlers.size(); ++i) LuaHandlerCounts::release(handlers[i]);
}

void ASEventDispatcher::dispatchLuaEvent(const char* type) {
    Player* player = getPlayer();
    if (!player) return;
    if (ASEvent* event = player->getAS3Engine().getEvent(String(type ? type : ""))) dispatchLuaEvent(event);
}

void ASEventDispatcher::dispatchLuaMouseEvent(const char* type, const Point& localPoint, const Point& stagePoint,
                                              bool buttonDown) {
    Player* player = getPlayer();
    if (!player) return;
    ASMouseEvent* event = player->getAS3Engine().getMouseEvent(String(type ? type : ""));
    if (!event) return;
    event->m_localX = localPoint.m_x;
    event->m_localY = localPoint.m_y;
    event->m_stageX = stagePoint.m_x;
    event->m_stageY = stagePoint.m_y;
    event->m_buttonDown = buttonDown;
    event->m_controllerId = 0;
    // Set unconditionally, unlike in dispatchEvent: the event object is shared and may still carry
    // the target of an earlier use.
    event->setTarget(this);
    dispatchLuaEvent(event);
}

void ASEventDispatcher::clearRefs(int epoch) {
    ASObject::clearRefs(epoch);
    for (int t = 0; t < 2; ++t) {
        ScriptTable& table = scriptTable(t);
        for (ScriptTable::iterator it = table.begin(); it != table.end(); ++it) {
            array<Entry>& list = it->second;
            for (int i = 0; i < list.size(); ++i) {
                ASFunction* function = list[i].m_function.get_ptr();
                // Entries are blanked and not removed, so list sizes and positions stay the same;
                // callScriptListeners passes over an entry without a function.
                if (!function || isGone(function, epoch)) list[i].m_function = nullptr;
                ASObject* owner = list[i].m_owner.get_ptr();
                if (!owner || isGone(owner, epoch)) list[i].m_owner = nullptr;
            }
        }
    }
}

void ASEventDispatcher::thisAlive() {
    // The early return ends cycles: a listener bound to this very dispatcher leads from
    // markListeners back to here through its owner.
    if (!beginMark()) return;
    markReferences();
    markListeners();
    endMark();
}

void ASEventDispatcher::markListeners() {
    for (int t = 0; t < 2; ++t) {
        ScriptTable& table = scriptTable(t);
        for (ScriptTable::iterator it = table.begin(); it != table.end(); ++it) {
            array<Entry>& list = it->second;
            // Runs backwards because remove shifts the entries behind it. If entry 1 of 3 goes,
            // the old entry 2 moves to place 1, which has been visited, and the walk goes on with
            // 0.
            for (int i = list.size() - 1; i >= 0; --i) {
                if (list[i].m_weak) {
                    if (!list[i].m_owner.get_ptr()) list.remove(i);
                    continue;
                }
                // The entry's own pointers are weak, so this mark is what keeps the function and
                // owner of a non-weak listener alive. Weak entries have left the loop body by now
                // and mark nothing.
                if (ASFunction* function = list[i].m_function.get_ptr())
                    function->thisAlive();
                else
                    list[i].m_function = nullptr;
                if (ASObject* owner = list[i].m_owner.get_ptr())
                    owner->thisAlive();
                else
                    list[i].m_owner = nullptr;
            }
        }
    }
}

}  // namespace swf

#pragma once
// The ActionScript 3 EventDispatcher and the base of every display object. It keeps two
// kinds of listeners side by side, each with a capture table and a table for the target
// and bubbling phases, keyed by the exact event type:
//
// - script listeners: functions, held weakly (the collector mark keeps the non-weak ones
//   alive), with a priority and an optional owner for bound methods. Changes made while a
//   dispatch of this dispatcher runs wait until the outermost dispatch returns.
// - Lua listeners: Lua handler references with a priority. Changes apply at once; a Lua
//   dispatch walks a copy of the list as it was when the dispatch began. A reference is
//   counted per listed entry (LuaHandlerCounts) and released when its last entry goes.
//
// A dispatch calls the Lua listeners of the type first and then the script listeners,
// each list in descending priority, equal priorities in registration order, and stops
// when the event's stop-immediately flag is set. Capture and bubbling are driven by the
// callers, one dispatchEvent per object with the event's phase set. A listener that causes
// a dispatch of the same shared event object gives the outer dispatch its own type,
// targets, phase and flags back when it returns.

#include "swf/core/ASObject.h"
#include "swf/core/Array.h"
#include "swf/core/StringHash.h"

namespace swf {

class ASEvent;
class ASFunction;
struct Point;

class ASEventDispatcher : public ASObject {
public:
    struct luaEnry {
        int m_handler = 0;
        int m_priority = 0;
    };

    struct Entry {
        weak_ptr<ASFunction> m_function;
        // The object a bound method belongs to; null for a plain function.
        weak_ptr<ASObject> m_owner;
        int m_priority = 0;
        // Registered with useWeakReference: the entry keeps nothing alive.
        bool m_weak = false;
    };

    struct PendingAction {
        Entry m_entry;
        bool m_add = false;
        String m_type;
        // 0 the capture table, 1 the target/bubbling table.
        int m_table = 0;
    };

    typedef string_hash<array<luaEnry>> LuaTable;
    typedef string_hash<array<Entry>> ScriptTable;

    explicit ASEventDispatcher(Player* player);
    // Releases every Lua handler reference first.
    ~ASEventDispatcher() override;

    bool is(int typeId) const override;
    void clearRefs(int epoch) override;
    void thisAlive() override;
    // Delivers the event to this dispatcher's listeners of its type and phase; display
    // objects add bubbling.
    virtual void dispatchEvent(ASEvent* event);

    // The ActionScript 3 class "EventDispatcher" and its natives.
    static ASObject* newOp(Player* player);
    static ASClass* createClass(Player* player);
    static void init(const FunctionCall& call);
    static void addEventListener(const FunctionCall& call);
    static void removeEventListener(const FunctionCall& call);
    static void hasEventListener(const FunctionCall& call);
    static void dispatchEvent(const FunctionCall& call);

    // Script listeners for the player's own code. Adding removes an equal entry first, so
    // a listener is listed once, with the priority of its last addition.
    void addEventListener(const String& type, ASFunction* listener, bool useCapture, int priority,
                          bool useWeakReference);
    void removeEventListener(const String& type, ASFunction* listener, bool useCapture);
    // Applies the queued script listener changes unless a dispatch is running.
    void commitChanges();

    // Script or Lua listeners of the type in the target/bubbling tables, or in the
    // capture tables.
    bool hasEventListener(const String& type) const;
    bool hasCaptureEventListener(const String& type) const;

    // Lua listeners. Adding lists the handler (also a second time) and tells the object
    // that the type has a listener; returns the handler.
    int addEventListener(const String& type, int handler, bool useCapture, int priority);
    // Removes the first entry of the handler. When the list is empty afterwards the object
    // is told that the type has none.
    void removeEventListener(const String& type, int handler, bool useCapture);
    void removeAllLuaListener();
    // Only the Lua listeners of the event's type and phase.
    void dispatchLuaEvent(ASEvent* event);
    // The player's shared Event of that type to the Lua listeners; the target is not set.
    void dispatchLuaEvent(const char* type);
    // The player's shared MouseEvent of that type, with the positions, the button state,
    // controller 0 and this dispatcher as target, to the Lua listeners.
    void dispatchLuaMouseEvent(const char* type, const Point& localPoint, const Point& stagePoint, bool buttonDown);

    int getDispatchDepth() const { return m_dispatchDepth; }

protected:
    // The listener part of the collector's mark (between beginMark and endMark): weak
    // entries whose owner is gone leave, the others keep their function and owner alive.
    void markListeners();

private:
    static Entry makeEntry(ASFunction* listener, int priority, bool weak);
    static bool matches(const Entry& entry, const Entry& wanted);
    void applyRemoval(const PendingAction& action);
    void applyAddition(const PendingAction& action);
    void callScriptListeners(ASEvent* event);
    ScriptTable& scriptTable(int index) { return index == 0 ? m_scriptCapture : m_scriptTarget; }
    LuaTable*& luaTable(bool capture) { return capture ? m_luaCapture : m_luaTarget; }
    static bool hasListIn(const ScriptTable& table, const String& type);
    static bool hasListIn(const LuaTable* table, const String& type);

    LuaTable* m_luaCapture = nullptr;
    LuaTable* m_luaTarget = nullptr;
    ScriptTable m_scriptCapture;
    ScriptTable m_scriptTarget;
    int m_dispatchDepth = 0;
    array<PendingAction> m_pending;
};

}  // namespace swf

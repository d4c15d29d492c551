#pragma once
// The execution context of one activity (an interpreter run, a native call chain, an
// event dispatch, a property access): the value stack that carries call arguments, the
// four ActionScript 2 global registers, the local registers of the running function, the
// named locals of the running frames, the current target and the pending value of an
// ActionScript 3 exception. It also resolves ActionScript 2 variables: paths, with-blocks,
// locals (case-sensitive, unlike object members), the target, well-known names and the
// global object.
//
// A capacity of 0 to 8 puts the stack on an inline buffer of 8 values (nothing is
// allocated for it; a ninth value moves it to the heap); any other capacity starts with an
// empty heap stack that grows to 1.5 times the needed count.

#include "swf/core/ASValue.h"
#include "swf/core/Array.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"
#include "swf/core/WithStackEntry.h"

namespace swf {

class ASObject;
class Character;
class Player;

class ASEnvironment {
public:
    struct FrameSlot {
        String m_name;
        ASValue m_value;

        FrameSlot() = default;
        FrameSlot(const String& name, const ASValue& value) : m_name(name), m_value(value) {}
    };

    static constexpr int kInlineStackSize = 8;

    ASEnvironment(Player* player, int capacity);
    ~ASEnvironment();
    ASEnvironment(const ASEnvironment&) = delete;
    ASEnvironment& operator=(const ASEnvironment&) = delete;

    Player* getPlayer() const { return m_player.get_ptr(); }

    // The value stack; index 0 is the bottom.
    int getStackSize() const { return m_stack.size(); }
    int getTopIndex() const { return m_stack.size() - 1; }
    void push(const ASValue& value) { m_stack.push_back(value); }
    void push(ASObject* object);
    // A shared string without holder: for strings that outlive the value.
    void push(const String* text);
    ASValue pop();
    // 0 is the top.
    ASValue& top(int distance) { return m_stack[m_stack.size() - 1 - distance]; }
    ASValue& bottom(int index) { return m_stack[index]; }
    const ASValue& bottom(int index) const { return m_stack[index]; }
    void drop(int count) { m_stack.resize(m_stack.size() - count); }
    // Truncates to (or grows with undefined values to) the given size.
    void setStackSize(int size) { m_stack.resize(size); }
    array<ASValue>& getStack() { return m_stack; }

    ASValue& getGlobalRegister(int index) { return m_globalRegisters[index]; }
    array<ASValue>& getLocalRegisters() { return m_localRegisters; }
    ASValue& getPendingValue() { return m_pendingValue; }
    array<FrameSlot>& getLocalFrames() { return m_localFrames; }

    void setTarget(Character* target);
    // The target when it is a display object, else null.
    Character* get_target() const;
    ASObject* getTargetObject() const { return m_target.get_ptr(); }
    // An empty text selects the default target; another text is a path resolved from the
    // current target; an object value is taken as it is. Only display objects become the
    // target; anything else leaves it unchanged.
    void setTarget(ASValue& target, Character* defaultTarget);

    ASObject* findTarget(const char* path) const;
    ASObject* findTarget(const ASValue& target) const;
    // Members of the target; false without a target.
    bool getMember(const StringI& name, ASValue* result) const;
    bool setMember(const StringI& name, const ASValue& value);

    // The index of the local, innermost first; names compare exactly. Without allFrames
    // the search stops at the innermost frame's boundary. -1 when absent.
    int find_local(const String& name, bool allFrames) const;
    void addLocal(const String& name, const ASValue& value);
    // Adds an undefined local unless the innermost frame has one of that name.
    void declareLocal(const String& name);
    // Assigns the innermost frame's local of that name, adding it when absent.
    void setLocal(const String& name, const ASValue& value);

    // Undefined when the variable is found nowhere. The index of the with-block that
    // answered is stored through withIndex when given.
    ASValue getVariable(const String& name, const array<WithStackEntry>& withStack, int* withIndex = nullptr) const;
    ASValue getVariableRaw(const String& name, const array<WithStackEntry>& withStack, int* withIndex = nullptr) const;
    void setVariable(const String& name, const ASValue& value, const array<WithStackEntry>& withStack);
    void setVariableRaw(const String& name, const ASValue& value, const array<WithStackEntry>& withStack);
    // Splits "target:var" or "target.var" at the last ':' (else the last '.'); false for a
    // plain name.
    static bool parsePath(const String& path, String* targetPath, String* varName);

    // The ActionScript 2 loadMovie family; returns the display object that took the
    // target's place, or null (also for a movie past the loads the player allows in one
    // advance).
    Character* loadFile(const char* url, const ASValue& target);

    // Collector hooks for the environments of running activities.
    void thisAlive();
    void clearRefs(int epoch);

private:
    array<ASValue> m_stack;
    alignas(ASValue) unsigned char m_inlineStack[sizeof(ASValue) * kInlineStackSize];
    ASValue m_globalRegisters[4];
    array<ASValue> m_localRegisters;
    smart_ptr<ASObject> m_target;
    ASValue m_pendingValue;
    array<FrameSlot> m_localFrames;
    weak_ptr<Player> m_player;
};

}  // namespace swf

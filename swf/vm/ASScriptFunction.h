#pragma once
// The function object of an ActionScript 2 function: the body of a DefineFunction or
// DefineFunction2 action, or of a clip-event handler, inside a shared action buffer,
// with the with-blocks in force where it was defined, its parameters and, for
// DefineFunction2, its register count and flag word. Calling it builds the activation
// (a local frame, the parameters, this, arguments and super, the DefineFunction2
// registers), runs the body and takes every bit of that down again.
//
// Its instance redirect refers to itself, which is how "call" finds it.

#include "swf/core/Array.h"
#include "swf/core/String.h"
#include "swf/core/WeakPtr.h"
#include "swf/core/WithStackEntry.h"
#include "swf/vm/ASFunction.h"
#include "swf/vm/ActionBuffer.h"

namespace swf {

class Character;

class ASScriptFunction : public ASFunction {
public:
    struct arg_spec {
        // 0: the parameter is a named local; else the DefineFunction2 register it fills.
        int m_register = 0;
        String m_name;
    };

    // Shares the buffer's body; the code starts at startPc and is empty until setLength.
    ASScriptFunction(Player* player, const ActionBuffer* body, int startPc, const array<WithStackEntry>& withStack);
    ~ASScriptFunction() override;

    bool is(int typeId) const override;
    // The script functions' built-in methods ("call") come before the own members.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    void operator()(const FunctionCall& call) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;

    const ActionBuffer& getActionBuffer() const { return m_buffer; }
    int getStartPc() const { return m_start; }
    int getLength() const { return m_length; }
    void setLength(int length) { m_length = length; }
    const array<arg_spec>& getParameters() const { return m_parameters; }
    void addParameter(int registerNumber, const String& name);
    bool isFunction2() const { return m_isFunction2; }
    void setFunction2(bool function2) { m_isFunction2 = function2; }
    int getRegisterCount() const { return m_registerCount; }
    void setRegisterCount(int count) { m_registerCount = static_cast<uint8_t>(count); }
    uint16_t getFunction2Flags() const { return m_function2Flags; }
    void setFunction2Flags(uint16_t flags) { m_function2Flags = flags; }
    // The display object in whose environment the function was defined; null once it died.
    Character* getTarget() const;
    void setTarget(Character* target);
    // Prototype levels skipped to find super for the super register; -1 before a call
    // with that register worked it out.
    int getSuperDepth() const { return m_superDepth; }

private:
    ASEnvironment* chooseEnvironment(const FunctionCall& call) const;
    void setUpFunction2(const FunctionCall& call, ASEnvironment* env, const ASValue& thisValue, int argc);
    ASValue findSuper(const FunctionCall& call);

    ActionBuffer m_buffer;
    array<WithStackEntry> m_withStack;
    int m_start;
    int m_length = 0;
    array<arg_spec> m_parameters;
    bool m_isFunction2 = false;
    uint8_t m_registerCount = 0;
    int8_t m_superDepth = -1;
    uint16_t m_function2Flags = 0;
    weak_ptr<Character> m_target;
};

// The method "call" of script functions: f.call(thisObject, arguments...).
void ASScriptFunctionCall(const FunctionCall& call);

// Puts "call" into the script functions' built-in method table; once is enough for every
// later start of the library.
void registerScriptFunctionMethods();

}  // namespace swf

#pragma once
// The function object of a native: calling it calls the native with the call record
// unchanged. Two native function objects are the same constructor when they run the same
// native.

#include "swf/vm/ASFunction.h"

namespace swf {

class ASCppFunction : public ASFunction {
public:
    // With a player the object joins that player's heap; without one it lives by its
    // reference count alone. The native may be null (calls then do nothing).
    ASCppFunction(Player* player, NativeFunction native);
    ~ASCppFunction() override;

    bool is(int typeId) const override;
    // The native functions' built-in methods ("call") come before the own members.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    void operator()(const FunctionCall& call) override;

    NativeFunction getNative() const { return m_native; }

private:
    NativeFunction m_native;
};

// A native function object of the player as a value.
ASValue nativeFunctionValue(Player* player, NativeFunction native);

// The method "call" of native functions: f.call(thisObject, arguments...).
void ASCppFunctionCall(const FunctionCall& call);

}  // namespace swf

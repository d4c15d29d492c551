#pragma once
// One method of an ActionScript 3 bytecode block: its method record (parameter types,
// flags, optional defaults, parameter names), its body (frame limits, code, exception
// records, activation traits) and the method it overrides. Calling it builds a frame and
// runs the body; a native override, when one is set, runs instead.
//
// Also the helpers the interpreter uses: property owners and lookups, the is/as test,
// exception matching and the move of a call's operands onto an environment.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/MemBuf.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/StackArray.h"
#include "swf/core/WeakPtr.h"
#include "swf/vm/ASFunction.h"

namespace swf {

class ASClass;
class AbcCursor;
class abc_def;
class except_info;
class traits_info;

// The default value of an optional parameter: a constant pool index and its kind.
struct option_detail {
    int m_index = 0;
    uint8_t m_kind = 0;
};

class AS3Function : public ASFunction {
public:
    enum flag {
        NEED_ARGUMENTS = 0x01,
        NEED_ACTIVATION = 0x02,
        NEED_REST = 0x04,
        HAS_OPTIONAL = 0x08,
        SET_DXNS = 0x40,
        HAS_PARAM_NAMES = 0x80,
    };

    typedef stack_array<ASValue, 8> OperandStack;
    typedef stack_array<smart_ptr<ASObject>, 16> ScopeStack;

    AS3Function(abc_def* block, int methodIndex, Player* player);
    ~AS3Function() override;

    bool is(int typeId) const override;
    // The built-in methods of ActionScript 3 functions ("call") first.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    void operator()(const FunctionCall& call) override;

    // The method record; false when the cursor failed.
    bool read(AbcCursor& cursor);
    // The body, after the block reader read the method's index.
    bool readBody(AbcCursor& cursor);

    // Runs the body in the frame until a return, the end of the code, an unhandled
    // opcode or an uncaught exception (left as the environment's pending value).
    void execute(array<ASValue>& registers, OperandStack& operandStack, ScopeStack& scopeStack, ASValue* result,
                 ASEnvironment* env);

    // The object that answers the member: the value's own object, else its class or a
    // super class (static members); null when none does.
    ASObject* getPropertyOwner(ASValue& value, int globalIndex, const String& name);
    // The owner of a name for findpropstrict: the scopes from the innermost out, then the
    // class of that name in the multiname's package (initialised), then the package when
    // it has a function of that name; null otherwise.
    ASObject* findPropStrict(ScopeStack& scopes, int multinameIndex, const String& name);
    // A member read: a property through its getter; with `bind`, a method comes back
    // bound to the value's object.
    void getProperty(ASValue& value, int globalIndex, const String& name, ASValue* result, bool bind);
    // The is/as test and the test of exception handlers.
    bool isInstanceOf(ASValue& value, ASClass* cls);
    // The first exception record that covers the position and catches the value.
    except_info* getExceptionHandlerInfo(ASValue& exception, int position);
    // With a handler: the exception is pushed and the handler's position returned.
    // Without: it becomes the environment's pending value and -1 is returned.
    int getExceptionTarget(ASValue& exception, int position, OperandStack& stack, ASEnvironment* env);
    // Moves a call's receiver and arguments from the operand stack onto the environment's
    // stack (the receiver first, then the arguments last first) and copies the receiver.
    static void prepareCall(ASValue& callee, ASEnvironment& env, array<ASValue>& stack, int argc);

    // Null once the block is gone.
    abc_def* getBlock() const;
    int getMethodIndex() const { return m_methodIndex; }
    int getReturnType() const { return m_returnType; }
    int getParameterCount() const { return m_paramTypes.size(); }
    const array<int>& getParameterTypes() const { return m_paramTypes; }
    const array<int>& getParameterNames() const { return m_paramNames; }
    int getName() const { return m_name; }
    uint8_t getFlags() const { return m_flags; }
    const array<option_detail>& getOptions() const { return m_options; }
    int getMaxStack() const { return m_maxStack; }
    int getLocalCount() const { return m_localCount; }
    int getInitScopeDepth() const { return m_initScopeDepth; }
    int getMaxScopeDepth() const { return m_maxScopeDepth; }
    bool hasBody() const { return m_hasBody; }
    const MemBuf& getCode() const { return m_code; }
    const array<smart_ptr<except_info>>& getExceptions() const { return m_exceptions; }
    const array<smart_ptr<traits_info>>& getBodyTraits() const { return m_traits; }

    // The super class's constructor for an instance initialiser, the super class's method
    // of the same name and kind for a method; null otherwise or once it is gone.
    ASFunction* getOverriddenMethod() const { return m_overridden.get_ptr(); }
    void setOverriddenMethod(ASFunction* method) { m_overridden = method; }
    const ASValue& getNativeOverride() const { return m_nativeOverride; }
    void setNativeOverride(const ASValue& function) { m_nativeOverride = function; }

private:
    weak_ptr<abc_def> m_block;
    weak_ptr<ASFunction> m_overridden;
    int m_returnType = 0;
    array<int> m_paramTypes;
    array<int> m_paramNames;
    int m_name = 0;
    uint8_t m_flags = 0;
    array<option_detail> m_options;
    int m_methodIndex;
    int m_maxStack = 0;
    int m_localCount = 0;
    int m_initScopeDepth = 0;
    int m_maxScopeDepth = 0;
    bool m_hasBody = false;
    MemBuf m_code;
    array<smart_ptr<except_info>> m_exceptions;
    array<smart_ptr<traits_info>> m_traits;
    ASValue m_nativeOverride;
};

// Function.call of ActionScript 3 functions: f.call(thisObject, arguments...).
void as3FunctionCall(const FunctionCall& call);
// Puts "call" into the built-in method table of ActionScript 3 functions; the library's
// start-up calls it before it builds the tables.
void registerAS3FunctionMethods();

}  // namespace swf

#pragma once
// The record of one call: where the result goes, the this object and value, the
// environment whose value stack holds the arguments, their count and the stack index of
// argument 0. Arguments are pushed last first, so argument i lies at firstArg - i.

namespace swf {

class ASEnvironment;
class ASObject;
class ASValue;

struct FunctionCall {
    ASValue* result;
    ASObject* thisPtr;
    const ASValue* thisValue;
    ASEnvironment* env;
    int nargs;
    int firstArg;
    const char* name;

    FunctionCall(ASValue* resultSlot, ASObject* thisObject, const ASValue* thisVal, ASEnvironment* environment,
                 int argCount, int firstArgIndex, const char* calledName = "")
        : result(resultSlot),
          thisPtr(thisObject),
          thisValue(thisVal),
          env(environment),
          nargs(argCount),
          firstArg(firstArgIndex),
          name(calledName ? calledName : "") {}

    // Argument i in place on the stack; an index outside the stack (an argument that was
    // not passed, or no environment) reads as undefined.
    const ASValue& arg(int index) const;
};

}  // namespace swf

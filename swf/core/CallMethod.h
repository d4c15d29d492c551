#pragma once
// The two ways a call is made: with a method value whose arguments are already on the
// environment's stack, and by name with the arguments given as values.

#include "swf/core/ASValue.h"

namespace swf {

class ASEnvironment;
class ASObject;

// Calls the method when it is a function; otherwise logs an error and returns undefined.
// Neither pushes nor pops.
ASValue call_method(const ASValue& method, ASEnvironment* env, const ASValue& thisValue, int nargs, int firstArg,
                    const char* name);

// Pushes the arguments (the first ends on top), finds the method (a member of the object in
// ActionScript 3 movies, a variable of the environment in ActionScript 2 movies), calls it
// and truncates the stack back to its size before the call.
ASValue call_method(ASEnvironment* env, ASObject* object, const char* name, const ASValue* args, int nargs);

}  // namespace swf

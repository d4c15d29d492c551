#pragma once
// Methods that each instance of some class library values (Matrix, Point, Color) carries
// as members of its own. The function objects are the library's, one per native, of no
// player like the built-in method tables': made on first use and freed by the library's
// shutdown, so that an instance costs a member entry per method and no allocation.

#include "swf/core/ASValue.h"

namespace swf {

class ASObject;
struct FunctionCall;

struct SharedMethod {
    const char* name;
    NativeFunction native;
};

// Stores the methods on the object in order, as members that enumeration skips.
void addSharedMethods(ASObject* object, const SharedMethod* methods, int count);
// The shared function object of the native.
const ASValue& sharedMethod(NativeFunction native);
// Called by the library's shutdown.
void clearSharedMethods();

// What an ActionScript 2 constructor of such a value does: the new object becomes the
// call's result and the this object of the class's constructor, which gets the call's
// arguments.
void constructAsResult(const FunctionCall& call, ASObject* made, NativeFunction init);

}  // namespace swf

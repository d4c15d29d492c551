#pragma once
// A class's native methods given as one table of names and natives.

#include "swf/core/ASValue.h"

namespace swf {

class ASClass;

struct NativeMethod {
    const char* name;
    NativeFunction native;
};

// Each native becomes a built-in method of the class, a function object of the class's
// player.
void addNativeMethods(ASClass* cls, const NativeMethod* methods, int count);

template <int N>
void addNativeMethods(ASClass* cls, const NativeMethod (&methods)[N]) {
    addNativeMethods(cls, methods, N);
}

}  // namespace swf

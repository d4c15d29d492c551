/*
 * Turns a table of names and natives into built-in methods of a class, in table order; a null
 * class is left alone.
 */
#include "swf/lib/NativeMethodTable.h"

#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

void addNativeMethods(ASClass* cls, const NativeMethod* methods, int count) {
    if (!cls) return;
    for (int i = 0; i < count; ++i)
        cls->builtinMethod(String(methods[i].name), nativeFunctionValue(cls->getPlayer(), methods[i].native));
}

}  // namespace swf

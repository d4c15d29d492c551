/*
 * Keeps one function object per native in a static list, so that objects carrying the same method
 * share it. sharedMethod makes an entry the first time a native is asked for, and addSharedMethods
 * stores these values as members of an object. constructAsResult stands apart from the list and
 * runs a constructor native on a new object.
 */
#include "swf/lib/SharedMethods.h"

#include "swf/core/ASObject.h"
#include "swf/core/Array.h"
#include "swf/core/FunctionCall.h"

namespace swf {

namespace {

struct Made {
    NativeFunction native;
    ASValue function;
};

// A few dozen at most: searched in order.
array<Made>& made() {
    static array<Made> s_made;
    return s_made;
}

}  // namespace

const ASValue& sharedMethod(NativeFunction native) {
    array<Made>& list = made();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].native == native) return list[i].function;
    }
    Made entry;
    entry.native = native;
    entry.function.setASCppFunction(native);
    list.push_back(entry);
    // The reference points into the list, which may move when it grows, so use it before asking
    // for another native.
    return list[list.size() - 1].function;
}

void addSharedMethods(ASObject* object, const SharedMethod* methods, int count) {
    if (!object) return;
    for (int i = 0; i < count; ++i) object->builtinMember(StringI(methods[i].name), sharedMethod(methods[i].native));
}

void clearSharedMethods() {
    array<Made>& list = made();
    list.resize(0);
    list.reserve(0);
}

void constructAsResult(const FunctionCall& call, ASObject* made, NativeFunction init) {
    call.result->setObject(made);
    const ASValue self(made);
    // Whatever the constructor returns lands here and cannot replace the new object as the call's
    // result.
    ASValue ignored;
    init(FunctionCall(&ignored, made, &self, call.env, call.nargs, call.firstArg, call.name));
}

}  // namespace swf

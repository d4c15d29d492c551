/*
 * Turns a property number into a member name and reads or writes that member on the object. Both
 * entry points check the number before they index the shared name table, and a null object is
 * passed over silently.
 */
#include "swf/runtime/PropertyNumbers.h"

#include "swf/core/ASObject.h"
#include "swf/core/Log.h"

namespace swf {

namespace {

constexpr int kPropertyCount = 22;

const StringI& propertyName(int index) {
    // The position in this table is the property number, so the order must not change: 0 is _x and
    // 21 is _ymouse.
    static const StringI s_names[kPropertyCount] = {
        "_x",           "_y",       "_xscale",     "_yscale",    "_currentframe", "_totalframes",
        "_alpha",       "_visible", "_width",      "_height",    "_rotation",     "_target",
        "_framesloaded", "_name",   "_droptarget", "_url",       "_highquality",  "_focusrect",
        "_soundbuftime", "@@ mystery", "_xmouse",  "_ymouse",
    };
    return s_names[index];
}

}  // namespace

ASValue getProperty(ASObject* object, int index) {
    ASValue result;
    // The unsigned cast folds both bounds into one test: -1 becomes a huge value and is refused
    // just like 22.
    if (static_cast<unsigned>(index) >= unsigned(kPropertyCount)) {
        logError("error: invalid property query, property number %d\n", index);
        return result;
    }
    if (object) object->getMember(propertyName(index), &result);
    return result;
}

void setProperty(ASObject* object, int index, const ASValue& value) {
    if (static_cast<unsigned>(index) >= unsigned(kPropertyCount)) {
        logError("error: invalid setProperty, property number %d\n", index);
        return;
    }
    if (object) object->setMember(propertyName(index), value);
}

}  // namespace swf

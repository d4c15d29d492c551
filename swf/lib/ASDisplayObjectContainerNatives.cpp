// The script natives of the class DisplayObjectContainer. Each does nothing (the result
// stays undefined) when this is no container; an argument that is no display object
// counts as none. The operations that change the list answer the child they handled.

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASDisplayObject.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/lib/NativeArgs.h"
#include "swf/lib/NativeMethodTable.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"

namespace swf {

namespace {

ASDisplayObjectContainer* thisContainer(const FunctionCall& call) {
    ASObject* self = call.thisPtr;
    // The type test must come before the cast, as a script can call a native with some other
    // object as this.
    return self && self->is(AS_DISPLAY_OBJECT_CONTAINER) ? static_cast<ASDisplayObjectContainer*>(self) : nullptr;
}

// Null for a value that holds no display object. The callers test the argument count first, so
// arg(i) is not asked for an argument that was not passed.
Character* displayObjectArg(const FunctionCall& call, int i) { return ASDisplayObject::fromValue(call.arg(i)); }

int indexArg(const FunctionCall& call, int i) { return native::integer(call, i); }

Character* childAt(ASDisplayObjectContainer* container, int index) {
    DisplayList& list = container->getDisplayList();
    // getCharacter is reached only with an index inside the list: with three children, 0 to 2 give
    // a child, while -1 and 3 give null.
    return index >= 0 && index < list.size() ? list.getCharacter(index) : nullptr;
}

// The getters also come here with null when nothing matches, whereas the natives that add or
// remove return earlier and leave the result untouched.
void answerChild(const FunctionCall& call, Character* child) { call.result->setObject(child); }

// Apart from the container's own operations of the same names.
namespace script {

void addChild(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container || call.nargs < 1) return;
    Character* child = displayObjectArg(call, 0);
    // The answer is set only for an index of 0 or more. A refusal, or a child that listeners took
    // away again, gives -1 and leaves the result undefined.
    if (child && container->addChild(child) >= 0) answerChild(call, child);
}

void addChildAt(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container || call.nargs < 2) return;
    Character* child = displayObjectArg(call, 0);
    // An index outside the list still answers the child, because the container leaves it on top
    // and returns its place there.
    if (child && container->addChildAt(child, indexArg(call, 1)) >= 0) answerChild(call, child);
}

void removeChild(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container || call.nargs < 1) return;
    Character* child = displayObjectArg(call, 0);
    // Checked here because the container's removeChild passes any child on to the list, and the
    // answer must name one that was really a direct child.
    if (!child || container->getDisplayList().getIndexOf(child) < 0) return;
    // The list may own the last reference, and the child is still needed for the answer after its
    // removal.
    smart_ptr<Character> hold(child);
    container->removeChild(child);
    answerChild(call, child);
}

void removeChildAt(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container || call.nargs < 1) return;
    // The index is resolved to the child before anything changes, so listeners that reorder the
    // list during the removal cannot redirect it to another one.
    Character* child = childAt(container, indexArg(call, 0));
    if (!child) return;
    smart_ptr<Character> hold(child);
    container->removeChild(child);
    answerChild(call, child);
}

void getChildAt(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container) return;
    answerChild(call, call.nargs < 1 ? nullptr : childAt(container, indexArg(call, 0)));
}

void getChildByName(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container) return;
    // The temporary string lives until the whole call has ended, so the pointer from c_str() is
    // valid during the search.
    answerChild(call, call.nargs < 1 ? nullptr : container->getChildByName(call.arg(0).toString().c_str()));
}

void getChildIndex(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container) return;
    Character* child = call.nargs < 1 ? nullptr : displayObjectArg(call, 0);
    // A missing argument, one that is no display object and one that is not a direct child all
    // give -1.
    call.result->setDouble(child ? container->getDisplayList().getIndexOf(child) : -1);
}

void contains(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container) return;
    Character* child = call.nargs < 1 ? nullptr : displayObjectArg(call, 0);
    call.result->setBool(child && container->getDisplayList().getIndexOf(child) >= 0);
}

// Both direct children, different: their places in the list are exchanged, not their
// depths.
void swapEntries(ASDisplayObjectContainer* container, Character* a, Character* b) {
    DisplayList& list = container->getDisplayList();
    // Catches the nulls from displayObjectArg and childAt, so neither swap native checks its
    // children. Both must be listed before the swap starts.
    if (!a || !b || a == b || list.getIndexOf(a) < 0 || list.getIndexOf(b) < 0) return;
    list.swap_characters(a, b);
    // display() replays a clean cache without visiting the children, so the old drawing order
    // would stay on screen.
    container->invalidateRenderCache();
}

void swapChildren(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container || call.nargs < 2) return;
    // Unlike adding and removing, a swap sets no result, whether or not it took place.
    swapEntries(container, displayObjectArg(call, 0), displayObjectArg(call, 1));
}

void swapChildrenAt(const FunctionCall& call) {
    ASDisplayObjectContainer* container = thisContainer(call);
    if (!container || call.nargs < 2) return;
    // Both indices are looked up before the list changes. Swapping 0 and 2 in A, B, C gives C, B,
    // A.
    swapEntries(container, childAt(container, indexArg(call, 0)), childAt(container, indexArg(call, 1)));
}

}  // namespace script

}  // namespace

ASClass* ASDisplayObjectContainer::createClass(ASPackage* package) {
    Player* player = package->getPlayer();
    // The base class is looked up in the same package, which must not be null. It brings the
    // natives shared by display objects, such as getBounds, so they are not repeated below.
    ASClass* displayObject = package->findClass(String("DisplayObject"), true);
    ASClass* cls = new ASClass(player, displayObject, String("DisplayObjectContainer"), nullptr, ASValue(), nullptr);
    // Built once and shared by later calls. The script:: prefix is needed because inside this
    // member function a plain addChild would name the container's own method.
    static const NativeMethod methods[] = {
        {"addChild", &script::addChild},
        {"addChildAt", &script::addChildAt},
        {"removeChild", &script::removeChild},
        {"removeChildAt", &script::removeChildAt},
        {"getChildAt", &script::getChildAt},
        {"getChildByName", &script::getChildByName},
        {"getChildIndex", &script::getChildIndex},
        {"contains", &script::contains},
        {"swapChildren", &script::swapChildren},
        {"swapChildrenAt", &script::swapChildrenAt},
    };
    addNativeMethods(cls, methods);
    return cls;
}

}  // namespace swf

#include "swf/lib/ASDisplayObject.h"

#include <algorithm>

#include "swf/core/Character.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Rect.h"
#include "swf/core/StackArray.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASPoint.h"
#include "swf/lib/ASRectangle.h"
#include "swf/lib/NativeArgs.h"
#include "swf/lib/NativeMethodTable.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"

namespace swf {

namespace {

Character* thisDisplayObject(const FunctionCall& call) {
    ASObject* self = call.thisPtr;
    return self && self->is(AS_CHARACTER) ? static_cast<Character*>(self) : nullptr;
}

Character* displayObjectArg(const FunctionCall& call, int i) { return ASDisplayObject::fromValue(call.arg(i)); }

// A new instance of the flash.geom class through the class manager, or null.
ASObject* newGeometry(Character* self, const char* name, int typeId) {
    Player* player = self->getPlayer();
    ASObject* made = player ? player->getAS3Engine().createObject(String("flash.geom"), String(name)) : nullptr;
    return made && made->is(typeId) ? made : nullptr;
}

bool isAncestor(Character* object, Character* ancestor) {
    for (Character* c = object->getParent(); c; c = c->getParent()) {
        if (c == ancestor) return true;
    }
    return false;
}

// The bound (in the parent's coordinates) taken into the target's.
void intoTargetSpace(Character* self, Character* target, Rect* bound) {
    Character* parent = self->getParent();
    if (target == parent) return;
    Matrix inverse;
    if (target == self) {
        inverse.setInverse(self->getMatrix());
        inverse.transform(bound);
        return;
    }
    if (parent && isAncestor(parent, target)) {
        // The parent's matrix applies first, that of the target's child last.
        stack_array<Character*, 32> chain(0);
        for (Character* c = parent; c != target; c = c->getParent()) chain.push_back(c);
        Matrix m;
        for (int i = chain.size() - 1; i >= 0; --i) m.concatenate(chain[i]->getMatrix());
        m.transform(bound);
        return;
    }
    if (parent) parent->getWorldMatrix().transform(bound);
    inverse.setInverse(target->getWorldMatrix());
    inverse.transform(bound);
}

// getBounds(targetCoordinateSpace = this): a new Rectangle, in pixels. Nothing to draw
// gives the rectangle at the origin without area.
void getBounds(const FunctionCall& call) {
    Character* self = thisDisplayObject(call);
    if (!self) return;
    Character* target = self;
    if (call.nargs == 1) {
        target = displayObjectArg(call, 0);
        if (!target) return;
    }
    Rect bound;
    self->getBound(&bound);
    if (bound.m_x_max < bound.m_x_min || bound.m_y_max < bound.m_y_min) {
        bound = Rect(std::min(bound.m_x_min, 0.0f), std::max(bound.m_x_max, 0.0f), std::min(bound.m_y_min, 0.0f),
                     std::max(bound.m_y_max, 0.0f));
    }
    intoTargetSpace(self, target, &bound);
    auto* rectangle = static_cast<ASRectangle*>(newGeometry(self, "Rectangle", AS_RECTANGLE));
    if (!rectangle) return;
    rectangle->m_left = bound.m_x_min;
    rectangle->m_right = bound.m_x_max;
    rectangle->m_top = bound.m_y_min;
    rectangle->m_bottom = bound.m_y_max;
    call.result->setObject(rectangle);
}

// A new Point: the argument's (which stays as it is) into the stage's coordinates, or
// from them into the object's.
void convertPoint(const FunctionCall& call, bool toGlobal) {
    Character* self = thisDisplayObject(call);
    if (!self || call.nargs != 1) return;
    ASObject* given = call.arg(0).toObject();
    if (!given || !given->is(AS_POINT)) return;
    auto* point = static_cast<ASPoint*>(newGeometry(self, "Point", AS_POINT));
    if (!point) return;
    point->m_x = static_cast<ASPoint*>(given)->m_x;
    point->m_y = static_cast<ASPoint*>(given)->m_y;
    call.result->setObject(point);
    if (toGlobal) {
        transformPoint(point, self->getWorldMatrix());
        return;
    }
    // A clip maps the point back the way a touch reaches it, through the planes of the
    // 3D containers above it; without any that is the inverse of the world matrix.
    if (self->is(AS_SPRITE)) {
        Point local(point->m_x, point->m_y);
        self->transformByInverse(local);
        point->m_x = local.m_x;
        point->m_y = local.m_y;
        return;
    }
    Matrix inverse;
    inverse.setInverse(self->getWorldMatrix());
    transformPoint(point, inverse);
}

void localToGlobal(const FunctionCall& call) { convertPoint(call, true); }

void globalToLocal(const FunctionCall& call) { convertPoint(call, false); }

// The two bounds, each taken to the stage, overlap or touch.
void hitTestObject(const FunctionCall& call) {
    Character* self = thisDisplayObject(call);
    if (!self) return;
    Character* other = call.nargs < 1 ? nullptr : displayObjectArg(call, 0);
    call.result->setBool(other && self->hitTestObject(other));
}

// hitTestPoint(x, y, shapeFlag = false), stage coordinates.
void hitTestPoint(const FunctionCall& call) {
    Character* self = thisDisplayObject(call);
    if (!self) return;
    const float x = static_cast<float>(native::number(call, 0));
    const float y = static_cast<float>(native::number(call, 1));
    const bool shapeFlag = native::arg(call, 2).toBool();
    call.result->setBool(self->hitTest(x, y, shapeFlag));
}

}  // namespace

void transformPoint(ASPoint* point, const Matrix& m) {
    if (!point) return;
    Point mapped;
    m.transform(&mapped, Point(point->m_x, point->m_y));
    point->m_x = mapped.m_x;
    point->m_y = mapped.m_y;
}

Character* ASDisplayObject::fromValue(const ASValue& value) {
    ASObject* object = value.toObject();
    return object && object->is(AS_CHARACTER) ? static_cast<Character*>(object) : nullptr;
}

ASClass* ASDisplayObject::createClass(Player* player) {
    ASClass* dispatcher =
        player ? player->getAS3Engine().findClass(String("flash.events"), String("EventDispatcher"), true) : nullptr;
    ASClass* cls = new ASClass(player, dispatcher, String("DisplayObject"), nullptr, ASValue(), nullptr);
    static const NativeMethod natives[] = {
        {"getBounds", &getBounds},
        {"localToGlobal", &localToGlobal},
        {"globalToLocal", &globalToLocal},
        {"hitTestObject", &hitTestObject},
        {"hitTestPoint", &hitTestPoint},
    };
    addNativeMethods(cls, natives);
    return cls;
}

}  // namespace swf

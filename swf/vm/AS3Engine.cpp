/*
 * Builds the class library of one player and keeps a small set of event objects that are used
 * again for each dispatch. init registers the top-level package, then the packages from the
 * builder table, and makes the shared events last, because createObject needs their classes
 * registered. The event getters go through handOut, which saves, resets and returns the stored
 * object. Bytecode blocks are held by weak links, so the list never keeps one alive.
 */
#include "swf/vm/AS3Engine.h"

#include "swf/core/ASObject.h"
#include "swf/core/ASString.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASBoolean.h"
#include "swf/lib/ASError.h"
#include "swf/lib/ASGlobal.h"
#include "swf/lib/ASMath.h"
#include "swf/lib/ASNumber.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/AbcDef.h"

namespace swf {

namespace {

struct SharedEventClass {
    const char* package;
    const char* name;
    // The made object must report this id before createSharedEvents stores it as an ASEvent.
    int typeId;
};

// In the order of the engine's SharedEvent.
const SharedEventClass kSharedEvents[] = {
    {"flash.events", "Event", AS_EVENT},
    {"flash.events", "MouseEvent", AS_MOUSE_EVENT},
    {"flash.events", "KeyboardEvent", AS_KEYBOARD_EVENT},
    {"flash.events", "TimerEvent", AS_TIMER_EVENT},
    {"flash.events", "NetStatusEvent", AS_NET_STATUS_EVENT},
    {"tovek.extensions", "Model3DEvent", AS_EXTENSION_MODEL3D_EVENT},
};

// The class library's packages, in the order their super classes need.
ASPackage* (*const kPackageBuilders[])(Player*) = {
    &eventsInitPackage, &displayInitPackage, &textInitPackage,   &utilsInitPackage, &netInitPackage,
    &geomInitPackage,   &filtersInitPackage, &mediaInitPackage, &xmlInitPackage,   &extensionsInitPackage,
};

}  // namespace

AS3Engine::AS3Engine() = default;

AS3Engine::~AS3Engine() { release(); }

void AS3Engine::init(Player* player) {
    ASClassManager::init(player);
    registerTopLevelPackage();
    for (ASPackage* (*build)(Player*) : kPackageBuilders) {
        // The smart pointer owns the new package until registerPackage has taken it.
        smart_ptr<ASPackage> package = build(player);
        registerPackage(package.get_ptr());
    }
    createSharedEvents();
}

void AS3Engine::registerTopLevelPackage() {
    Player* player = getPlayer();
    smart_ptr<ASPackage> package = new ASPackage(player, String());
    const ASValue none;
    package->registerClass(new ASClass(player, String("Class"), nullptr, none));
    package->registerClass(
        new ASClass(player, String("Object"), &ASObject::newOp, nativeFunctionValue(player, &ASObject::init)));
    package->registerClass(new ASClass(player, String("Function"), nullptr, none));
    package->registerClass(
        new ASClass(player, String("Error"), &ASError::newOp, nativeFunctionValue(player, &ASError::init)));
    struct Primitive {
        const char* name;
        NativeFunction init;
    };
    // Number, int and uint share one init function, so new int(3.9) runs the same code as new
    // Number(3.9). The cut to a whole number belongs to the function int registered further down,
    // which a plain call int(3.9) reaches.
    const Primitive primitives[] = {
        {"String", &ASString::init}, {"Number", &ASNumber::init}, {"int", &ASNumber::init},
        {"uint", &ASNumber::init},   {"Boolean", &ASBoolean::init},
    };
    for (const Primitive& row : primitives)
        package->registerPrimitiveClass(
            new ASClass(player, String(row.name), &ASObject::newOp, nativeFunctionValue(player, row.init)));
    // Scripts call fromCharCode on the class String itself.
    if (ASClass* string = package->findClass(String("String"), false))
        string->builtinMember(StringI("fromCharCode"), nativeFunctionValue(player, &ASString::fromCharCode));
    package->registerClass(ASArray::createClass(player));
    ASClass* math = new ASClass(player, String("Math"), nullptr, none);
    addMathMembers(math);
    package->registerClass(math);
    package->registerFunction(String("trace"), nativeFunctionValue(player, &ASGlobal::trace));
    package->registerFunction(String("int"), nativeFunctionValue(player, &ASGlobal::toInt));
    registerPackage(package.get_ptr());
}

// The loop index is both the enum value and the table row: 3 is TIMER_EVENT and row 3 names
// TimerEvent. A new shared event needs its row at the same position as its enum entry, before
// EVENT_COUNT. A failed creation or a wrong type leaves null, which handOut passes on to its
// caller.
void AS3Engine::createSharedEvents() {
    for (int i = 0; i < EVENT_COUNT; ++i) {
        const SharedEventClass& row = kSharedEvents[i];
        ASObject* made = createObject(String(row.package), String(row.name));
        m_events[i] = made && made->is(row.typeId) ? static_cast<ASEvent*>(made) : nullptr;
    }
}

// Also run by the destructor; after an earlier call it finds an empty list and null events. The
// events go before clearClasses, while their classes are still registered.
void AS3Engine::release() {
    m_blocks.resize(0);
    m_blocks.reserve(0);
    for (smart_ptr<ASEvent>& event : m_events) event = nullptr;
    clearClasses();
}

ASEvent* AS3Engine::handOut(SharedEvent which, const String& type, bool bubbles) {
    ASEvent* event = m_events[which].get_ptr();
    if (!event) return nullptr;
    // Saving comes before reset, which would otherwise overwrite what an outer dispatch still
    // needs. Bubbling is set after the reset so that the reset cannot undo it.
    event->saveStateForNestedDispatch();
    event->reset(type);
    if (bubbles) event->setPropagate(true);
    return event;
}

ASEvent* AS3Engine::getEvent(const String& type) { return handOut(EVENT, type, false); }

ASEvent* AS3Engine::getTimerEvent(const String& type) { return handOut(TIMER_EVENT, type, false); }

ASMouseEvent* AS3Engine::getMouseEvent(const String& type) {
    // The cast rests on the AS_MOUSE_EVENT check made when the slot was filled; null stays null.
    return static_cast<ASMouseEvent*>(handOut(MOUSE_EVENT, type, true));
}

ASEvent* AS3Engine::getKeyboardEvent(const String& type) { return handOut(KEYBOARD_EVENT, type, true); }

ASEvent* AS3Engine::getNetStatusEvent(const String& type) { return handOut(NET_STATUS_EVENT, type, false); }

ASEvent* AS3Engine::getModel3DEvent(const String& type) { return handOut(MODEL3D_EVENT, type, false); }

void AS3Engine::registerABC(abc_def* block) {
    if (!block) return;
    // Blocks that ended leave the list here, so that loading and dropping movies does not
    // grow it.
    int kept = 0;
    // Live links move down in place and keep their order: [A, ended, B] becomes [A, B], kept is 2,
    // and the new block is added third.
    for (int i = 0; i < m_blocks.size(); ++i) {
        if (!m_blocks[i].get_ptr()) continue;
        if (kept != i) m_blocks[kept] = m_blocks[i];
        ++kept;
    }
    m_blocks.resize(kept);
    m_blocks.push_back(weak_ptr<abc_def>(block));
}

void AS3Engine::alive() {
    for (weak_ptr<abc_def>& link : m_blocks) {
        if (abc_def* block = link.get_ptr())
            block->alive();
        else
            link = nullptr;
    }
    const string_hash<smart_ptr<ASPackage>>& packages = getPackages();
    for (auto it = packages.begin(); it != packages.end(); ++it) {
        if (ASPackage* package = it->second.get_ptr()) package->thisAlive();
    }
    for (smart_ptr<ASEvent>& event : m_events) {
        if (event) event->thisAlive();
    }
}

}  // namespace swf

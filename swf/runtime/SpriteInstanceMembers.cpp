// What scripts see of a movie clip: its standard members, member lookup (named children
// first), the handlers that make it take mouse input or an enter-frame step, its clip
// events, its for-in names and its variables by path.

#include <cstdio>
#include <cstring>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASBitmapFilter.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASColorTransform.h"
#include "swf/lib/ASFrameLabel.h"
#include "swf/lib/ASGraphics.h"
#include "swf/lib/ASMatrix.h"
#include "swf/lib/ASTransform.h"
#include "swf/render/RenderCache.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/EventId.h"

namespace swf {

namespace {

// The ActionScript 2 handlers that make a clip take mouse input.
const char* const kMouseHandlers[] = {"onKeyPress", "onRelease", "onDragOver", "onDragOut",
                                      "onPress",    "onReleaseOutside", "onRollOut", "onRollOver"};

// Case matters here: "btnOk" starts with "btn", "BtnOk" does not.
bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool isMouseHandler(const String& name) {
    if (!startsWith(name.c_str(), "on")) return false;
    for (const char* handler : kMouseHandlers) {
        // Member names do not regard case, so neither does the handler that one names.
        if (asStringI(name) == StringI(handler)) return true;
    }
    return false;
}

// A clip without a player counts as ActionScript 2.
bool isAS3Player(const Character* clip) {
    Player* player = clip->getPlayer();
    return player && player->isAS3();
}

// A frame number or count; undefined when there is none.
void setCount(ASValue* result, int count, bool valid) {
    if (valid)
        result->setDouble(count);
    else
        result->setUndefined();
}

// A null path or value is refused with a log line.
bool canSetVariable(const char* path, bool hasValue) {
    // The path is tested first because the message for a missing value prints it.
    if (!path) {
        logError("error: NULL path_to_var passed to setVariable()\n");
        return false;
    }
    if (!hasValue) {
        logError("error: NULL passed to setVariable('%s', NULL)\n", path);
        return false;
    }
    return true;
}

// Set by the clips that have just answered getVariable; shared by all of them.
String& variableText() {
    // The string lives until the program ends, so a pointer into it outlasts the clip that
    // answered; the next getVariable call of whichever clip changes the text.
    static String s_text;
    return s_text;
}

}  // namespace

// True means that the member was answered, even when the answer is undefined or null. Members
// without a case of their own are left to the container.
bool SpriteInstance::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_CURRENTFRAME:
            // Scripts count frames from 1: on the first frame m_currentFrame is 0 and the result
            // is 1.
            setCount(result, m_currentFrame + 1, m_currentFrame >= 0);
            return true;
        case M_TOTALFRAMES:
            setCount(result, getFrameCount(), getFrameCount() >= 0);
            return true;
        case M_FRAMESLOADED:
            setCount(result, getLoadingFrame(), getLoadingFrame() >= 0);
            return true;
        case M_ENABLED:
            result->setBool(m_enabled);
            return true;
        case M_TRANSFORM: {
            ASTransform* transform = getASTransform();
            // Each read hands out the same object, so a script that kept it from an earlier read
            // sees it refreshed too.
            transform->init();
            result->setObject(transform);
            return true;
        }
        case M_GRAPHICS:
            result->setObject(getGraphics());
            return true;
        case M_FILTERS:
            result->setObject(m_filters.get_ptr());
            return true;
        case M_CURRENTLABEL:
            getCurrentLabel(result);
            return true;
        case M_CURRENTLABELS:
            result->setObject(m_def ? m_def->getCurrentLabels() : nullptr);
            return true;
        case M_FOV:
            // The field of view is left in the result; the container does not know the
            // member.
            if (Root* root = getRoot()) result->setDouble(root->getCameraFOV());
            return ASDisplayObjectContainer::getStandardMember(member, result);
        default:
            return ASDisplayObjectContainer::getStandardMember(member, result);
    }
}

// Cases that return are finished here. Cases that break have applied the clip's part and then pass
// the value on to the container, whose answer becomes the result.
bool SpriteInstance::setStandardMember(as_standard_member member, const ASValue& value) {
    switch (member) {
        case M_ENABLED:
            m_enabled = value.toBool();
            return true;
        case M_TRANSFORM:
            takeTransform(value);
            return true;
        case M_FILTERS:
            takeFilters(value);
            return true;
        case M_FOV:
            if (Root* root = getRoot()) root->setCameraFOV(static_cast<float>(value.toNumber()));
            return true;
        case M_CAMERADISTANCE_SORT:
            setTransform();
            getOrCreateCustom()->m_cameraDistanceSort = value.toBool();
            break;
        // Writing either reflection member turns the reflection on, even when the value is 0.
        case M_REFLECTION_DISTANCE: {
            Custom* custom = getOrCreateCustom();
            custom->m_reflection = true;
            custom->m_reflectionDistance = static_cast<float>(value.toNumber());
            invalidateRenderCache();
            break;
        }
        case M_REFLECTION_ALPHA: {
            Custom* custom = getOrCreateCustom();
            custom->m_reflection = true;
            custom->m_reflectionAlpha = static_cast<float>(value.toNumber());
            invalidateRenderCache();
            break;
        }
        case M_RENDER_CACHE_ENABLED:
            setRenderCachingEnabled(value.toBool());
            // The cache is fetched after the switch has been set, and there may be none, hence the
            // test.
            if (RenderCache* cache = getRenderCache()) cache->setDirty(true);
            break;
        default:
            break;
    }
    return ASDisplayObjectContainer::setStandardMember(member, value);
}

ASTransform* SpriteInstance::getASTransform() {
    if (!m_transform) m_transform = new ASTransform(getPlayer(), this);
    return m_transform.get_ptr();
}

// A value that is not a Transform is ignored without a log line. The settings pass through the
// clip's own Transform: copyTo writes them into it, then they are read back by name, so a member
// that is not found there leaves the clip's setting as it was.
void SpriteInstance::takeTransform(const ASValue& value) {
    ASObject* object = value.toObject();
    if (!object || !object->is(AS_TRANSFORM)) return;
    ASTransform* own = getASTransform();
    object->copyTo(own);
    ASValue member;
    // The value is looked up by name and could be of another kind, so its type is tested before
    // the cast. The colour transform below is treated the same way.
    if (own->getMemberByName(StringI("matrix"), &member)) {
        ASObject* matrix = member.toObject();
        if (matrix && matrix->is(AS_MATRIX)) setMatrix(static_cast<ASMatrix*>(matrix)->m_matrix);
    }
    struct Axis {
        const char* name;
        // A pointer to a member of Custom lets one loop serve the three settings: a "_z" of 50
        // ends up in m_z.
        float Custom::*field;
    };
    static const Axis kAxes[] = {{"_z", &Custom::m_z}, {"_xrotation", &Custom::m_xRotation},
                                 {"_yrotation", &Custom::m_yRotation}};
    for (const Axis& axis : kAxes) {
        // Emptied on each pass so that a value left by the previous lookup is not taken for this
        // one.
        member.setUndefined();
        if (!own->getMemberByName(StringI(axis.name), &member)) continue;
        setTransform();
        getOrCreateCustom()->*axis.field = static_cast<float>(member.toNumber());
    }
    member.setUndefined();
    if (own->getMemberByName(StringI("colorTransform"), &member)) {
        ASObject* cxform = member.toObject();
        if (cxform && cxform->is(AS_COLOR_TRANSFORM)) setCxForm(static_cast<ASColorTransform*>(cxform)->m_cxform);
    }
}

// A value that is not an Array, null included, changes neither the effect nor the remembered
// Array.
void SpriteInstance::takeFilters(const ASValue& value) {
    ASObject* object = value.toObject();
    if (!object || !object->is(AS_ARRAY)) return;
    ASArray* list = static_cast<ASArray*>(object);
    Effect effect;
    // The effect is built afresh so that no earlier filter stays in it. setEffect replaces the
    // whole effect, so the blend mode has to be carried over.
    effect.m_blendMode = getEffect().m_blendMode;
    for (int i = 0; i < list->size(); ++i) {
        ASObject* element = (*list)[i].toObject();
        if (element && element->is(AS_BITMAP_FILTER))
            effect.m_filters.push_back(static_cast<ASBitmapFilter*>(element)->getFilter());
    }
    setEffect(effect);
    // The script's own Array is kept, not a copy, so reading "filters" gives the same object back.
    // The effect was filled from its elements just now; an element added later counts when the
    // Array is assigned again.
    m_filters = list;
}

void SpriteInstance::getCurrentLabel(ASValue* result) {
    // Set first, so each way out that finds no label leaves null.
    result->setObject(nullptr);
    ASArray* labels = m_def ? m_def->getCurrentLabels() : nullptr;
    if (!labels) return;
    // The label of the current frame, else of the nearest labelled frame before it; of
    // two labels on one frame the later in the list.
    ASFrameLabel* best = nullptr;
    for (int i = 0; i < labels->size(); ++i) {
        ASObject* object = (*labels)[i].toObject();
        if (!object || !object->is(AS_FRAME_LABEL)) continue;
        ASFrameLabel* label = static_cast<ASFrameLabel*>(object);
        // The list need not be sorted. On frame 6 with labels on frames 0, 4, 4 and 9, the first
        // is taken, the second replaces it, the third replaces the second because equal frames
        // pass the test below, and the last is skipped here.
        if (label->getFrame() > m_currentFrame) continue;
        if (!best || label->getFrame() >= best->getFrame()) best = label;
    }
    if (best) result->setString(best->getName());
}

bool SpriteInstance::getMemberByName(const StringI& name, ASValue* result) {
    // Because children come first, a child named "enabled" hides the clip's own member of that
    // name.
    if (Character* child = getDisplayList().getCharacterByNameI(name)) {
        result->setObject(child);
        return true;
    }
    if (ASDisplayObjectContainer::getMemberByName(name, result)) return true;
    // The built-in methods come last, so a member found on the clip hides a method of the same
    // name.
    return get_builtin(BUILTIN_SPRITE_METHOD, name, result);
}

// Only flags change here; the value itself is not stored. ActionScript 3 names are compared with
// case and the value counts: a true value for "mouseDown" turns mouse input on, a false one leaves
// it as it is. The ActionScript 2 branch does not look at the value.
void SpriteInstance::notifySetMember(const String& name, const ASValue& value) {
    if (isAS3Player(this)) {
        if (name == "enterFrame") {
            // A false value clears the flag again, and the need for an advance is announced either
            // way.
            m_hasEnterFrame = value.toBool();
            notifyNeedAdvance();
        } else if (startsWith(name.c_str(), "mouse") && value.toBool()) {
            setMouseEnabled(true);
        }
        return;
    }
    if (asStringI(name) == StringI("onEnterFrame")) {
        setHasEnterFrameHandler(true);
        return;
    }
    if (isMouseHandler(name)) setMouseEnabled(true);
}

bool SpriteInstance::onEvent(const EventId& id) {
    Player* player = getPlayer();
    if (!player) return false;
    // A handler may remove the clip from its parent; the reference keeps it valid until the stack
    // has been cleaned up.
    smart_ptr<Character> hold(this);
    if (player->isAS3()) {
        static const String s_enterFrame("enterFrame");
        if (id.m_id != EventId::ENTER_FRAME) return false;
        // The false that follows does not mean that no listener ran, so a caller must not read it
        // that way.
        if (ASEvent* event = player->getAS3Engine().getEvent(s_enterFrame)) dispatchEvent(event);
        return false;
    }
    const StringI& name = id.get_function_name();
    if (name.length() == 0) return false;
    ASValue handler;
    // A member that is there but is not a function counts as no handler.
    if (!getMember(name, &handler) || !handler.isFunction()) return false;
    ASEnvironment* env = getEnvironment();
    const int count = id.getArgCount();
    // The arguments are pushed last first, which leaves the first one on top, where the call is
    // told to start: for (a, b), b is pushed and then a. Without arguments m_args is not touched.
    for (int i = count - 1; i >= 0; --i) env->push((*id.m_args)[i]);
    call_method(handler, env, ASValue(static_cast<ASObject*>(this)), count, env->getTopIndex(), name.c_str());
    // Takes off exactly what the loop pushed; the two counts must stay equal or the clip's stack
    // drifts with each event.
    env->drop(count);
    return true;
}

// Only the presence of the member counts; its value is not tested for being a function.
bool SpriteInstance::hasKeypressEvent() {
    ASValue handler;
    return getMember(StringI("onKeyPress"), &handler);
}

bool SpriteInstance::isEnabled() const {
    if (!m_enabled) return false;
    Character* parent = getParent();
    // The question climbs parent by parent, so disabling one clip disables the clips below it
    // while their own flags stay untouched.
    return !parent || parent->isEnabled();
}

// The name rule makes a clip called "btnOk" take part without a handler, though it too must be
// enabled along with its ancestors.
bool SpriteInstance::canHandleMouseEvent() {
    return isEnabled() && (isMouseEnabled() || startsWith(getName().c_str(), "btn"));
}

void SpriteInstance::enumerate(ASEnvironment* env) {
    if (!env) return;
    ASDisplayObjectContainer::enumerate(env);
    DisplayList& list = getDisplayList();
    for (int i = 0; i < list.size(); ++i) {
        const String& name = list.getCharacter(i)->getName();
        // A child without a name gives a script nothing to look it up by. Names are not compared
        // with each other, so two children of one name push it twice.
        if (name.length() == 0) continue;
        ASValue text;
        text.setString(name);
        env->push(text);
    }
}

void SpriteInstance::dump(String& indent) {
    indent += "  ";
    std::printf("%s*** movieclip 0x%p ***\n", indent.c_str(), static_cast<void*>(this));
    ASObject::dump(indent);
    getDisplayList().dump(indent);
    // Cuts off the two spaces added at the top, so the caller gets its indent back at the length
    // it had.
    indent.resize(indent.length() - 2);
}

// Variables by path.

const char* SpriteInstance::getVariable(const char* path) const {
    String& text = variableText();
    // Emptied first, so a null path gives an empty text and not a null pointer. The path must not
    // be a pointer that an earlier getVariable call returned, since the text behind it is cleared
    // here before it is read.
    text = "";
    if (!path) return text.c_str();
    // The method is const, but getEnvironment may have to make the environment on first request.
    SpriteInstance* self = const_cast<SpriteInstance*>(this);
    smart_ptr<Character> hold(self);
    const ASValue value = self->getEnvironment()->getVariable(String(path), array<WithStackEntry>());
    String buffer;
    // The result may refer to the local buffer, so it is copied into the shared text, which
    // outlives this call.
    text = value.toString(buffer);
    return text.c_str();
}

void SpriteInstance::setVariable(const char* path, const char* value) {
    if (!canSetVariable(path, value != nullptr)) return;
    smart_ptr<Character> hold(this);
    // The empty with-stack means that no "with" scope takes part in resolving the path.
    getEnvironment()->setVariable(String(path), ASValue(value), array<WithStackEntry>());
}

void SpriteInstance::setVariable(const char* path, const wchar_t* value) {
    if (!canSetVariable(path, value != nullptr)) return;
    smart_ptr<Character> hold(this);
    getEnvironment()->setVariable(String(path), ASValue(value), array<WithStackEntry>());
}

void SpriteInstance::attachDisplayCallback(const char* path, DisplayCallback callback, void* userData) {
    if (!path) return;
    const ASValue value = getEnvironment()->getVariable(String(path), array<WithStackEntry>());
    ASObject* object = value.toObject();
    // A path that leads to no character is passed over without a log line.
    if (object && object->is(AS_CHARACTER)) static_cast<Character*>(object)->setDisplayCallback(callback, userData);
}

}  // namespace swf

/*
 * Connects movie scripts with the game in both directions. Scripts call static natives, which find
 * the FlashFX behind the calling player, unpack the arguments, call a virtual hook and store its
 * answer as the call's result. The constructor registers most natives by name, while
 * onClassInitialized puts some of them in place of static methods of ActionScript 3 classes. The
 * other way, cursor, key and controller changes become calls of handlers on the root movie.
 * Cursor-state objects are made on first request, belong to the current player and are dropped
 * before the base class unloads.
 */
#include "swf/runtime/FlashFX.h"

#include <cstring>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASObject.h"
#include "swf/core/Character.h"
#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASRectangle.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"

namespace swf {

namespace {

// The FlashFX that owns the calling script's player, or null.
FlashFX* ownerOf(const FunctionCall& call) {
    // The natives are static and have no object of their own, so the owner is found through the
    // player on each call. The cast gives null for a player owned by another kind of RenderFX.
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    return player ? dynamic_cast<FlashFX*>(player->getRenderFX()) : nullptr;
}

// Argument i as text, kept in the buffer unless it is a string already; null when the
// script passed fewer arguments.
const char* textArgument(const FunctionCall& call, int i, String& buffer) {
    // The returned pointer may point into the caller's buffer, so the buffer has to outlive every
    // use of the text.
    if (i >= call.nargs) return nullptr;
    return call.arg(i).toString(buffer).c_str();
}

// The fallback stands in only for an argument that was not passed; a passed one is converted,
// whatever its type.
int intArgument(const FunctionCall& call, int i, int otherwise) {
    return i < call.nargs ? truncate_to_int(call.arg(i).toNumber()) : otherwise;
}

// getGameData and setGameData: the name, and the value when the script gave one.
void callGameDataHook(const FunctionCall& call, bool (FlashFX::*hook)(const char*, FlashFX::Data&)) {
    FlashFX* owner = ownerOf(call);
    if (!owner) return;
    String buffer;
    FlashFX::Data data;
    if (call.nargs > 1) data.value = call.arg(1);
    // The call through the member pointer is still virtual, so an override in a derived class is
    // the one that runs.
    call.result->setBool((owner->*hook)(textArgument(call, 0, buffer), data));
}

// The order is fixed: getCursorState uses the same indexes, 0 for x, 1 for y and 2 for the pressed
// flag.
const char* const kCursorMembers[3] = {"x", "y", "state"};

// The static methods of the extension package's classes that lead to the natives.
struct Override {
    const char* cls;
    const char* method;
    NativeFunction native;
};
// One row per method, so a class may have several rows, as Text has.
const Override kOverrides[] = {
    {"Device", "getViewportBounds", &FlashFX::NativeGetViewportBounds},
    {"Debug", "assert", &FlashFX::NativeAssert},
    {"Sound", "playSound", &FlashFX::NativePlaySound},
    {"Text", "getString", &FlashFX::NativeGetString},
    {"Text", "preloadGlyphs", &FlashFX::NativePreloadGlyphs},
};

}  // namespace

FlashFX::FlashFX() {
    setEventListener(this);
    setInputBehavior(INPUT_FLASH);
    for (int k = 1; k < kControllerCount; ++k) setControllerEnabled(k, false);
    registerNativeFunction("playSound", &NativePlaySound);
    registerNativeFunction("stopSound", &NativeStopSound);
    registerNativeFunction("getString", &NativeGetString);
    registerNativeFunction("setLanguage", &NativeSetLanguage);
    registerNativeFunction("preloadGlyphs", &NativePreloadGlyphs);
    registerNativeFunction("getKeyState", &NativeGetKeyState);
    registerNativeFunction("getCursorState", &NativeGetCursorState);
    registerNativeFunction("getGameData", &NativeGetGameData);
    registerNativeFunction("setGameData", &NativeSetGameData);
}

// Unloaded here, while the listener part lives.
FlashFX::~FlashFX() { FlashFX::unload(); }

// The names are interned in the player's string cache, so they must not outlive that player.
// Clearing the states also makes getCursorState build names and objects anew, since it tests the
// first state for null.
void FlashFX::forgetCursorStates() {
    for (const String*& name : m_names) name = nullptr;
    for (pinned_ptr<ASObject>& state : m_cursorStates) state = nullptr;
}

// The destructor calls this by its qualified name, because overrides in a derived class can no
// longer run by then. Base classes are destroyed in reverse order, so the listener part would be
// gone before RenderFX's own destructor ran.
void FlashFX::unload() {
    forgetCursorStates();
    RenderFX::unload();
}

void FlashFX::updateCursor(Cursor& cursor, int k) {
    if (!isInputEnabled()) return;
    Controller* state = getController(k);
    // Must be read before the base call, which may change the flag; the comparison below depends
    // on the old value.
    const bool wasPressed = state && state->cursor.pressed;
    // Holding a reference keeps this player's address in use, so the pointer comparison after the
    // base call reliably shows whether the movie was unloaded or replaced meanwhile.
    const smart_ptr<Player> player = getPlayer();
    RenderFX::updateCursor(cursor, k);
    if (!state || !player || getPlayer() != player || player->isAS3()) return;
    // Only a change is reported: false to true on controller 0 sends (0, true), and further
    // updates with the button held send nothing.
    if (state->cursor.pressed == wasPressed) return;
    const ASValue args[] = {ASValue(double(k)), ASValue(state->cursor.pressed)};
    invokeRootHandler("onReceiveCursorState", args, 2);
}

void FlashFX::invokeRootHandler(const char* name, const ASValue* args, int count) {
    CharacterHandle root = getRootHandle();
    if (hasScriptMethod(root.getCharacter(), name)) root.invokeMethod(name, args, count);
}

bool FlashFX::startSound(const SoundEvent&) { return false; }

bool FlashFX::stopSound(const SoundEvent&) { return false; }

const char* FlashFX::getString(const char*, const char*) { return nullptr; }

bool FlashFX::setLanguage(const char*) { return false; }

int FlashFX::getKeyState(const KeyState&) { return 0; }

bool FlashFX::getGameData(const char*, Data&) { return false; }

bool FlashFX::setGameData(const char*, Data&) { return false; }

ASObject* FlashFX::getCursorState(int k) {
    Player* player = getPlayer();
    Root* root = getRoot();
    // The range check has to come before k is used as an index below.
    if (!player || !root || player->isAS3() || k < 0 || k >= kControllerCount) return nullptr;
    // All states are created together, so the first one stands for the whole set.
    if (!m_cursorStates[0]) {
        for (int i = 0; i < 3; ++i) m_names[i] = player->getStringCache().get(String(kCursorMembers[i]));
        for (pinned_ptr<ASObject>& state : m_cursorStates) state = new ASObject(player);
    }
    const Cursor& cursor = getController(k)->cursor;
    Point point(cursor.x, cursor.y);
    // Converts the point in place, from screen to movie coordinates.
    root->screenToLogical(point);
    // The members are overwritten on each call, so a script that kept an earlier result sees the
    // new values in it.
    ASObject* state = m_cursorStates[k].get_ptr();
    state->setMember(asStringI(*m_names[0]), ASValue(double(point.m_x)));
    state->setMember(asStringI(*m_names[1]), ASValue(double(point.m_y)));
    state->setMember(asStringI(*m_names[2]), ASValue(cursor.pressed));
    return state;
}

void FlashFX::onEvent(Event&) {}

void FlashFX::onFSCommand(const char*, const char*) {}

bool FlashFX::canHandleEvent(Event&) { return true; }

void FlashFX::onClassInitialized(ASClass* cls) {
    ASPackage* package = cls ? cls->getPackage() : nullptr;
    if (!package || package->getName() != "tovek.extensions") return;
    // The loop goes on after a match because a class can have more than one row: Text gets both
    // getString and preloadGlyphs replaced.
    for (const Override& row : kOverrides)
        if (cls->getName() == row.cls) cls->overrideStaticMethod(String(row.method), row.native);
}

void FlashFX::sendKeyState(const KeyState& key) {
    const ASValue args[] = {ASValue(double(key.key)), ASValue(double(key.modifier)), ASValue(double(key.state))};
    invokeRootHandler("onReceiveKeyState", args, 3);
}

void FlashFX::sendControllerState(const ControllerState& state) {
    const ASValue args[] = {ASValue(double(state.controller)), ASValue(state.connected)};
    invokeRootHandler("onReceiveControllerState", args, 2);
}

void FlashFX::NativePlaySound(const FunctionCall& call) {
    FlashFX* owner = ownerOf(call);
    if (!owner) return;
    String buffer;
    SoundEvent sound;
    // The name may point into the local buffer, so a hook that wants to keep it after returning
    // needs its own copy.
    sound.name = textArgument(call, 0, buffer);
    // Arguments left out keep the SoundEvent defaults: a call with just a name starts it with
    // volume 1 and flag false.
    if (call.nargs > 1) sound.volume = float(call.arg(1).toNumber());
    if (call.nargs > 2) sound.flag = call.arg(2).toBool();
    call.result->setBool(owner->startSound(sound));
}

void FlashFX::NativeStopSound(const FunctionCall& call) {
    FlashFX* owner = ownerOf(call);
    if (!owner) return;
    String buffer;
    SoundEvent sound;
    sound.name = textArgument(call, 0, buffer);
    call.result->setBool(owner->stopSound(sound));
}

void FlashFX::NativeGetString(const FunctionCall& call) {
    FlashFX* owner = ownerOf(call);
    if (!owner) return;
    // Two buffers, since both texts must stay valid at the same time during the hook.
    String first, second;
    const char* text = nullptr;
    // A single argument goes in as the second parameter: getString("a") calls the hook with (null,
    // "a"), getString("a", "b") with ("a", "b").
    if (call.nargs == 1)
        text = owner->getString(nullptr, textArgument(call, 0, first));
    else
        text = owner->getString(textArgument(call, 0, first), textArgument(call, 1, second));
    // A null answer, which the default hook gives, reaches the script as an empty string.
    call.result->setString(text ? text : "");
}

void FlashFX::NativeSetLanguage(const FunctionCall& call) {
    FlashFX* owner = ownerOf(call);
    if (!owner) return;
    String buffer;
    const char* language = call.nargs == 1 ? textArgument(call, 0, buffer) : nullptr;
    // The clips are told only once the hook has accepted the language; without exactly one
    // argument the hook isn't even asked.
    if (!language || !owner->setLanguage(language)) {
        call.result->setBool(false);
        return;
    }
    ASValue argument;
    argument.setString(language);
    // The clips are gathered before the first handler runs, so a handler that changes the movie
    // doesn't disturb the search.
    array<CharacterHandle> clips;
    owner->findCharacters(clips, owner->getRootHandle(), nullptr, FIND_CLIPS);
    for (int i = 0; i < clips.size(); ++i)
        if (hasScriptMethod(clips[i].getCharacter(), "onChangeLanguage"))
            clips[i].invokeMethod("onChangeLanguage", &argument, 1);
    call.result->setBool(true);
}

void FlashFX::NativePreloadGlyphs(const FunctionCall& call) {
    FlashFX* owner = ownerOf(call);
    if (!owner) return;
    ASObject* object = call.nargs == 1 ? call.arg(0).toObject() : nullptr;
    // Exactly one argument that is a character limits the work to that character; anything else,
    // including two arguments, starts at the root movie. The type test must precede the cast.
    CharacterHandle start =
        object && object->is(AS_CHARACTER) ? CharacterHandle(static_cast<Character*>(object)) : owner->getRootHandle();
    owner->preloadGlyphs(start);
    call.result->setBool(true);
}

void FlashFX::NativeGetKeyState(const FunctionCall& call) {
    FlashFX* owner = ownerOf(call);
    if (!owner) return;
    KeyState key;
    // Missing arguments count as 0, and the state member keeps its default of 0 for the hook.
    key.key = intArgument(call, 0, 0);
    key.modifier = intArgument(call, 1, 0);
    call.result->setDouble(owner->getKeyState(key));
}

void FlashFX::NativeGetCursorState(const FunctionCall& call) {
    FlashFX* owner = ownerOf(call);
    if (!owner) return;
    // With no argument, or more than one, controller 0 is meant.
    const int controller = call.nargs == 1 ? intArgument(call, 0, 0) : 0;
    call.result->setObject(owner->getCursorState(controller));
}

void FlashFX::NativeGetGameData(const FunctionCall& call) { callGameDataHook(call, &FlashFX::getGameData); }

void FlashFX::NativeSetGameData(const FunctionCall& call) { callGameDataHook(call, &FlashFX::setGameData); }

void FlashFX::NativeGetViewportBounds(const FunctionCall& call) {
    FlashFX* owner = ownerOf(call);
    Root* root = owner ? owner->getRoot() : nullptr;
    // A non-null root also proves that owner is not null, which the next lines rely on.
    if (!root) return;
    ASObject* object = owner->getPlayer()->getAS3Engine().createObject(String("flash.geom"), String("Rectangle"));
    if (!object || !object->is(AS_RECTANGLE)) return;
    ASRectangle* bounds = static_cast<ASRectangle*>(object);
    const Root::Area& viewport = root->getViewport();
    Point topLeft(viewport.x, viewport.y);
    // The rectangle stores edges, not a size, so the opposite corner is computed first and both
    // corners are converted separately. With x 10 and width 200, the right edge is 210 before
    // conversion.
    Point bottomRight(viewport.x + viewport.width, viewport.y + viewport.height);
    root->screenToLogical(topLeft);
    root->screenToLogical(bottomRight);
    bounds->m_left = topLeft.m_x;
    bounds->m_top = topLeft.m_y;
    bounds->m_right = bottomRight.m_x;
    bounds->m_bottom = bottomRight.m_y;
    call.result->setObject(bounds);
}

// Put in place of Debug.assert, this makes the call do nothing: no argument is looked at and the
// result is left unset.
void FlashFX::NativeAssert(const FunctionCall&) {}

}  // namespace swf

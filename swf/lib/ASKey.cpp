/*
 * Script natives over one key object, and the function that builds it. Each native resolves its
 * receiver through keyOf first and leaves the call's result untouched when that is some other
 * object. The queries read the pressed bits and the last key, while the listener natives edit the
 * object's own list. keyInit fills a new object with the constants and then with these natives.
 */
#include "swf/lib/ASKey.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/NativeArgs.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

// The type test has to precede the cast: a script can call a native with a different object as
// "this", or with none.
ASKey* keyOf(const FunctionCall& call) {
    return call.thisPtr && call.thisPtr->is(AS_KEY) ? static_cast<ASKey*>(call.thisPtr) : nullptr;
}

}  // namespace

ASKey::ASKey(Player* player) : ASObject(player) {}

ASKey::~ASKey() = default;

bool ASKey::is(int typeId) const { return typeId == AS_KEY || ASObject::is(typeId); }

void ASKey::isDown(const FunctionCall& call) {
    ASKey* key = keyOf(call);
    if (!key) return;
    if (call.nargs < 1) {
        logError("key_is_down needs one argument (the key code)\n");
        return;
    }
    const int code = native::integer(call, 0);
    // The range test comes first because bitset::test throws for a position outside the set. Codes
    // 0 to 222 reach the bit; 223 and -1 answer false.
    call.result->setBool(code >= 0 && code < kKeyCount && key->m_pressed.test(size_t(code)));
}

void ASKey::getCode(const FunctionCall& call) {
    if (ASKey* key = keyOf(call)) call.result->setDouble(key->m_lastKey);
}

void ASKey::getAscii(const FunctionCall& call) {
    ASKey* key = keyOf(call);
    if (!key || key->m_lastKey <= 0) return;
    // The code itself is taken as the character, so 65 gives "A"; the second element ends the
    // string.
    const char text[2] = {static_cast<char>(key->m_lastKey), 0};
    call.result->setString(text);
}

void ASKey::isToggled(const FunctionCall& call) {
    if (keyOf(call)) call.result->setBool(false);
}

void ASKey::addListener(const FunctionCall& call) {
    ASKey* key = keyOf(call);
    if (!key) return;
    if (call.nargs < 1) {
        logError("key_add_listener needs one argument (the listener object)\n");
        return;
    }
    ASObject* listener = call.arg(0).toObject();
    if (!listener) {
        logError("key_add_listener passed a NULL object; ignored\n");
        return;
    }
    key->m_listeners.add(listener);
}

void ASKey::removeListener(const FunctionCall& call) {
    ASKey* key = keyOf(call);
    if (!key) return;
    if (call.nargs < 1) {
        logError("key_remove_listener needs one argument (the listener object)\n");
        return;
    }
    key->m_listeners.remove(call.arg(0).toObject());
}

ASObject* keyInit(Player* player) {
    struct Constant {
        const char* name;
        int code;
    };
    // The largest code here is 46, well below kKeyCount, so isDown can look up each of them.
    static const Constant kConstants[] = {
        {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40}, {"END", 35},
        {"ENTER", 13},    {"ESCAPE", 27},   {"HOME", 36},    {"INSERT", 45},    {"LEFT", 37}, {"PGDN", 34},
        {"PGUP", 33},     {"RIGHT", 39},    {"SHIFT", 16},   {"SPACE", 32},     {"TAB", 9},   {"UP", 38},
    };
    struct Native {
        const char* name;
        NativeFunction native;
    };
    static const Native kNatives[] = {
        {"addListener", &ASKey::addListener}, {"getAscii", &ASKey::getAscii},   {"getCode", &ASKey::getCode},
        {"isDown", &ASKey::isDown},           {"isToggled", &ASKey::isToggled}, {"removeListener", &ASKey::removeListener},
    };
    ASKey* key = new ASKey(player);
    // Room for the 18 constants and 6 natives added below, 24 members in all.
    key->reserveMembers(32);
    for (const Constant& constant : kConstants) key->setMember(StringI(constant.name), ASValue(constant.code));
    for (const Native& row : kNatives) key->builtinMember(StringI(row.name), nativeFunctionValue(player, row.native));
    return key;
}

}  // namespace swf

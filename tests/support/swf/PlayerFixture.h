#pragma once
// A started player library with a recording host, and small helpers for object-model
// tests: member access by plain text and natives that record their calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASObject.h"
#include "swf/core/Character.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Library.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/swf/SwfTestHost.h"

namespace swftest {

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        swf::InitializationParameters params;
        params.m_hostInterface = &m_host;
        swf::initialize(params);
        m_player = new swf::Player();
    }
    void TearDown() override {
        m_player = nullptr;
        swf::finalize();
    }

    swf::Player* player() { return m_player.get_ptr(); }

    testsupport::SwfTestHost m_host;
    swf::smart_ptr<swf::Player> m_player;
};

inline swf::ASValue get(swf::ASObject* object, const char* name) {
    swf::ASValue value;
    object->getMember(swf::StringI(name), &value);
    return value;
}

inline void set(swf::ASObject* object, const char* name, const swf::ASValue& value) {
    object->setMember(swf::StringI(name), value);
}

inline std::string text(const swf::ASValue& value) {
    swf::String buffer;
    return value.toString(buffer).c_str();
}

// Runs the function with the arguments and `self` as this on a fresh environment of the
// player, whose stack holds the caller's values below the arguments (the first lowest);
// undefined for no function.
inline swf::ASValue callOverCallersValues(swf::Player* player, swf::ASFunction* callee, swf::ASObject* self,
                                          const std::vector<swf::ASValue>& callers,
                                          const std::vector<swf::ASValue>& args, const char* name = "") {
    swf::ASValue result;
    if (!callee) return result;
    const int count = static_cast<int>(args.size());
    swf::ASEnvironment env(player, static_cast<int>(callers.size()) + count + 8);
    for (const swf::ASValue& value : callers) env.push(value);
    for (int i = count - 1; i >= 0; --i) env.push(args[i]);
    const swf::ASValue thisValue(self);
    (*callee)(swf::FunctionCall(&result, self, &thisValue, &env, count, env.getTopIndex(), name));
    return result;
}

// The same with nothing of the caller's below the arguments.
inline swf::ASValue callOnPlayer(swf::Player* player, swf::ASFunction* callee, swf::ASObject* self,
                                 const std::vector<swf::ASValue>& args = {}, const char* name = "") {
    return callOverCallersValues(player, callee, self, {}, args, name);
}

// The same on the player of `self`.
inline swf::ASValue callFunction(const swf::ASValue& function, swf::ASObject* self,
                                 const std::vector<swf::ASValue>& args = {}, const char* name = "") {
    return callOnPlayer(self ? self->getPlayer() : nullptr, function.toFunction(), self, args, name);
}

// Calls the object's method of that name with the object as this.
inline swf::ASValue callMethod(swf::ASObject* object, const char* name, const std::vector<swf::ASValue>& args = {}) {
    return callFunction(get(object, name), object, args, name);
}

// A native as a function value (in no heap without a player).
inline swf::ASValue native(swf::NativeFunction function, swf::Player* player = nullptr) {
    return swf::ASValue(new swf::ASCppFunction(player, function));
}

// Answers the "tag" member of its this object.
inline void tagGetter(const swf::FunctionCall& call) {
    if (call.thisPtr) *call.result = get(call.thisPtr, "tag");
}

// The names an object enumerates, in order.
inline std::vector<std::string> enumerated(swf::ASObject* object) {
    swf::ASEnvironment env(nullptr, 1000);
    object->enumerate(&env);
    std::vector<std::string> names;
    for (int i = 0; i < env.getStackSize(); ++i) names.push_back(text(env.bottom(i)));
    return names;
}

// What a recording native saw in its last calls.
struct CallLog {
    int calls = 0;
    std::vector<std::string> args;
    swf::ASObject* thisObject = nullptr;
    int stackSize = 0;

    static CallLog& instance() {
        static CallLog s_log;
        return s_log;
    }
    static void reset() { instance() = CallLog(); }
};

// Records its arguments (as text) and this, and answers "done".
inline void recordingNative(const swf::FunctionCall& call) {
    CallLog& log = CallLog::instance();
    ++log.calls;
    log.args.clear();
    for (int i = 0; i < call.nargs; ++i) log.args.push_back(text(call.arg(i)));
    log.thisObject = call.thisPtr;
    log.stackSize = call.env ? call.env->getStackSize() : -1;
    call.result->setString("done");
}

// A display object that answers the path names a clip answers ("_parent", "..", "this")
// and none of the display properties (so "x" or "_root" stay ordinary names for path and
// variable tests), and records what the display-list operations were asked.
class TestClip : public swf::Character {
public:
    TestClip(swf::Player* player, swf::Character* parent) : swf::Character(player, parent, -1) {}

    bool getStandardMember(swf::as_standard_member member, swf::ASValue* result) override {
        switch (member) {
        case swf::M_PARENT:
        case swf::MDOT2:
            result->setObject(getParent());
            return true;
        case swf::MTHIS:
        case swf::MDOT:
            result->setObject(this);
            return true;
        default:
            return swf::ASObject::getStandardMember(member, result);
        }
    }
    bool setStandardMember(swf::as_standard_member member, const swf::ASValue& value) override {
        return swf::ASObject::setStandardMember(member, value);
    }
    void removeDisplayObject(swf::Character* child) override { removed.push_back(child); }
    void clearDisplayObjects() override { ++cleared; }

    std::vector<swf::Character*> removed;
    int cleared = 0;
};

}  // namespace swftest

#pragma once
// Calls of the class library's natives as a script makes them: the member is found
// through the receiver's own member lookup (the built-in method tables for numbers,
// booleans, strings and arrays, the members of objects), the arguments are pushed on an
// environment of the player and the call goes through the call protocol.

#include <initializer_list>
#include <string>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "tests/support/swf/PlayerFixture.h"

namespace swftest {

// receiver.name(args...); a getter member (a string's length) is read instead when the
// member is a property.
inline swf::ASValue callMember(swf::Player* player, const swf::ASValue& receiver, const char* name,
                               const std::vector<swf::ASValue>& args) {
    swf::ASValue member;
    receiver.getMember(swf::String(name), &member);
    if (member.isProperty()) {
        swf::ASValue read;
        member.getProperty(receiver, &read);
        return read;
    }
    swf::ASEnvironment env(player, 16);
    for (auto it = args.rbegin(); it != args.rend(); ++it) env.push(*it);
    return swf::call_method(member, &env, receiver, static_cast<int>(args.size()), env.getTopIndex(), name);
}

inline swf::ASValue callMember(swf::Player* player, const swf::ASValue& receiver, const char* name,
                               std::initializer_list<swf::ASValue> args = {}) {
    return callMember(player, receiver, name, std::vector<swf::ASValue>(args));
}

// A new array of the player holding the values.
inline swf::ASValue arrayOf(swf::Player* player, std::initializer_list<swf::ASValue> values) {
    swf::ASArray* made = swf::createArray(player);
    for (const swf::ASValue& value : values) made->push(value);
    return swf::ASValue(static_cast<swf::ASObject*>(made));
}

// The elements' texts joined by "|" ("not an array" for any other value), so that an
// element's own commas stay visible.
inline std::string elements(const swf::ASValue& value) {
    swf::ASObject* object = value.toObject();
    if (!object || !object->is(swf::AS_ARRAY)) return "not an array";
    const swf::ASArray& array = *static_cast<swf::ASArray*>(object);
    std::string out;
    for (int i = 0; i < array.size(); ++i) out += (i ? "|" : "") + text(array[i]);
    return out;
}

}  // namespace swftest

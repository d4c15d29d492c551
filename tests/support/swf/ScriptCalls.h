#pragma once
// Objects of ActionScript 3 classes made the way the interpreter makes them: by the class
// manager, then the class's constructor run with the arguments. (Methods are called by
// name with PlayerFixture's callMethod.)

#include <string>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASObject.h"
#include "swf/core/FunctionCall.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASFunction.h"
#include "tests/support/swf/PlayerFixture.h"

namespace swftest {

// Runs the function with this and the arguments on a fresh environment of the player.
inline swf::ASValue runFunction(swf::Player* player, swf::ASFunction* function, swf::ASObject* self,
                                 const std::vector<swf::ASValue>& args = {}) {
    return callOnPlayer(player, function, self, args);
}

// new package.name(args...): null when the class makes no objects.
inline swf::smart_ptr<swf::ASObject> construct(swf::Player* player, const char* package, const char* name,
                                              const std::vector<swf::ASValue>& args = {}) {
    swf::AS3Engine& engine = player->getAS3Engine();
    swf::smart_ptr<swf::ASObject> object = engine.createObject(swf::String(package), swf::String(name));
    swf::ASClass* cls = engine.findClass(swf::String(package), swf::String(name), true);
    if (object && cls) runFunction(player, cls, object.get_ptr(), args);
    return object;
}

}  // namespace swftest

/*
 * A type test here matches one id and never asks the base class, although the object otherwise
 * behaves as an ASObject.
 */
#include "swf/vm/ScriptScope.h"

#include "swf/core/TypeIds.h"

namespace swf {

ScriptScope::ScriptScope(Player* player) : ASObject(player) {}

ScriptScope::~ScriptScope() = default;

bool ScriptScope::is(int typeId) const { return typeId == AS_SCRIPT_SCOPE; }

const char* ScriptScope::toString() { return "[object ScriptScope]"; }

}  // namespace swf

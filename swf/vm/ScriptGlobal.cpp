/*
 * Gives the script global its fixed text form; all other behaviour is inherited from ASObject.
 */
#include "swf/vm/ScriptGlobal.h"

namespace swf {

ScriptGlobal::ScriptGlobal(Player* player) : ASObject(player) {}

ScriptGlobal::~ScriptGlobal() = default;

const char* ScriptGlobal::toString() { return "[object global]"; }

}  // namespace swf

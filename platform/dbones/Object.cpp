/*
 * Reports the end of each display object to the script engine.
 */
#include "platform/dbones/Object.h"

#include "platform/engine/ScriptEngine.h"

namespace dbones {

Object::~Object() { engine::scriptObjectEnded(this); }

}  // namespace dbones

#pragma once
// Constants of the class library's classes and objects: members that enumeration skips,
// texts interned in the player's string cache.

namespace swf {

class ASObject;

void numberConstant(ASObject* owner, const char* name, double value);
// The text is interned in the owner's player (copied when the owner has none).
void textConstant(ASObject* owner, const char* name, const char* text);

}  // namespace swf

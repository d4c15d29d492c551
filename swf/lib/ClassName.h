#pragma once
// Fully qualified ActionScript 3 class names ("flash.display.Sprite").

namespace swf {

class String;

// At the last dot: the package before it, the class name after it. Without a dot the
// package is empty and the name is the whole text.
void splitFullClassName(const String& fullName, String& package, String& name);

}  // namespace swf

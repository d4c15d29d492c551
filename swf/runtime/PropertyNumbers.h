#pragma once
// The ActionScript 2 GetProperty and SetProperty actions address 22 properties by number:
// _x, _y, _xscale, _yscale, _currentframe, _totalframes, _alpha, _visible, _width,
// _height, _rotation, _target, _framesloaded, _name, _droptarget, _url, _highquality,
// _focusrect, _soundbuftime, "@@ mystery" (an ordinary member), _xmouse and _ymouse.

#include "swf/core/ASValue.h"

namespace swf {

class ASObject;

// Undefined, with an error line, for a number outside 0 to 21.
ASValue getProperty(ASObject* object, int index);
// Nothing but an error line for a number outside 0 to 21.
void setProperty(ASObject* object, int index, const ASValue& value);

}  // namespace swf

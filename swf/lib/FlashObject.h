#pragma once
// The ActionScript 2 object "flash" of _global: its member "geom" holds the native
// constructors Point, Matrix, Transform and ColorTransform.

namespace swf {

class ASObject;
class Player;

ASObject* flash_init(Player* player);
ASObject* geomInit(Player* player);

}  // namespace swf

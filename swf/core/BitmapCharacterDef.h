#pragma once
// The base of bitmap definitions: a definition that draws one of the renderer's bitmaps.

#include "swf/core/CharacterDef.h"

namespace swf {

class BitmapInfo;

class BitmapCharacterDef : public CharacterDef {
public:
    explicit BitmapCharacterDef(Player* player) : CharacterDef(player) {}

    virtual BitmapInfo* getBitmapInfo() = 0;
};

}  // namespace swf

#include "swf/render/FillStyle.h"

#include "swf/core/BitmapCharacterDef.h"
#include "swf/runtime/BitmapInfo.h"

namespace swf {

FillStyle::FillStyle() = default;

FillStyle::~FillStyle() = default;

FillStyle::FillStyle(const FillStyle& other) = default;

FillStyle& FillStyle::operator=(const FillStyle& other) = default;

}  // namespace swf

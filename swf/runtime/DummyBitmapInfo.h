#pragma once
// The bitmap made when there is no render back end: kind 0, 0 x 0 pixels, no name.

#include "swf/runtime/BitmapInfo.h"

namespace swf {

class DummyBitmapInfo : public BitmapInfo {
public:
    DummyBitmapInfo() : BitmapInfo(KIND_NONE, 0, 0, "") {}
    ~DummyBitmapInfo() override = default;
};

}  // namespace swf

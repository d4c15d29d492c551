#pragma once
// A slot of a skin: the bone it hangs on, its z order and the displays it can show.

#include <memory>
#include <vector>

#include "platform/dbones/DisplayData.h"

namespace dbones {

struct SlotData {
    StringFindKey name;
    StringFindKey parent;  // the bone
    float zOrder = 0;
    std::vector<std::unique_ptr<DisplayData>> displays;
};

}  // namespace dbones

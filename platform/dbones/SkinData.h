#pragma once
// A skin: one set of slots for an armature.

#include <memory>
#include <vector>

#include "platform/dbones/SlotData.h"

namespace dbones {

struct SkinData {
    StringFindKey name;
    std::vector<std::unique_ptr<SlotData>> slots;
};

}  // namespace dbones

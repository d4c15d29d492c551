#include "swf/runtime/PlacementBudget.h"

#include "swf/core/Log.h"

namespace swf {

namespace {

// The player runs on one thread; each thread that runs one keeps its own budget.
thread_local int t_depth = 0;
thread_local int t_placed = 0;
thread_local bool t_reported = false;

}  // namespace

PlacementBudget::PlacementBudget() {
    if (t_depth++ > 0) return;
    t_placed = 0;
    t_reported = false;
}

PlacementBudget::~PlacementBudget() { --t_depth; }

bool PlacementBudget::hasRoom(const char* operation, int id) {
    if (t_placed < kMaxPlaced) return true;
    if (t_reported) return false;
    logError("sprite::%s(): %d characters placed in one run; cid = %d and the rest not placed\n", operation,
             kMaxPlaced, id);
    t_reported = true;
    return false;
}

void PlacementBudget::count() { ++t_placed; }

}  // namespace swf

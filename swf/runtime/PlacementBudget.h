#pragma once
// The characters the timeline tags and the scripts may place in one run: an advance of the
// root, or one placement (with the frame 0 it sets off) outside it. Clip nesting is bounded
// elsewhere (PlayerLimits), but breadth is not: a sprite that places itself twice would
// make 2^depth clips before any of them returned, a script loop as many as it likes.
// Scopes nest; the outermost one on the thread opens the budget and the inner ones share
// it. Only new placements are counted (a tag moving a character already at its depth is
// not). Once the budget is spent every further one in the run is refused, and the refusal
// is logged a single time.

namespace swf {

class PlacementBudget {
public:
    static constexpr int kMaxPlaced = 4000;

    PlacementBudget();
    ~PlacementBudget();
    PlacementBudget(const PlacementBudget&) = delete;
    PlacementBudget& operator=(const PlacementBudget&) = delete;

    // True while the open run has room for one more new character; the first time it has
    // none, says so in the log.
    static bool hasRoom(const char* operation, int id);
    // Counts one new character.
    static void count();
};

}  // namespace swf

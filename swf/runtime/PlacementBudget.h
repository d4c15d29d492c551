#pragma once
// The characters the timeline tags may make in one run: a frame of the movie, or one
// placement with the frame 0 runs it sets off. Clip nesting is bounded elsewhere, but
// breadth is not: a sprite that places itself twice would make 2^depth clips before any
// of them returned. Scopes nest; the outermost one on the thread opens the budget and the
// inner ones share it. Only new characters are counted (a tag moving a character already
// at its depth is not). Once the budget is spent every further new character in the run
// is refused, and the refusal is logged a single time.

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

#pragma once
// What one player lets its movies build, beside what a single run may place
// (PlacementBudget): clips nested kMaxClipNesting deep, kMaxDisplayObjects display objects
// alive at once, and kMaxLoadsPerAdvance movie loads started in one advance of the root.
// Movies are outside input: a sprite that places itself, a script that nests clips in a
// loop or a movie that loads itself would otherwise run the player off its stack or out
// of memory. Each kind of refusal is logged the first time only, however often a movie
// runs into it for the rest of the player's life.

namespace swf {

class Character;

class PlayerLimits {
public:
    static constexpr int kMaxClipNesting = 128;
    static constexpr int kMaxDisplayObjects = 65536;
    static constexpr int kMaxLoadsPerAdvance = 32;

    enum Refusal {
        REFUSED_NESTING,
        REFUSED_DISPLAY_OBJECTS,
        REFUSED_LOAD,
        REFUSED_NESTED_LOAD,
        REFUSED_DEPTH,
    };

    // Display objects alive, counted by their constructor and destructor, and how many may
    // be (kMaxDisplayObjects unless set).
    void displayObjectMade() { ++m_displayObjects; }
    void displayObjectGone() { --m_displayObjects; }
    int getDisplayObjectCount() const { return m_displayObjects; }
    int getMaxDisplayObjects() const { return m_maxDisplayObjects; }
    void setMaxDisplayObjects(int count) { m_maxDisplayObjects = count; }

    // A new advance of the root: its loads count from 0, and the clips it loads are its own.
    void beginAdvance();
    int getAdvance() const { return m_advance; }
    // Counts a movie load the advance starts: false (the first time logged) once it has
    // started all it may.
    bool takeLoad(const char* url);

    // True the first time a refusal of this kind happens: the caller logs it then.
    bool firstRefusal(Refusal kind);

private:
    int m_displayObjects = 0;
    int m_maxDisplayObjects = kMaxDisplayObjects;
    int m_advance = 0;
    int m_loadsThisAdvance = 0;
    unsigned m_refusalsLogged = 0;
};

// The clips from this one up through its ancestors, itself included (a root movie is 1).
int clipNesting(const Character* clip);
// The levels of the object's tree, itself included (1 for a leaf), counted up to `limit`.
int treeHeight(Character* object, int limit);

// Whether a child `height` levels high (1 for a leaf) may go under `parent`: within the
// nesting and, with the `made` display objects it brings into being (0 for one that exists
// already), the display objects the player allows. A refusal is logged the first time of
// each kind as "<operation>: ... <object> not placed".
bool allowsChild(Character* parent, int height, int made, const char* operation, const char* object);

}  // namespace swf

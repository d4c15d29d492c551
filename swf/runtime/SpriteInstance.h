#pragma once
// A movie clip: a display-object container with its own script environment and the
// definition of its timeline (a movie or a sprite), answering from its root what the base
// leaves neutral (the mouse state, the drag record, the root movie). This part is the clip
// as display objects, the display list, dragging and movie loading need it: its
// definition and exported resources, and the replacement of a clip by a definition or a
// loaded movie. Frames and the timeline join it with the timeline support.

#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"
#include "swf/lib/ASDisplayObjectContainer.h"

namespace swf {

class ASEnvironment;
class MovieDefinitionSub;

class SpriteInstance : public ASDisplayObjectContainer {
public:
    // Without a root the clip is the root movie itself.
    SpriteInstance(Player* player, Character* root, Character* parent, int id);
    // A clip of a timeline definition (none: an empty clip).
    SpriteInstance(Player* player, MovieDefinitionSub* def, Character* root, Character* parent, int id);
    ~SpriteInstance() override;

    bool is(int typeId) const override;
    const char* _typeof() override;
    // The clip's own environment, made on first request with the clip as target.
    ASEnvironment* getEnvironment() override;
    void clearRefs(int epoch) override;
    void thisAlive() override;
    // The children, then the drag.
    void advance(float deltaSeconds) override;
    Character* getRootMovie() override;
    void setRootMovie(Character* root) { m_rootMovie = root; }
    // The clip's own movie when it is a top-level movie, else the parent's.
    MovieDefinition* getMovieDefinition() override;
    CharacterDef* getCharacterDef() override;
    // From the clip's own movie when it is a top-level one, then from the parent.
    CharacterDef* findExportedResource(const String& name) override;
    // An instance of the definition (id 0) takes the clip's place in its live parent;
    // without a parent "character can't replace _root" is logged and the result is null.
    Character* replaceMe(CharacterDef* def) override;
    // A clip of the movie takes this clip's place in its live parent and runs its init
    // actions; for the root itself the movie's new root becomes the player's root (kept
    // alive by the root it replaces) and its movie is the answer.
    Character* replaceMe(MovieDefinition* movie) override;
    // The child takes the place at the depth under the name.
    void replaceDisplayObject(Character* child, const char* name, int depth, const CxForm* cxform,
                              const Matrix* matrix, const Effect* effect, float ratio, uint16_t clipDepth) override;
    using ASDisplayObjectContainer::replaceDisplayObject;
    // The init actions of the clip's movie; they run once the action interpreter exists.
    void doInitActions();
    void getMouseState(int* x, int* y, int* buttons) override;
    // The root's: the background colour, its alpha and the pixel scale.
    void setBackgroundColor(const Color& color) override;
    float getBackgroundAlpha() const override;
    float getPixelScale() const override;
    void getDragState(DragState* state) override;
    void setDragState(const DragState& state) override;
    void stopDrag() override;

    int getHighestDepth() const;

private:
    smart_ptr<MovieDefinitionSub> m_def;
    weak_ptr<Character> m_rootMovie;
    ASEnvironment* m_environment = nullptr;
};

}  // namespace swf

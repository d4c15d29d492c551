#pragma once
// A movie clip: a display-object container with its own script environment, answering
// from its root what the base leaves neutral (the mouse state, the drag record, the root
// movie). This part is the clip as display objects, the display list and dragging need
// it; frames and the timeline join it with movie loading.

#include "swf/core/WeakPtr.h"
#include "swf/lib/ASDisplayObjectContainer.h"

namespace swf {

class ASEnvironment;

class SpriteInstance : public ASDisplayObjectContainer {
public:
    // Without a root the clip is the root movie itself.
    SpriteInstance(Player* player, Character* root, Character* parent, int id);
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
    void getMouseState(int* x, int* y, int* buttons) override;
    void getDragState(DragState* state) override;
    void setDragState(const DragState& state) override;
    void stopDrag() override;

    int getHighestDepth() const;

private:
    weak_ptr<Character> m_rootMovie;
    ASEnvironment* m_environment = nullptr;
};

}  // namespace swf

#pragma once
// The ActionScript 3 stage (class Stage of flash.display): a movie clip named "stage" at
// the top of an ActionScript 3 movie's display tree, holding the root movie clip. The
// player makes one when it loads an ActionScript 3 movie. This part gives it its root and
// the movie size; the stage members that follow the viewport come with the class
// library's Stage.

#include "swf/runtime/SpriteInstance.h"

namespace swf {

class ASStage : public SpriteInstance {
public:
    // No root, no parent, id 0.
    ASStage(Player* player, MovieDefinitionSub* def);
    ~ASStage() override;

    bool is(int typeId) const override;
    // width and height: the movie size of the player's root.
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    // Names the root movie "root1", makes the stage its parent and places it at depth 1
    // with identity transforms and ratio 1.
    void setRoot(Character* root);

    // A stage over an empty one-frame movie of its own.
    static ASObject* newOp(Player* player);
    // Does nothing.
    static void init(const FunctionCall& call);
};

// An empty movie of one frame for clips that scripts make (Sprite, MovieClip, Stage).
MovieDefinitionSub* createEmptyMovie(Player* player);

}  // namespace swf

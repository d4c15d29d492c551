#pragma once
// The ActionScript 3 stage (class Stage of flash.display): a movie clip named "stage" at
// the top of an ActionScript 3 movie's display tree, holding the root movie clip. The
// player makes one when it loads an ActionScript 3 movie. Scripts read the movie size
// (width, height), the stage size (stageWidth, stageHeight: the viewport's in no-scale
// mode), the scale mode, and set the alignment (align, made of the StageAlign letters).

#include "swf/runtime/SpriteInstance.h"

namespace swf {

class ASStage : public SpriteInstance {
public:
    // No root, no parent, id 0.
    ASStage(Player* player, MovieDefinitionSub* def);
    ~ASStage() override;

    bool is(int typeId) const override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    // align: the root's align mode.
    bool setStandardMember(as_standard_member member, const ASValue& value) override;

    // Names the root movie "root1", makes the stage its parent and places it at depth 1
    // with identity transforms and ratio 1.
    void setRoot(Character* root);

    // A stage over an empty one-frame movie of its own.
    static ASObject* newOp(Player* player);
    // Does nothing.
    static void init(const FunctionCall& call);
};

// The class StageAlign: its constants, the letters of an align string.
class ASStageAlign {
public:
    // Bits of the root's align mode: 1 bottom or else 2 top for a 'B' or a 'T' anywhere
    // in the text, 0x10 left or else 0x20 right for an 'L' or an 'R' (case matters);
    // 0 centres.
    static int getAlignMode(const String& align);
    static ASClass* createClass(Player* player);
};

// An empty movie of one frame for clips that scripts make (Sprite, MovieClip, Stage).
MovieDefinitionSub* createEmptyMovie(Player* player);

}  // namespace swf

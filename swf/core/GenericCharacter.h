#pragma once
// The display object of a definition without behaviour of its own (shapes, morph shapes,
// bitmaps, static text): the definition draws it and tests hits, the instance adds
// placement, visibility and culling. It is never advanced. Instances from the pool
// (Player::createGenericCharacter) go back to the pool when their last reference goes;
// the others are freed.

#include "swf/core/Character.h"
#include "swf/core/Rect.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class CharacterDef;

class GenericCharacter : public Character {
public:
    GenericCharacter(Player* player, CharacterDef* def, Character* parent, int id);
    ~GenericCharacter() override;

    void dropRef() override;
    bool is(int typeId) const override;
    // The instance when the definition hits the point (given in the parent's
    // coordinates), else null.
    Character* getTopmostMouseEntity(float x, float y) override;
    using Character::getTopmostMouseEntity;
    // The shape flag makes no difference.
    bool hitTest(float x, float y, bool shapeFlag) override;
    void display() override;
    CharacterDef* getCharacterDef() override;

    bool isPooled() const { return m_pooled; }
    void setPooled(bool pooled) { m_pooled = pooled; }
    // The definition's bound as it was at construction or at the last refresh.
    const Rect& getLocalBound() const { return m_localBound; }
    // Takes the definition's bound again (a drawing that changed).
    void refreshLocalBound();

private:
    smart_ptr<CharacterDef> m_def;
    Rect m_localBound;
    bool m_pooled = false;
};

}  // namespace swf

#pragma once
// The display object that owns children (class DisplayObjectContainer): the base of movie
// clips, the stage and the loader. This part gives it its display list, its local 4x4
// transform for the 3D mode, the world-matrix update that carries on through the
// children, its drawing pass and its cached bounds, and the child operations native code
// uses.

#include "swf/core/Character.h"
#include "swf/core/DisplayList.h"
#include "swf/core/Rect.h"

namespace swf {

class Transform;

class ASDisplayObjectContainer : public Character {
public:
    ASDisplayObjectContainer(Player* player, Character* parent, int id, int classType);
    ~ASDisplayObjectContainer() override;

    bool is(int typeId) const override;
    // numChildren (read only) and mouseChildren, then the display members.
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    bool setStandardMember(as_standard_member member, const ASValue& value) override;
    // Both go on through the children.
    void clearRefs(int epoch) override;
    void thisAlive() override;
    // The children that need it; the container still needs advancing while one does.
    void advance(float deltaSeconds) override;
    // Its own world matrix, then every child's, in list order.
    void updateWorldMatrix() override;
    void updateWorldCxForm() override;
    // Brings its own world values up to date, draws the children (recomputing theirs
    // when its own changed) and runs the display callback.
    void display() override;
    // The children's bounds mapped by the container's matrix, cached until the geometry
    // changes; the empty rectangle (minima above maxima) without children.
    void getBound(Rect* bound) override;
    void removeDisplayObject(Character* child) override;
    using Character::removeDisplayObject;
    void clearDisplayObjects() override;

    // The 2D matrix as 4x4; with a Custom record, the z translation and the rotations
    // about y and then x (degrees).
    void getTransform(Transform& transform) const;
    // Enters 3D mode: the ancestors learn that a container below them is in 3D mode, the
    // containers between this one and the nearest 3D ancestor enter it too, and the 3D
    // containers below are marked again.
    void setTransform();
    // Puts every 3D container below this one through setTransform again.
    void updateChildTransform();
    bool is3DBelow() const { return m_3dBelow; }

    // On top of the others (at the next free depth), leaving its old parent and keeping
    // its placement; the index of a child already here, which stays where it is.
    int addChild(Character* child);
    void removeChild(Character* child);
    Character* getChildByName(const char* name) const;

    DisplayList& getDisplayList() { return m_list; }
    bool getMouseChildren() const { return m_mouseChildren; }
    void setMouseChildren(bool enabled) { m_mouseChildren = enabled; }

protected:
    // The children's part of the collector's mark.
    void markChildren();

private:
    DisplayList m_list;
    Rect m_cachedBound;
    bool m_mouseChildren = true;
    bool m_3dBelow = false;
};

}  // namespace swf

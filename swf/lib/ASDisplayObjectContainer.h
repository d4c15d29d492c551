#pragma once
// The display object that owns children (class DisplayObjectContainer): the base of movie
// clips, the stage and the loader. It has its display list and the child operations that
// native code and scripts use (the script natives in ASDisplayObjectContainerNatives.cpp),
// its local 4x4 transform for the 3D mode, the world-matrix update that carries on
// through the children, its drawing pass (ASDisplayObjectContainerDisplay.cpp), its
// cached bounds, and the point test and picking of the object under a touch
// (ASDisplayObjectContainerPicking.cpp).

#include "swf/core/Character.h"
#include "swf/core/DisplayList.h"
#include "swf/core/Rect.h"

namespace swf {

class ASClass;
class ASPackage;
class Transform;
struct BoundingBox;
struct Point;
struct line3d;

class ASDisplayObjectContainer : public Character {
public:
    ASDisplayObjectContainer(Player* player, Character* parent, int id, int classType);
    ~ASDisplayObjectContainer() override;

    bool is(int typeId) const override;
    // numChildren (read only), mouseChildren, and z, rotationX and rotationY (reading or
    // writing one enters 3D mode), then the display members.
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
    // Brings its own world values up to date and draws the children (recomputing theirs
    // when its own changed), then runs the display callback. Around the children: the
    // replay or recording of the render cache when caching is on, the effect pass of a
    // filter that needs one, the blend mode (the outermost blended container's only),
    // and in 3D mode the 4x4 transform of the subtree with, when asked, the children
    // sorted by their distance to the camera.
    void display() override;
    // The children's bounds mapped by the container's matrix, cached until the geometry
    // changes; the empty rectangle (minima above maxima) without children.
    void getBound(Rect* bound) override;
    // Every visible child's box through the transform after the container's own.
    void getBoundingBox(const Transform& transform, BoundingBox* box) override;
    // Without the shape flag: the point (stage coordinates) lies in the bounds taken to
    // the stage, visible or not. With it: a visible child, tried in display order, is hit
    // by the point taken into the container's coordinates.
    bool hitTest(float x, float y, bool shapeFlag) override;
    // The object under a touch at the point (in the parent's coordinates; a 3D container
    // intersects the ray with its plane instead), children topmost first. A child named
    // "hitzone" hides the ones below it. See the picking file for who answers.
    Character* getTopmostMouseEntity(const Point& point, const line3d& ray) override;
    using Character::getTopmostMouseEntity;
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
    // The object's 3D mode flag.
    static bool is3D(const Character* character);
    // The local transforms from the root down to the object (the 3D one of containers in
    // 3D mode, the 2D matrix of the others); the identity for null.
    static void getWorldTransform(Character* object, Transform& transform);

    // On top of the others (at the next free depth), leaving its old parent and keeping
    // its placement; the index of a child already here, which stays where it is. The
    // container itself and its ancestors are refused (one log line), as is a child that
    // the old parent's "removed" listeners placed elsewhere, one past the run's placement
    // budget and one whose tree would nest clips deeper than the player allows: -1, also
    // when the "added" listeners took it away again.
    int addChild(Character* child);
    // addChild, then the child goes to the index (its depth stays). An index outside the
    // list leaves it on top; a child that left during "added" moves nowhere. Its index
    // afterwards, or -1.
    int addChildAt(Character* child, int index);
    void removeChild(Character* child);
    Character* getChildByName(const char* name) const;

    // The class DisplayObjectContainer with its natives, under the package's
    // DisplayObject.
    static ASClass* createClass(ASPackage* package);

    DisplayList& getDisplayList() { return m_list; }
    bool getMouseChildren() const { return m_mouseChildren; }
    void setMouseChildren(bool enabled) { m_mouseChildren = enabled; }

protected:
    // The children's part of the collector's mark.
    void markChildren();

private:
    // The child is this container or one of its ancestors.
    bool wouldMakeCycle(const Character* child) const;
    static bool isListedInParent(Character* child);
    // The picking point in the container's coordinates. In 3D mode the container's world
    // transform goes on the root's hit-test stack (pushed tells) and the point is where
    // the ray meets its plane: false when it meets none.
    bool toLocalPoint(const Point& point, const line3d& ray, Point* local, bool* pushed);
    // The drawing of a non-empty child list (display's steps between the cache replay
    // and the display callback).
    void displayChildren(bool matrixChanged, bool cxformChanged);
    // In 3D mode: the subtree's transform, pushed on the render handler's stack after
    // the camera sort; false when nothing was pushed.
    bool pushTransform3D();
    void sortByCameraDistance(const Transform& transform);
    // The screen rectangle of the container's 3D box, for the effect pass.
    Rect getEffectRectangle();

    DisplayList m_list;
    Rect m_cachedBound;
    bool m_mouseChildren = true;
    bool m_3dBelow = false;
};

}  // namespace swf

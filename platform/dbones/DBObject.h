#pragma once
// The common part of bones and slots: a name, a parent bone, the armature, a visibility,
// the pose in armature space (global) and a reference count. Bones and slots are built in
// object pools; release() gives the object back when the count reaches zero.

#include "Classes/StringFindKey.h"
#include "platform/dbones/Geometry.h"

namespace dbones {

class Armature;
class Bone;

class DBObject {
public:
    // Scripts that kept the object hold a null object from here on.
    virtual ~DBObject();
    DBObject(const DBObject&) = delete;
    DBObject& operator=(const DBObject&) = delete;

    const StringFindKey& getName() const { return m_name; }
    void setName(const StringFindKey& name) { m_name = name; }

    virtual void setVisible(bool visible) { m_visible = visible; }
    bool getVisible() const { return m_visible; }

    Armature* getArmature() const { return m_armature; }
    // Moves the object from its armature's lists to those of armature (null: none).
    void setArmature(Armature* armature);
    // Forgets the armature without telling it (the armature is ending).
    void detachFromArmature() { m_armature = nullptr; }
    Bone* getParent() const { return m_parent; }
    void setParent(Bone* parent) { m_parent = parent; }

    const DBTransform& getGlobal() const { return m_global; }
    const Matrix& getGlobalMatrix() const { return m_globalMatrix; }
    // The bind pose relative to the parent.
    const DBTransform& getOrigin() const { return m_origin; }
    void setOrigin(const DBTransform& origin) { m_origin = origin; }

    void retain() { ++m_referenceCount; }
    // Gives a bone or slot back to its pool when the count reaches zero. Checked before
    // the object is touched: a release of one already given back is refused.
    void release();
    int getReferenceCount() const { return m_referenceCount; }

    virtual bool isBone() const { return false; }

protected:
    DBObject() = default;
    // What moving to another armature does; the object is kept alive meanwhile.
    virtual void changeArmature(Armature* armature);
    // Sets the global pose from a pose relative to the parent bone.
    void composeGlobal(const DBTransform& local, bool fixedRotation, bool inheritScale);

    StringFindKey m_name;
    bool m_visible = true;
    Armature* m_armature = nullptr;
    Bone* m_parent = nullptr;
    DBTransform m_origin;
    DBTransform m_global;
    Matrix m_globalMatrix;
    int m_referenceCount = 1;
};

}  // namespace dbones

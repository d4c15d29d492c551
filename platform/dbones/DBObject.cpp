/*
 * Handles the lifetime, armature membership and pose composition that bones and slots share.
 * setArmature holds a reference around the virtual changeArmature, so an object dropped by its old
 * armature survives until the move is done. release asks both pools which one has the object live
 * and returns it there.
 */
#include "platform/dbones/DBObject.h"

#include "Classes/ObjectPool.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/Slot.h"
#include "platform/engine/ScriptEngine.h"

namespace dbones {

DBObject::~DBObject() { engine::scriptObjectEnded(this); }

void DBObject::release() {
    CObjectPool<Bone>& bones = CObjectPool<Bone>::shardeInstance();
    CObjectPool<Slot>& slots = CObjectPool<Slot>::shardeInstance();
    bool bone = bones.isLive(this);
    if (!bone && !slots.isLive(this)) {
        objectpool::reportBadRelease(this);
        return;
    }
    if (--m_referenceCount > 0) return;
    if (bone)
        bones.releaseObject(static_cast<Bone*>(this));
    else
        slots.releaseObject(static_cast<Slot*>(this));
}

void DBObject::setArmature(Armature* armature) {
    if (m_armature == armature) return;
    retain();
    changeArmature(armature);
    release();
}

void DBObject::changeArmature(Armature* armature) {
    Armature* old = m_armature;
    // The new armature is stored before the old one is told, so getArmature already answers with
    // it during both calls.
    m_armature = armature;
    if (old) old->removeDBObject(this);
    if (armature) armature->addDBObject(this);
}

void DBObject::composeGlobal(const DBTransform& local, bool fixedRotation, bool inheritScale) {
    // Starting from the local pose leaves angles or scales untouched when they are not inherited;
    // the position goes through the parent's matrix either way.
    m_global = local;
    if (m_parent) {
        const DBTransform& parent = m_parent->getGlobal();
        Point p = m_parent->getGlobalMatrix().transformPoint(local.x, local.y);
        m_global.x = p.x;
        m_global.y = p.y;
        if (!fixedRotation) {
            m_global.skewX = local.skewX + parent.skewX;
            m_global.skewY = local.skewY + parent.skewY;
        }
        if (inheritScale) {
            m_global.scaleX = local.scaleX * parent.scaleX;
            m_global.scaleY = local.scaleY * parent.scaleY;
        }
    }
    m_globalMatrix = m_global.toMatrix();
}

}  // namespace dbones

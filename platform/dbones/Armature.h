#pragma once
// An armature: a colour-and-opacity scene node (both cascade to its displays) holding
// bones (parent before child), slots (in z order) and an animation controller. While on stage it advances every frame: the animation blends the
// bones' poses, bones and slots follow, the slots are sorted again when their z orders
// changed (dispatching event 200 at once), and the events the animation queued are
// dispatched in order to the Lua handlers of its event dispatcher. The armature stays
// alive while its handlers run, whatever they do to it.

#include <memory>
#include <vector>

#include "Classes/DBonesEvent.h"
#include "Classes/DBonesLuaEventDispatcher.h"
#include "Classes/StringFindKey.h"
#include "platform/engine/NodeRGBA.h"

namespace dbones {

class Animation;
class Bone;
class DBObject;
class DisplayNode;
class Object;
class Slot;
struct ArmatureData;
struct SkeletonData;

class Armature : public engine::NodeRGBA {
public:
    // An autoreleased armature; the skeleton data is kept alive while it lives.
    static Armature* create(std::shared_ptr<SkeletonData> skeleton, const ArmatureData* data);
    ~Armature() override;

    const StringFindKey& getName() const { return m_name; }
    // The armature's own display node (the armature's node; not retained by it).
    Object* getDisplay() const;
    Animation* getAnimation() const { return m_animation.get(); }
    const ArmatureData* getArmatureData() const { return m_data; }

    Slot* getSlot(const StringFindKey& name) const;
    Bone* getBone(const StringFindKey& name) const;
    Slot* getSlotByDisplay(const Object* display) const;
    Bone* getBoneByDisplay(const Object* display) const;
    const std::vector<Bone*>& getBones() const { return m_bones; }
    const std::vector<Slot*>& getSlots() const { return m_slots; }

    void removeSlot(Slot* slot);
    void removeBone(Bone* bone);
    void removeSlotByName(const StringFindKey& name);
    void removeBoneByName(const StringFindKey& name);
    // Adds a bone or slot under the bone named parent (the root for the empty key).
    using engine::NodeRGBA::addChild;
    void addChild(DBObject* object, const StringFindKey& parent = StringFindKey());
    void addBone(Bone* bone, const StringFindKey& parent = StringFindKey());
    // The armature's lists: a bone or slot joins (retained) or leaves (released).
    void addDBObject(DBObject* object);
    void removeDBObject(DBObject* object);

    // Sorts the slots by z order and restacks their displays.
    void updateSlotsZOrder();
    void setSlotsZOrderChanged() { m_slotsZOrderChanged = true; }
    // Every advance poses every bone and slot again, so nothing is left to invalidate;
    // kept for the callers of the runtime's interface.
    void invalidUpdate() {}

    Armature* getParentArmature() const { return m_parentArmature; }
    void setParentArmature(Armature* parent) { m_parentArmature = parent; }

    int addEventListener(short type, int handler) { return m_dispatcher.addEventListener(type, handler); }
    void removeEventListener(short type, int handler) { m_dispatcher.removeEventListener(type, handler); }
    bool hasEventListener(short type) const { return m_dispatcher.hasEventListener(type); }
    LuaEventDispatcher& getEventDispatcher() { return m_dispatcher; }
    // Queues an event for the end of the advance.
    void queueEvent(std::unique_ptr<EventEx> event) { m_events.push_back(std::move(event)); }

    // One step of passedTime seconds.
    void advanceTime(float passedTime);
    void update(float dt) override { advanceTime(dt); }
    void onEnter() override;
    void onExit() override;

private:
    Armature(std::shared_ptr<SkeletonData> skeleton, const ArmatureData* data);
    void sortBones();
    // Takes a bone (with what hangs on it) or a slot out of its parent and the armature.
    void removeObject(DBObject* object);
    // Bones and slots that are in one of the lists, and which list.
    bool listed(const DBObject* object) const;

    StringFindKey m_name;
    std::shared_ptr<SkeletonData> m_skeleton;
    const ArmatureData* m_data;
    DisplayNode* m_display = nullptr;
    std::unique_ptr<Animation> m_animation;
    std::vector<Bone*> m_bones;
    std::vector<Slot*> m_slots;
    std::vector<std::unique_ptr<EventEx>> m_events;
    LuaEventDispatcher m_dispatcher;
    Armature* m_parentArmature = nullptr;
    bool m_slotsZOrderChanged = false;
    bool m_bonesSortDirty = false;
};

}  // namespace dbones

#pragma once
// A slot: hangs on a bone and shows one display of its list at a time through its display
// bridge, at a z order among the armature's slots. A display that is an armature's
// display node makes that armature the slot's child armature.
//
// Displays the slot was given to own (by the factory) end with the slot; displays handed
// in later are only shown. Armatures the slot holds (setChildArmature, a bone's
// setArmatureDisplay) are retained until the slot lets them go.

#include <vector>

#include "platform/dbones/DBObject.h"

namespace dbones {

class IDisplayBridge;
class Object;
struct SlotData;

class Slot : public DBObject {
public:
    // A slot from the pool (reference count 1) showing through bridge (which it owns);
    // release() gives it back.
    static Slot* create(IDisplayBridge* bridge);

    void setData(const SlotData& data);

    // z order: the data's, plus what the animation adds, plus what was set by hand.
    float getZOrder() const { return m_originZOrder + m_tweenZOrder + m_offsetZOrder; }
    void setZOrder(float zOrder);

    // The display shown now.
    Object* getDisplay() const;
    // Puts display at the current index of the list (index 0 when none) and shows it.
    void setDisplayValue(Object* display);
    // Shows display without changing the list.
    void setDisplay(Object* display);
    Armature* getChildArmature() const { return m_childArmature; }
    // Shows the armature's display (held by the slot).
    void setChildArmature(Armature* armature);
    // Shows display index of the list; -1 shows nothing. An index past the end shows the
    // last display.
    void changeDisplay(int index);
    int getDisplayIndex() const { return m_displayIndex; }

    // Replaces the list (owned: which entries end with the slot); shows nothing until the
    // next changeDisplay.
    void setDisplayList(const std::vector<Object*>& displays, const std::vector<bool>& owned);
    // The pose of each display relative to the bone (from the display data).
    void setDisplayPoses(const std::vector<DBTransform>& poses);
    const std::vector<Object*>& getDisplayList() const { return m_displayList; }
    // Retains armature until the slot ends or its list is replaced.
    void holdArmature(Armature* armature);

    void setVisible(bool visible) override;
    IDisplayBridge* getDisplayBridge() const { return m_bridge; }

    // Takes the bone's animation state (display, z order, colour) and passes the pose on
    // to the bridge; the bone is updated first.
    void update();

    // The pool builds and ends slots.
    explicit Slot(IDisplayBridge* bridge);
    ~Slot() override;

protected:
    void changeArmature(Armature* armature) override;

private:
    void releaseList();
    void addToContainer();
    bool shownVisible() const;

    IDisplayBridge* m_bridge;
    std::vector<Object*> m_displayList;
    std::vector<bool> m_owned;
    std::vector<DBTransform> m_poses;
    std::vector<Armature*> m_heldArmatures;
    Armature* m_childArmature = nullptr;
    int m_displayIndex = -1;
    bool m_onStage = false;
    float m_originZOrder = 0;
    float m_tweenZOrder = 0;
    float m_offsetZOrder = 0;
    bool m_colorApplied = false;
};

}  // namespace dbones

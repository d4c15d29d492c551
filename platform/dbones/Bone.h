#pragma once
// A bone: a node of the armature's tree whose children are bones and slots. Its pose is
// the bind pose (origin) plus what the playing animation states blend in (tween), composed
// with the parent's global pose. The states also decide, through the bone, which display
// its slots show and whether they are visible.

#include <climits>
#include <vector>

#include "platform/dbones/DBObject.h"

namespace dbones {

class Object;
class Slot;
struct BoneData;

class Bone : public DBObject {
public:
    static constexpr int kDisplayUncontrolled = INT_MIN;

    // A bone from the pool (reference count 1); release() gives it back.
    static Bone* create();
    bool isBone() const override { return true; }

    void setData(const BoneData& data);
    int getScaleMode() const { return m_scaleMode; }
    bool getFixedRotation() const { return m_fixedRotation; }
    float getLength() const { return m_length; }

    // Children. A bone cannot take itself or one of its ancestors.
    bool contains(const DBObject* object) const;
    void addChild(DBObject* child);
    void removeChild(DBObject* child);
    const std::vector<DBObject*>& getChildren() const { return m_children; }
    // Holds object and everything that hangs on it while it moves: the armature's lists
    // own bones and slots, and leaving them on the way to another parent would end them.
    class SubtreeHold {
    public:
        explicit SubtreeHold(DBObject* root);
        ~SubtreeHold();
        SubtreeHold(const SubtreeHold&) = delete;
        SubtreeHold& operator=(const SubtreeHold&) = delete;

    private:
        std::vector<DBObject*> m_held;
    };

    // Drops a child that is going away, without touching it further.
    void forgetChild(DBObject* child);
    // The first slot among the children.
    Slot* getSlot() const;

    // The display of the bone's slot.
    Object* getDisplay() const;
    void setDisplay(Object* display);
    Armature* getChildArmature() const;
    // Shows a whole armature as the bone's display (through its slot; a bone without a
    // slot is left unchanged). The armature is retained by the slot.
    void setArmatureDisplay(Armature* armature);


    // Blending, driven by the animation once per advance: begin (back to the bind pose),
    // then per layer from the top the states' samples and the end of the layer. A layer takes what weight the
    // layers above left; within a layer the weights are scaled down when they sum to
    // more than that.
    void beginBlend();
    void blendTransform(const DBTransform& delta, float zOrder, const ColorTransform* color, float weight);
    // The display state: the first (topmost) display-controlling sample of an advance wins.
    void blendDisplay(bool visible, int displayIndex);
    void endLayer();

    const DBTransform& getTween() const { return m_tween; }
    float getTweenZOrder() const { return m_tweenZOrder; }
    bool getTweenVisible() const { return m_tweenVisible; }
    // The display index the animation asks for, or kDisplayUncontrolled.
    int getTweenDisplayIndex() const { return m_tweenDisplayIndex; }
    bool hasTweenColor() const { return m_hasTweenColor; }
    const ColorTransform& getTweenColor() const { return m_tweenColor; }

    // The global pose from the parent's (parents are updated first).
    void update();

    // The pool builds and ends bones.
    Bone() = default;
    ~Bone() override;

protected:
    void changeArmature(Armature* armature) override;

private:
    // Weighted sums; colours as differences to no change (multipliers less 1).
    struct Accumulator {
        DBTransform delta{0, 0, 0, 0, 0, 0};
        float zOrder = 0;
        ColorTransform color{0, 0, 0, 0, 0, 0, 0, 0};
        bool hasColor = false;
        float weight = 0;
        void add(const Accumulator& o, float scale);
    };

    std::vector<DBObject*> m_children;
    int m_scaleMode = 1;
    bool m_fixedRotation = false;
    float m_length = 0;

    Accumulator m_layer;
    Accumulator m_sum;
    float m_weightLeft = 1;
    bool m_displaySet = false;

    DBTransform m_tween{0, 0, 0, 0, 0, 0};
    float m_tweenZOrder = 0;
    bool m_tweenVisible = true;
    int m_tweenDisplayIndex = kDisplayUncontrolled;
    bool m_hasTweenColor = false;
    ColorTransform m_tweenColor;
};

}  // namespace dbones

#pragma once
// The display object that shows a BitmapData (class Bitmap of flash.display): one quad
// from the origin to the BitmapData's size, drawn with the bitmap as fill, hit inside
// that rectangle. Without a BitmapData it has a zero rectangle and draws nothing.

#include "swf/core/Character.h"
#include "swf/core/Point.h"
#include "swf/core/Rect.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class ASBitmapData;
class ASClass;

class ASBitmap : public Character {
public:
    explicit ASBitmap(Player* player);
    ~ASBitmap() override;

    bool is(int typeId) const override;
    // bitmapData: a BitmapData (anything else counts as none) takes the place of the
    // current one.
    bool setStandardMember(as_standard_member member, const ASValue& value) override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;
    // The bitmap when the point (in the parent's coordinates) lies inside its rectangle,
    // edges included.
    Character* getTopmostMouseEntity(float x, float y) override;
    using Character::getTopmostMouseEntity;
    // The shape flag makes no difference.
    bool hitTest(float x, float y, bool shapeFlag) override;
    void display() override;
    // The rectangle mapped by the local matrix; zero without a BitmapData.
    void getBound(Rect* bound) override;
    CharacterDef* getCharacterDef() override { return nullptr; }

    // Nothing when it is the current one; otherwise the rectangle and the quad follow the
    // new BitmapData's size (zero without one).
    void setBitmapData(ASBitmapData* data);
    ASBitmapData* getBitmapData() const { return m_bitmapData.get_ptr(); }
    const Rect& getRectangle() const { return m_rect; }

    static ASObject* newOp(Player* player);
    // new Bitmap(bitmapData).
    static void init(const FunctionCall& call);

private:
    smart_ptr<ASBitmapData> m_bitmapData;
    Rect m_rect;
    // (x min, y min), (x max, y min), (x min, y max), (x max, y max).
    Point m_quad[4];
};

}  // namespace swf

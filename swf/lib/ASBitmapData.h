#pragma once
// Pixels scripts can draw display objects into (class BitmapData of flash.display), and
// the colour channel constants (class BitmapDataChannel). A BitmapData owns a render
// target of the back end and a queue of draw requests: draw only queues and registers the
// object with the root, which renders the whole queue into the target at the start of its
// next display pass. The queue is never emptied, so every pass draws everything queued
// since the object was made.

#include "swf/core/ASObject.h"
#include "swf/core/Array.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class ASClass;
class BitmapInfo;
class Character;

class ASBitmapData : public ASObject {
public:
    enum OperationKind { DRAW = 0 };
    struct Operation {
        int m_kind = DRAW;
        weak_ptr<Character> m_target;
    };

    // Sizes the back end is asked for: each side 1 .. kMaxSide and at most kMaxPixels in
    // all; any other size makes no target (logged) and reads as 0 x 0.
    static constexpr int kMaxSide = 8191;
    static constexpr int kMaxPixels = 16777215;
    // The queue holds at most this many draws; later ones are refused (logged once).
    static constexpr int kMaxOperations = 4096;

    explicit ASBitmapData(Player* player);
    ~ASBitmapData() override;

    bool is(int typeId) const override;
    // width and height.
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    // A new render target of the size, replacing the bitmap (none for a refused size).
    // The transparency and the fill colour are not used.
    void init(int width, int height, bool transparent, int fillColor);
    // Holds the bitmap (replacing the previous one) and takes its size.
    void setBitmapInfo(BitmapInfo* bitmap);
    BitmapInfo* getBitmapInfo() const { return m_bitmap.get_ptr(); }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getOperationCount() const { return m_operations.size(); }
    // Queues a draw of the display object and registers with the root; false when the
    // queue is full.
    bool queueDraw(Character* target);

    // Draws every queued display object that still lives into the bitmap, each in its own
    // coordinates without colour transform and detached from its parent for the time;
    // nothing without a bitmap. Called by the root's display pass only.
    void renderList();

    static ASObject* newOp(Player* player);
    static ASClass* createClass(Player* player);
    // new BitmapData(width, height, transparent = true, fillColor): the numbers truncated.
    static void init(const FunctionCall& call);
    // draw(source, ...): queues a display object; the other arguments are ignored.
    static void draw(const FunctionCall& call);
    // getPixel(x, y): always 0.
    static void getPixel(const FunctionCall& call);

private:
    int m_width = 0;
    int m_height = 0;
    array<Operation> m_operations;
    smart_ptr<BitmapInfo> m_bitmap;
    bool m_fullLogged = false;
};

// The BitmapData a value holds, or null.
ASBitmapData* toBitmapData(const ASValue& value);

// The constants RED 1, GREEN 2, BLUE 4 and ALPHA 8 on a class without instances, and the
// mapping between a channel and its index (red 0 .. alpha 3) that filters use.
class ASBitmapDataChannel {
public:
    enum Channel { RED = 1, GREEN = 2, BLUE = 4, ALPHA = 8 };

    // Any value that is no channel gives index 0; any index outside 0-3 gives 0.
    static int channelToIndex(int channel);
    static int indexToChannel(int index);
    static ASClass* createClass(Player* player);
};

}  // namespace swf

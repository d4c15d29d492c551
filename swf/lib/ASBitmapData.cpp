/*
 * Gives scripts a bitmap to draw display objects into, with the drawing put off. A draw call only
 * records its source and tells the root; renderList later points the render handler at the bitmap,
 * displays the recorded sources one after another and hands the handler back. Pixels therefore
 * change in that later pass and not when draw returns, and a source is drawn as it looks then. The
 * channel class at the end shares no state with this and only converts between channel constants
 * and indices.
 */
#include "swf/lib/ASBitmapData.h"

#include "swf/core/Character.h"
#include "swf/core/Color.h"
#include "swf/core/CxForm.h"
#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/Matrix.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ClassConstants.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

ASBitmapData* thisBitmapData(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_BITMAP_DATA)) return nullptr;
    return static_cast<ASBitmapData*>(call.thisPtr);
}

// Both limits are needed, because two allowed sides can still make too many pixels: 4096 x 4096 is
// 16777216, one more than kMaxPixels, while 4096 x 4095 passes.
bool isDrawableSize(int width, int height) {
    if (width < 1 || height < 1) return false;
    if (width > ASBitmapData::kMaxSide || height > ASBitmapData::kMaxSide) return false;
    return int64_t(width) * height <= ASBitmapData::kMaxPixels;
}

// Draws the target alone, in its own coordinates and colours, and puts it back.
void drawDetached(Character* target) {
    // The display call can run scripts that release the target, which is still written to
    // afterwards.
    smart_ptr<Character> hold(target);
    Character* parent = target->getParent();
    // Matrix and colour transform are kept as copies, not references, because the setters below
    // overwrite the target's own.
    const Matrix matrix = target->getMatrix();
    const CxForm cxform = target->getCxForm();
    // All three are neutral before display runs, so neither the parent nor the target's own
    // placement and tint enters the picture.
    target->setParent(nullptr);
    target->setMatrix(Matrix::identity);
    target->setCxForm(CxForm::identity);
    target->display();
    target->setParent(parent);
    target->setMatrix(matrix);
    target->setCxForm(cxform);
}

}  // namespace

ASBitmapData::ASBitmapData(Player* player) : ASObject(player) {}

ASBitmapData::~ASBitmapData() {
    m_bitmap = nullptr;
    m_operations.resize(0);
}

bool ASBitmapData::is(int typeId) const { return typeId == AS_BITMAP_DATA || ASObject::is(typeId); }

bool ASBitmapData::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_WIDTH:
            result->setDouble(m_width);
            return true;
        case M_HEIGHT:
            result->setDouble(m_height);
            return true;
        default:
            return ASObject::getStandardMember(member, result);
    }
}

void ASBitmapData::init(int width, int height, bool, int) {
    // The old bitmap goes before the size is checked, so a refused size leaves none behind and the
    // zero size below agrees with that.
    m_bitmap = nullptr;
    if (!isDrawableSize(width, height)) {
        logError("BitmapData: %d x %d pixels is no size for a bitmap; it stays empty\n", width, height);
        m_width = 0;
        m_height = 0;
        return;
    }
    // The size is stored whether or not the factory then returns a bitmap; renderList checks the
    // bitmap itself and not the size.
    m_width = width;
    m_height = height;
    BitmapInfo::Params params;
    params.m_kind = BitmapInfo::KIND_TARGET;
    params.m_width = width;
    params.m_height = height;
    params.m_imageWidth = width;
    params.m_imageHeight = height;
    params.m_name = "BitmapData";
    m_bitmap = render::createBitmapInfo(params);
}

// Takes the bitmap's size as it is, without the limits that init applies. Null empties the object
// to 0 x 0.
void ASBitmapData::setBitmapInfo(BitmapInfo* bitmap) {
    m_bitmap = bitmap;
    m_width = bitmap ? bitmap->getWidth() : 0;
    m_height = bitmap ? bitmap->getHeight() : 0;
}

bool ASBitmapData::queueDraw(Character* target) {
    if (!target) return false;
    // Only the destructor shortens the queue, so an object that has refused one draw refuses all
    // later ones. The flag keeps a script that draws on every frame from filling the log.
    if (m_operations.size() >= kMaxOperations) {
        if (!m_fullLogged) logError("BitmapData: %d draws queued already; further draws are refused\n", kMaxOperations);
        m_fullLogged = true;
        return false;
    }
    Operation operation;
    operation.m_kind = DRAW;
    // The reference is weak, so a queued draw does not keep a removed clip alive; renderList skips
    // an entry whose target is gone.
    operation.m_target = target;
    m_operations.push_back(operation);
    // Without a root the draw stays queued, and the call still counts as accepted.
    if (Root* root = getRoot()) root->notifyBitmapDataRendering(this);
    return true;
}

void ASBitmapData::renderList() {
    // Without a target the queue would be drawn onto the screen.
    BitmapInfo* bitmap = m_bitmap.get_ptr();
    RenderHandler* handler = getRenderHandler();
    if (!bitmap || !handler) return;
    // Scripts run by a target's display may release this object or call its constructor again,
    // which replaces m_bitmap. Both holds keep the object and the bitmap the handler is drawing
    // into alive until the end.
    smart_ptr<ASBitmapData> hold(this);
    smart_ptr<BitmapInfo> holdBitmap(bitmap);
    Player* player = getPlayer();
    const float width = static_cast<float>(m_width);
    const float height = static_cast<float>(m_height);
    handler->setTarget(bitmap);
    handler->setContext(player ? player->getContext() : nullptr);
    handler->beginDisplay(Color(255, 255, 255, 255), 0, 0, width, height, 0, width, 0, height);
    // By index: a clip's first display advances it, and its scripts may queue more draws.
    for (int i = 0; i < m_operations.size(); ++i) {
        if (m_operations[i].m_kind != DRAW) continue;
        // Only the target pointer is taken from the queue, since a draw queued during the display
        // can move the array's storage.
        if (Character* target = m_operations[i].m_target.get_ptr()) drawDetached(target);
    }
    // The pass ends while the bitmap is still the target; only then are context and target
    // cleared, so that later drawing does not go into this bitmap.
    handler->endDisplay();
    handler->setContext(nullptr);
    handler->setTarget(nullptr);
}

ASObject* ASBitmapData::newOp(Player* player) { return new ASBitmapData(player); }

ASClass* ASBitmapData::createClass(Player* player) {
    ASClass* cls = new ASClass(player, String("BitmapData"), &newOp, nativeFunctionValue(player, &init));
    cls->builtinMethod(String("draw"), nativeFunctionValue(player, &draw));
    cls->builtinMethod(String("getPixel"), nativeFunctionValue(player, &getPixel));
    return cls;
}

void ASBitmapData::init(const FunctionCall& call) {
    ASBitmapData* data = thisBitmapData(call);
    if (!data) return;
    // Numbers lose their fraction, 12.9 becoming 12. A missing width or height counts as 0, which
    // init refuses, so a call without arguments leaves an empty object.
    const int width = call.nargs > 0 ? truncate_to_int(call.arg(0).toNumber()) : 0;
    const int height = call.nargs > 1 ? truncate_to_int(call.arg(1).toNumber()) : 0;
    const bool transparent = call.nargs > 2 ? call.arg(2).toBool() : true;
    const int fillColor = call.nargs > 3 ? truncate_to_int(call.arg(3).toNumber()) : 0;
    data->init(width, height, transparent, fillColor);
}

void ASBitmapData::draw(const FunctionCall& call) {
    ASBitmapData* data = thisBitmapData(call);
    if (!data || call.nargs < 1) return;
    ASObject* source = call.arg(0).toObject();
    // The type check is what makes the cast below valid. Any other source, another BitmapData
    // included, is ignored without a message.
    if (!source || !source->is(AS_CHARACTER)) return;
    data->queueDraw(static_cast<Character*>(source));
}

void ASBitmapData::getPixel(const FunctionCall& call) {
    if (!thisBitmapData(call)) return;
    for (int i = 0; i < call.nargs && i < 2; ++i) call.arg(i).toNumber();
    call.result->setDouble(0);
}

ASBitmapData* toBitmapData(const ASValue& value) {
    ASObject* object = value.toObject();
    return object && object->is(AS_BITMAP_DATA) ? static_cast<ASBitmapData*>(object) : nullptr;
}

// RED takes the default branch together with everything that is not a single known channel, so 1
// gives 0, and so does 3, which is RED and GREEN combined.
int ASBitmapDataChannel::channelToIndex(int channel) {
    switch (channel) {
        case GREEN:
            return 1;
        case BLUE:
            return 2;
        case ALPHA:
            return 3;
        default:
            return 0;
    }
}

// The table order must mirror channelToIndex: BLUE, 4, gives index 2, and index 2 gives 4 again.
// The 0 for an index out of range equals none of the channels.
int ASBitmapDataChannel::indexToChannel(int index) {
    static const int kChannels[] = {RED, GREEN, BLUE, ALPHA};
    return index >= 0 && index < 4 ? kChannels[index] : 0;
}

ASClass* ASBitmapDataChannel::createClass(Player* player) {
    ASClass* cls = new ASClass(player, String("BitmapDataChannel"), nullptr, ASValue());
    numberConstant(cls, "ALPHA", ALPHA);
    numberConstant(cls, "BLUE", BLUE);
    numberConstant(cls, "GREEN", GREEN);
    numberConstant(cls, "RED", RED);
    return cls;
}

}  // namespace swf

/*
 * Gives scripts a handle through which they read and replace a display object's CxForm. The
 * constructor native accepts one display object and answers with the handle, which carries the
 * four methods as its own members. Each method finds its display object again through targetOf and
 * leaves the result untouched when there is none. The getters convert the current CxForm into
 * script units, while the setters fill a fresh CxForm and hand it over whole, so nothing of the
 * previous transform survives a write.
 */
#include "swf/lib/ASColor.h"

#include <cmath>

#include "swf/core/ASEnvironment.h"
#include "swf/core/Character.h"
#include "swf/core/CxForm.h"
#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/SharedMethods.h"

namespace swf {

namespace {

const SharedMethod kMethods[] = {
    {"getRGB", &ASColor::getRGB},
    {"setRGB", &ASColor::setRGB},
    {"getTransform", &ASColor::getTransform},
    {"setTransform", &ASColor::setTransform},
};

// The old API's keys, per channel: the multiplier in percent, then the offset.
struct ChannelKeys {
    CxForm::Channel channel;
    const char* multiplier;
    const char* offset;
};
// Drives both getTransform and setTransform, so the two directions cannot disagree about a key.
const ChannelKeys kChannels[] = {
    {CxForm::RED, "ra", "rb"},
    {CxForm::GREEN, "ga", "gb"},
    {CxForm::BLUE, "ba", "bb"},
    {CxForm::ALPHA, "aa", "ab"},
};

// Values outside 0..255 wrap instead of being clamped: 300 gives 44 and -1 gives 255.
int low8(float value) { return truncate_to_int(value) & 0xff; }

// The largest float below 2^32.
constexpr float kMostSteps = 4294967040.0f;

}  // namespace

ASColor::ASColor(Player* player, Character* target) : ASObject(player), m_target(target) {
    addSharedMethods(this, kMethods, sizeof kMethods / sizeof kMethods[0]);
    setCtor(sharedMethod(&ctor));
}

ASColor::~ASColor() = default;

bool ASColor::is(int typeId) const { return typeId == AS_COLOR || ASObject::is(typeId); }

Character* ASColor::targetOf(const FunctionCall& call) {
    // A script can call these functions with another this, so the type test has to come before the
    // cast.
    if (!call.thisPtr || !call.thisPtr->is(AS_COLOR)) return nullptr;
    return static_cast<ASColor*>(call.thisPtr)->m_target.get_ptr();
}

void ASColor::ctor(const FunctionCall& call) {
    if (call.nargs != 1) return;
    ASObject* object = call.arg(0).toObject();
    if (!object || !object->is(AS_CHARACTER)) return;
    call.result->setObject(new ASColor(call.env ? call.env->getPlayer() : nullptr, static_cast<Character*>(object)));
}

void ASColor::getRGB(const FunctionCall& call) {
    Character* target = targetOf(call);
    if (!target) return;
    const CxForm& cxform = target->getCxForm();
    const int r = low8(cxform.m_[CxForm::RED][CxForm::ADD]);
    const int g = low8(cxform.m_[CxForm::GREEN][CxForm::ADD]);
    const int b = low8(cxform.m_[CxForm::BLUE][CxForm::ADD]);
    // The channels are already masked to 8 bits, so they cannot overlap: offsets 255, 128 and 0
    // give 16711680 + 32768 + 0 = 16744448.
    call.result->setDouble((r << 16) + (g << 8) + b);
}

void ASColor::setRGB(const FunctionCall& call) {
    Character* target = targetOf(call);
    if (!target || call.nargs < 1) return;
    const int rgb = truncate_to_int(call.arg(0).toNumber());
    CxForm cxform;
    cxform.m_[CxForm::RED][CxForm::MULT] = 0;
    cxform.m_[CxForm::GREEN][CxForm::MULT] = 0;
    cxform.m_[CxForm::BLUE][CxForm::MULT] = 0;
    // The masks drop anything above 24 bits; 0xFF8000 gives offsets 255, 128 and 0.
    cxform.m_[CxForm::RED][CxForm::ADD] = static_cast<float>((rgb >> 16) & 0xff);
    cxform.m_[CxForm::GREEN][CxForm::ADD] = static_cast<float>((rgb >> 8) & 0xff);
    cxform.m_[CxForm::BLUE][CxForm::ADD] = static_cast<float>(rgb & 0xff);
    target->setCxForm(cxform);
}

void ASColor::getTransform(const FunctionCall& call) {
    Character* target = targetOf(call);
    if (!target) return;
    const CxForm& cxform = target->getCxForm();
    smart_ptr<ASObject> made = new ASObject(call.env ? call.env->getPlayer() : nullptr);
    for (const ChannelKeys& keys : kChannels) {
        // Rounded up to 1/255 steps; a negative or NaN multiplier counts as 0, one too large
        // for the step count (a script's) as the most steps.
        const float scaled = std::ceil(cxform.m_[keys.channel][CxForm::MULT] * 255.0f);
        // Converting a float of 2^32 or more to a 32-bit unsigned is undefined, hence the bound.
        // NaN also lands on the bound here, but the test on the next line turns it into 0.
        const float bounded = scaled < kMostSteps ? scaled : kMostSteps;
        const unsigned steps = scaled > 0 ? static_cast<unsigned>(bounded) : 0;
        // A multiplier of 0.5 becomes 127.5, rounds up to 128 steps and reads as about 50.2, so a
        // percentage written by setTransform may come back slightly larger.
        const float percent = static_cast<float>(steps) / 255.0f * 100.0f;
        made->setMember(StringI(keys.multiplier), ASValue(double(percent)));
        made->setMember(StringI(keys.offset), ASValue(double(cxform.m_[keys.channel][CxForm::ADD])));
    }
    call.result->setObject(made.get_ptr());
}

void ASColor::setTransform(const FunctionCall& call) {
    Character* target = targetOf(call);
    ASObject* source = call.nargs >= 1 ? call.arg(0).toObject() : nullptr;
    if (!target || !source) return;
    CxForm cxform;
    for (const ChannelKeys& keys : kChannels) {
        ASValue value;
        // A missing key keeps the identity's value. An object with only ra = 50 and rb = 20 gives
        // red a multiplier of 0.5 and an offset of 20, and the other channels stay unchanged.
        if (source->getMember(StringI(keys.multiplier), &value))
            cxform.m_[keys.channel][CxForm::MULT] = infinite_to_zero(static_cast<float>(value.toNumber()) / 100.0f);
        // Cleared so that the offset lookup does not start with the multiplier's value.
        value.setUndefined();
        if (source->getMember(StringI(keys.offset), &value))
            cxform.m_[keys.channel][CxForm::ADD] = infinite_to_zero(static_cast<float>(value.toNumber()));
    }
    target->setCxForm(cxform);
}

}  // namespace swf

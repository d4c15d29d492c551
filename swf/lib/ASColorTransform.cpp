/*
 * Presents the numbers of a CxForm held by value as named script members. memberOf turns a name
 * into an id and fieldOf turns the id into the address of a float; reading and writing share this
 * pair, and other names go on to ASObject. Because the CxForm is a copy, writing a member changes
 * no display object by itself. Both script machines fill a new object through init, starting from
 * the identity.
 */
#include "swf/lib/ASColorTransform.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/StringHash.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/SharedMethods.h"

namespace swf {

namespace {

// COLOR stands for several fields at once and has no address in fieldOf, so callers must deal with
// it and NONE before they dereference the result.
enum Member { NONE = 0, RED_MULT, GREEN_MULT, BLUE_MULT, ALPHA_MULT, RED_ADD, GREEN_ADD, BLUE_ADD, ALPHA_ADD, COLOR };

// Made on first use, kept for the process.
Member memberOf(const StringI& name) {
    static stringi_hash<int> s_members;
    if (s_members.size() == 0) {
        const struct {
            const char* name;
            Member member;
        } rows[] = {
            {"redMultiplier", RED_MULT}, {"greenMultiplier", GREEN_MULT}, {"blueMultiplier", BLUE_MULT},
            {"alphaMultiplier", ALPHA_MULT}, {"redOffset", RED_ADD}, {"greenOffset", GREEN_ADD},
            {"blueOffset", BLUE_ADD}, {"alphaOffset", ALPHA_ADD}, {"rgb", COLOR}, {"color", COLOR},
        };
        for (const auto& row : rows) s_members[StringI(row.name)] = row.member;
    }
    int member = NONE;
    return s_members.get(name, &member) ? static_cast<Member>(member) : NONE;
}

// The field of a channel member.
float* fieldOf(CxForm& cxform, Member member) {
    switch (member) {
        case RED_MULT:
            return &cxform.m_[CxForm::RED][CxForm::MULT];
        case GREEN_MULT:
            return &cxform.m_[CxForm::GREEN][CxForm::MULT];
        case BLUE_MULT:
            return &cxform.m_[CxForm::BLUE][CxForm::MULT];
        case ALPHA_MULT:
            return &cxform.m_[CxForm::ALPHA][CxForm::MULT];
        case RED_ADD:
            return &cxform.m_[CxForm::RED][CxForm::ADD];
        case GREEN_ADD:
            return &cxform.m_[CxForm::GREEN][CxForm::ADD];
        case BLUE_ADD:
            return &cxform.m_[CxForm::BLUE][CxForm::ADD];
        case ALPHA_ADD:
            return &cxform.m_[CxForm::ALPHA][CxForm::ADD];
        default:
            return nullptr;
    }
}

// The narrowing comes first, so a number too large for a float, such as 1e39, becomes infinite and
// is stored as 0 too.
float single(const ASValue& value) { return infinite_to_zero(static_cast<float>(value.toNumber())); }

}  // namespace

ASColorTransform::ASColorTransform(Player* player, const CxForm* cxform) : ASObject(player) {
    if (cxform) m_cxform = *cxform;
}

ASColorTransform::~ASColorTransform() = default;

bool ASColorTransform::is(int typeId) const { return typeId == AS_COLOR_TRANSFORM || ASObject::is(typeId); }

bool ASColorTransform::getMemberByName(const StringI& name, ASValue* result) {
    const Member member = memberOf(name);
    if (member == NONE) return ASObject::getMemberByName(name, result);
    // The name still counts as found, so an ordinary member called rgb or color is not looked up.
    if (member == COLOR)
        result->setUndefined();
    else
        result->setDouble(*fieldOf(m_cxform, member));
    return true;
}

bool ASColorTransform::setMemberByName(const StringI& name, const ASValue& value) {
    const Member member = memberOf(name);
    if (member == NONE) return ASObject::setMemberByName(name, value);
    if (member != COLOR) {
        *fieldOf(m_cxform, member) = single(value);
        return true;
    }
    const int rgb = truncate_to_int(value.toNumber());
    // Alpha's multiplier is cleared as well, unlike in ASColor::setRGB, which leaves it at 1. The
    // loop relies on the channel numbers running from RED to ALPHA without a gap.
    for (int channel = CxForm::RED; channel <= CxForm::ALPHA; ++channel) m_cxform.m_[channel][CxForm::MULT] = 0;
    // 0x3366CC gives red 51, green 102 and blue 204; bits above the low 24 are ignored.
    m_cxform.m_[CxForm::RED][CxForm::ADD] = static_cast<float>((rgb >> 16) & 0xff);
    m_cxform.m_[CxForm::GREEN][CxForm::ADD] = static_cast<float>((rgb >> 8) & 0xff);
    m_cxform.m_[CxForm::BLUE][CxForm::ADD] = static_cast<float>(rgb & 0xff);
    // With the multiplier at 0, this offset alone makes the result opaque.
    m_cxform.m_[CxForm::ALPHA][CxForm::ADD] = 255;
    return true;
}

void ASColorTransform::ctor(const FunctionCall& call) {
    constructAsResult(call, new ASColorTransform(call.env ? call.env->getPlayer() : nullptr, nullptr), &init);
}

ASObject* ASColorTransform::newOp(Player* player) { return new ASColorTransform(player, nullptr); }

void ASColorTransform::init(const FunctionCall& call) {
    // The cast below is valid only for this type, so any other this is turned away first.
    if (!call.thisPtr || !call.thisPtr->is(AS_COLOR_TRANSFORM)) return;
    if (call.nargs < 1 || call.nargs > 8) return;
    // Argument position selects the field. COLOR is not listed, so fieldOf cannot answer null in
    // the loop below.
    static const Member kOrder[] = {RED_MULT, GREEN_MULT, BLUE_MULT, ALPHA_MULT, RED_ADD, GREEN_ADD, BLUE_ADD, ALPHA_ADD};
    CxForm& cxform = static_cast<ASColorTransform*>(call.thisPtr)->m_cxform;
    // Arguments (0.5, 1, 1, 1, 20) set the red multiplier to 0.5 and the red offset to 20; the
    // three offsets not given keep their values.
    for (int i = 0; i < call.nargs; ++i) *fieldOf(cxform, kOrder[i]) = single(call.arg(i));
}

}  // namespace swf

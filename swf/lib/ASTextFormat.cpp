/*
 * Builds format objects by walking the constructor's arguments and storing each as an ordinary
 * member under the name that positionalName gives its place.
 */
#include "swf/lib/ASTextFormat.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"

namespace swf {

ASTextFormat::ASTextFormat(Player* player) : ASObject(player) {}

ASTextFormat::~ASTextFormat() = default;

bool ASTextFormat::is(int typeId) const { return typeId == AS_TEXTFORMAT || ASObject::is(typeId); }

// The position is not checked here and must lie from 0 to 12; the constructor's count limit keeps
// to that.
const StringI& ASTextFormat::positionalName(int position) {
    static const StringI s_names[kPositionalCount] = {
        StringI("font"),   StringI("size"),       StringI("color"),       StringI("bold"),   StringI("italic"),
        StringI("underline"), StringI("url"),     StringI("target"),      StringI("align"),  StringI("leftMargin"),
        StringI("rightMargin"), StringI("indent"), StringI("leading"),
    };
    return s_names[position];
}

void ASTextFormat::ctor(const FunctionCall& call) {
    ASTextFormat* format = new ASTextFormat(call.env ? call.env->getPlayer() : nullptr);
    // Holds the new object while its members are set, before the result refers to it.
    const ASValue hold(format);
    // Two arguments set only "font" and "size"; the other members stay unset.
    const int count = call.nargs < kPositionalCount ? call.nargs : kPositionalCount;
    for (int i = 0; i < count; ++i) format->setMember(positionalName(i), call.arg(i));
    call.result->setObject(format);
}

}  // namespace swf

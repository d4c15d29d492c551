#pragma once
// The ActionScript 2 TextFormat: a plain object whose members a text field reads when the
// format is applied ("font", "size", "color", "bold", ...). It has no fields of its own;
// the constructor fills the members by position.

#include "swf/core/ASObject.h"

namespace swf {

class ASTextFormat : public ASObject {
public:
    static constexpr int kPositionalCount = 13;

    explicit ASTextFormat(Player* player);
    ~ASTextFormat() override;

    bool is(int typeId) const override;

    // The member that the constructor's argument at the position fills: "font", "size",
    // "color", "bold", "italic", "underline", "url", "target", "align", "leftMargin",
    // "rightMargin", "indent", "leading".
    static const StringI& positionalName(int position);

    // new TextFormat(font, size, color, ...): a format of the environment's player whose
    // members are set from the arguments in order (at most 13; further ones are
    // ignored); the format is the result.
    static void ctor(const FunctionCall& call);
};

}  // namespace swf

/*
 * Creates text fields for scripts and translates between script values and the EditTextCharacter
 * that holds the text and its format. The constructor and the allocator share newField, and the
 * three methods find their field through thisField, returning early when called on another object.
 * Registration has two parts: textFieldInit builds the global constructor, and
 * registerTextFieldMethods adds the methods to a table outside it.
 */
#include "swf/lib/ASTextField.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASStyleSheet.h"
#include "swf/lib/ASTextFormat.h"
#include "swf/render/EditTextCharacterDef.h"
#include "swf/render/Font.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

EditTextCharacter* thisField(const FunctionCall& call) {
    ASObject* self = call.thisPtr;
    return self && self->is(AS_EDIT_TEXT) ? static_cast<EditTextCharacter*>(self) : nullptr;
}

ASObject* newField(Player* player) {
    if (!player) return nullptr;
    // The local reference keeps the new definition alive until the field has been created from it.
    smart_ptr<EditTextCharacterDef> def = new EditTextCharacterDef(player, 0, 0);
    return player->createEditTextCharacter(def.get_ptr(), nullptr, 0);
}

// Null stands for an alignment without a script name; getTextFormat then leaves "align" as it was.
const char* alignmentName(int alignment) {
    switch (alignment) {
        case EditTextCharacterDef::ALIGN_LEFT:
            return "left";
        case EditTextCharacterDef::ALIGN_RIGHT:
            return "right";
        case EditTextCharacterDef::ALIGN_CENTER:
            return "center";
        case EditTextCharacterDef::ALIGN_JUSTIFY:
            return "justify";
        default:
            return nullptr;
    }
}

// Registration takes the number of rows from the size of this array, so a new row needs no other
// change.
const StandardMethod kTextFieldMethods[] = {
    {"setTextFormat", &ASTextField::setTextFormat},
    {"getTextFormat", &ASTextField::getTextFormat},
    {"appendText", &ASTextField::appendText},
};

}  // namespace

void ASTextField::ctor(const FunctionCall& call) {
    call.result->setObject(newField(call.env ? call.env->getPlayer() : nullptr));
}

ASObject* ASTextField::newOp(Player* player) { return newField(player); }

void ASTextField::init(const FunctionCall&) {}

void ASTextField::setTextFormat(const FunctionCall& call) {
    EditTextCharacter* field = thisField(call);
    if (!field || call.nargs != 1) return;
    ASObject* format = call.arg(0).toObject();
    if (format && format->is(AS_TEXTFORMAT)) field->resetFormat(format);
}

void ASTextField::getTextFormat(const FunctionCall& call) {
    EditTextCharacter* field = thisField(call);
    if (!field) return;
    // The arguments of this same call fill the new format first, and the values of the field then
    // overwrite them. With ("Arial", 99) the 99 gives way to the field's size, while "Arial" stays
    // only if the field has no font. "underline", "url" and "target" are not set below, so they
    // keep what the arguments gave.
    ASTextFormat::ctor(call);
    ASObject* format = call.result->toObject();
    if (!format) return;
    const auto put = [format](const char* name, const ASValue& value) { format->setMember(StringI(name), value); };
    put("leftMargin", ASValue(static_cast<double>(field->getLeftMargin())));
    put("indent", ASValue(static_cast<double>(field->getIndent())));
    put("rightMargin", ASValue(static_cast<double>(field->getRightMargin())));
    put("leading", ASValue(static_cast<double>(field->getLeading())));
    put("letterSpacing", ASValue(static_cast<double>(field->getLetterSpacing())));
    const Color& c = field->getTextColor();
    // Widened to unsigned before the shifts, since an alpha of 128 or more would not fit a signed
    // int once moved up by 24 bits. The result is then read as signed: alpha 255 and red 255 give
    // 0xFFFF0000, which a script sees as -65536.
    const uint32_t argb = uint32_t(c.m_a) << 24 | uint32_t(c.m_r) << 16 | uint32_t(c.m_g) << 8 | c.m_b;
    put("color", ASValue(static_cast<double>(static_cast<int32_t>(argb))));
    put("size", ASValue(static_cast<double>(field->getFontSize())));
    if (const char* align = alignmentName(field->getAlignment())) put("align", ASValue(align));
    Player* player = field->getPlayer();
    if (Font* font = field->getFont()) {
        // Without a player, or when the cache returns null, the value is made from the font's own
        // name.
        const String* name = player ? player->getStringCache().get(font->getName()) : nullptr;
        put("font", name ? ASValue(*name) : ASValue(font->getName()));
        put("bold", ASValue(font->isBold()));
        put("italic", ASValue(font->isItalic()));
    }
    put("imageWrapping", ASValue(field->isImageWrapWidthOnly() ? "widthOnly" : "normal"));
}

void ASTextField::appendText(const FunctionCall& call) {
    EditTextCharacter* field = thisField(call);
    if (!field) return;
    // Works on a copy, so the field changes only through setTextValue below. An argument that is
    // not a string adds nothing, yet the unchanged text is still set again.
    String text = field->getText();
    if (call.nargs > 0 && call.arg(0).isString()) text += call.arg(0).toString();
    field->setTextValue(text, field->isHtml());
}

ASObject* textFieldInit(Player* player) {
    ASCppFunction* textField = new ASCppFunction(player, &ASTextField::ctor);
    textField->builtinMember(StringI("StyleSheet"), nativeFunctionValue(player, &ASStyleSheet::ctor));
    return textField;
}

void registerTextFieldMethods() {
    static bool s_registered = false;
    // The flag is one for the process, not one for each player, so later calls leave the table
    // alone.
    if (s_registered) return;
    s_registered = true;
    addStandardMethods(BUILTIN_TEXTFIELD_METHOD, kTextFieldMethods,
                       sizeof kTextFieldMethods / sizeof kTextFieldMethods[0]);
}

}  // namespace swf

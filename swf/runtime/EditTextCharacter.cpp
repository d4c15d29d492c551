/*
 * Implements a text field whose string can be tied to a script variable named by its definition.
 * Layout settings are copied from the definition at construction, then changed through standard
 * members or a format object, and most changes end in formatText. Reading the text first pulls the
 * variable in, while setting it through script pushes the new text out; one busy flag shared by
 * both directions stops them from calling each other endlessly. Mouse tests work on the field's
 * own rectangle, and the garbage collection methods cover the script objects held by the field.
 */
#include "swf/runtime/EditTextCharacter.h"

#include <cmath>

#include "swf/core/ASEnvironment.h"
#include "swf/core/Finite.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/TypeIds.h"
#include "swf/render/EditTextCharacterDef.h"
#include "swf/render/Font.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/StandardMember.h"
#include "swf/vm/AS3Integer.h"
#include "swf/vm/ASClass.h"

namespace swf {

namespace {

String textOf(const ASValue& value) {
    String buffer;
    return value.toString(buffer);
}

// Marks the field as busy with its variable for the scope's life.
class BindingScope {
public:
    // The destructor clears the flag instead of restoring it, so a scope may be opened only while
    // the flag is false. Both users test it first.
    explicit BindingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BindingScope() { m_flag = false; }
    BindingScope(const BindingScope&) = delete;
    BindingScope& operator=(const BindingScope&) = delete;

private:
    bool& m_flag;
};

// A format member that holds a value; null and undefined count as absent.
bool formatMember(ASObject* format, const char* name, ASValue* value) {
    // The value may be overwritten even when the answer is false, so callers must use it only
    // after true.
    if (!format->getMemberByName(StringI(String(name)), value)) return false;
    return !value->isUndefined() && !value->isNull();
}

}  // namespace

EditTextCharacter::EditTextCharacter(Player* player, Character* parent, EditTextCharacterDef* def, int id)
    : Character(player, parent, id, AS_EDIT_TEXT), m_def(def), m_restrict(nullptr) {
    // The settings are copied before the first setText below, because that call lays out the text
    // with them. Later changes to these copies leave the definition alone.
    if (def) {
        m_wordWrap = def->isWordWrap();
        m_multiline = def->isMultiline();
        m_password = def->isPassword();
        m_readOnly = def->isReadOnly();
        m_fieldBounds = def->getBounds();
        m_textColor = def->getTextColor();
        m_fontSize = def->getFontHeight();
        m_font = def->getFont();
        m_maxChars = def->getMaxLength();
        m_alignment = def->getAlignment();
        m_leftMargin = def->getLeftMargin();
        m_rightMargin = def->getRightMargin();
        m_indent = def->getIndent();
        m_leading = def->getLeading();
    }
    // A bound field follows its variable in every advance.
    if (getVarName().length() > 0)
        notifyNeedAdvance();
    else
        setNeedsAdvance(false);
    // Uses setText, which does not write the variable; writing here would overwrite a value that
    // the variable already holds.
    if (def) setText(def->getInitialText(), false);
    // The variable wins when it has a value already; otherwise it takes the initial text.
    setTextValue(String(toString()), false);
    // An object of the script class is attached only when the engine finds that class; without it
    // the field keeps working as a plain character.
    if (player && player->isAS3()) {
        if (ASClass* cls = player->getAS3Engine().findClass(String("flash.text"), String("TextField"), true))
            setClass(cls);
    }
}

EditTextCharacter::~EditTextCharacter() = default;

bool EditTextCharacter::is(int typeId) const { return typeId == AS_EDIT_TEXT || Character::is(typeId); }

CharacterDef* EditTextCharacter::getCharacterDef() { return m_def.get_ptr(); }

const String& EditTextCharacter::getVarName() const {
    // A static string, because the result is a reference and must stay valid after the call.
    static const String s_none;
    return m_def ? m_def->getVariableName() : s_none;
}

Color EditTextCharacter::colorOfNumber(double value) {
    // Each cast keeps the low 8 bits and anything above 24 bits is dropped: 16744512 is 0xFF8040,
    // which gives red 255, green 128, blue 64. Alpha is fixed at opaque.
    const uint32_t rgb = as3::toUint32(value);
    return Color(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255);
}

double EditTextCharacter::numberOfColor(const Color& color) {
    // Inverse of colorOfNumber for the three colour channels; alpha is left out, so a colour read
    // by script and set again comes back opaque.
    return static_cast<double>(color.m_r << 16 | color.m_g << 8 | color.m_b);
}

bool EditTextCharacter::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_TEXT:
        case M_HTMLTEXT:
            // The variable may have changed since the last advance, so it is read before the text
            // is returned. Both names give the same stored string.
            readVariable();
            result->setString(m_text);
            return true;
        case M_TEXTWIDTH:
            result->setDouble(m_textBounds.m_x_max - m_textBounds.m_x_min);
            return true;
        case M_TEXTHEIGHT:
            result->setDouble(m_textBounds.m_y_max - m_textBounds.m_y_min);
            return true;
        case M_TEXTCOLOR:
            result->setDouble(numberOfColor(m_textColor));
            return true;
        case M_BORDER:
            result->setBool(m_def && m_def->hasBorder());
            return true;
        case M_MULTILINE:
            result->setBool(m_multiline);
            return true;
        case M_WORDWRAP:
            result->setBool(m_wordWrap);
            return true;
        case M_TYPE:
            result->setString(m_readOnly ? "dynamic" : "input");
            return true;
        case M_BACKGROUNDCOLOR:
            result->setDouble(numberOfColor(m_backgroundColor));
            return true;
        case M_STYLESHEET:
            result->setObject(m_styleSheet.get_ptr());
            return true;
        case M_MAX_CHARS:
            result->setDouble(m_maxChars);
            return true;
        case M_PASSWORD:
            result->setBool(m_password);
            return true;
        case M_RESTRICT:
            *result = m_restrict;
            return true;
        default:
            return Character::getStandardMember(member, result);
    }
}

// Cases that break need a new layout and fall through to formatText at the end. Cases that return
// either do not affect layout here or, like the text, have it done by setText when the string
// really changes.
bool EditTextCharacter::setStandardMember(as_standard_member member, const ASValue& value) {
    switch (member) {
        case M_WIDTH:
            // Only the far edge moves, in the field's own units before its matrix applies: with a
            // near edge of -2, a width of 100 puts the far edge at 98.
            m_fieldBounds.m_x_max = m_fieldBounds.m_x_min + static_cast<float>(value.toNumber());
            break;
        case M_HEIGHT:
            m_fieldBounds.m_y_max = m_fieldBounds.m_y_min + static_cast<float>(value.toNumber());
            break;
        case M_TEXT:
            setTextValue(textOf(value), false);
            return true;
        case M_HTMLTEXT:
            setTextValue(textOf(value), true);
            return true;
        case M_TEXTCOLOR:
            m_textColor = colorOfNumber(value.toNumber());
            break;
        case M_BORDER:
            // The border lives in the definition, not in the field, so it changes for any other
            // field that uses the same definition.
            if (m_def) m_def->setBorder(value.toBool());
            break;
        case M_MULTILINE:
            m_multiline = value.toBool();
            break;
        case M_WORDWRAP:
            m_wordWrap = value.toBool();
            break;
        case M_IMAGE_WRAP:
            m_imageWrapWidthOnly = textOf(value) == "widthOnly";
            break;
        case M_LEADING:
            m_leading = static_cast<float>(value.toNumber());
            break;
        case M_TYPE: {
            const String type = textOf(value);
            // Compared without regard to case. Any other word leaves the type as it was, and the
            // member still counts as handled.
            if (String::stricmp(type.c_str(), "input") == 0)
                m_readOnly = false;
            else if (String::stricmp(type.c_str(), "dynamic") == 0)
                m_readOnly = true;
            return true;
        }
        case M_BACKGROUNDCOLOR:
            m_backgroundColor = colorOfNumber(value.toNumber());
            break;
        case M_STYLESHEET: {
            ASObject* sheet = value.toObject();
            // An object that is not a style sheet clears the current one instead of being ignored.
            m_styleSheet = sheet && sheet->is(AS_STYLESHEET) ? sheet : nullptr;
            break;
        }
        case M_MAX_CHARS:
            m_maxChars = truncate_to_int(value.toNumber());
            break;
        case M_PASSWORD:
            m_password = value.toBool();
            break;
        case M_RESTRICT:
            m_restrict = value;
            return true;
        default:
            return Character::setStandardMember(member, value);
    }
    formatText();
    return true;
}

bool EditTextCharacter::getMemberByName(const StringI& name, ASValue* result) {
    // The method table is asked first, so a table entry hides a member of the same name on the
    // object.
    if (get_builtin(BUILTIN_TEXTFIELD_METHOD, name, result)) return true;
    return Character::getMemberByName(name, result);
}

const char* EditTextCharacter::toString() {
    readVariable();
    // The pointer leads into m_text and is good only until the text changes, so callers that go on
    // to set the text should copy it first, as the constructor does.
    return m_text.c_str();
}

// Called for its side effect: toString reads the variable and lays the text out again if it
// differs.
void EditTextCharacter::advance(float) { toString(); }

Character* EditTextCharacter::getTopmostMouseEntity(float x, float y) {
    if (!isVisible()) return nullptr;
    Point local;
    // The point is brought into the field's own space, so a rotated or scaled field is tested
    // against its plain rectangle. Points on the edges count as inside.
    getMatrix().transformByInverse(&local, Point(x, y));
    const Rect& b = m_fieldBounds;
    const bool inside = local.m_x >= b.m_x_min && local.m_x <= b.m_x_max && local.m_y >= b.m_y_min &&
                        local.m_y <= b.m_y_max;
    return inside ? this : nullptr;
}

bool EditTextCharacter::hitTest(float x, float y, bool) { return getTopmostMouseEntity(x, y) != nullptr; }

bool EditTextCharacter::canHandleMouseEvent() {
    Player* player = getPlayer();
    // In an AS3 player read-only fields take mouse events as well; otherwise only input fields do.
    if (player && player->isAS3()) return true;
    return !m_readOnly;
}

void EditTextCharacter::onGotFocus() {
    if (m_readOnly || m_focus) return;
    m_focus = true;
    // The caret goes behind the last character and counts characters, not bytes: a text of one
    // two-byte and one single-byte character gives 2, not 3.
    m_caretIndex = String::charCountUTF8(m_text.c_str(), m_text.length());
    formatText();
}

void EditTextCharacter::onLostFocus() {
    // Does not test m_readOnly, so a field turned read-only while focused can still give up the
    // focus.
    if (!m_focus) return;
    m_focus = false;
    formatText();
}

void EditTextCharacter::updateWorldMatrix() {
    Character::updateWorldMatrix();
    // The cached glyphs depend on the world transform, so the base update must be paired with this
    // flag; the colour transform below has a flag of its own.
    m_glyphCache.setMatrixDirty(true);
}

void EditTextCharacter::updateWorldCxForm() {
    Character::updateWorldCxForm();
    m_glyphCache.setColorDirty(true);
}

void EditTextCharacter::getBound(Rect* bound) {
    if (!bound) return;
    *bound = m_fieldBounds;
    getMatrix().transform(bound);
}

void EditTextCharacter::clearRefs(int epoch) {
    Character::clearRefs(epoch);
    // Drops references to objects whose epoch is older than the given one. The style sheet and the
    // restrict value are the script objects handled here, and thisAlive marks the same two; a new
    // member that holds a script object needs a line in both.
    if (m_styleSheet && m_styleSheet->getEpoch() < epoch) m_styleSheet = nullptr;
    ASObject* restrict = m_restrict.toObject();
    if (restrict && restrict->getEpoch() < epoch) m_restrict = ASValue(nullptr);
}

void EditTextCharacter::thisAlive() {
    // A refused mark ends the call at once, which also skips endMark, so the two stay paired.
    if (!beginMark()) return;
    markReferences();
    markListeners();
    if (m_styleSheet) m_styleSheet->thisAlive();
    if (ASObject* restrict = m_restrict.toObject()) restrict->thisAlive();
    endMark();
}

void EditTextCharacter::setText(const String& text, bool html) {
    // Equal text costs no layout and leaves m_html as it was. This matters because bound fields
    // come through here on repeated reads.
    if (&text == &m_text || text == m_text) return;
    m_text = text;
    m_html = html;
    formatText();
}

void EditTextCharacter::setTextValue(const String& text, bool html) {
    setText(text, html);
    // Written even when setText found nothing to change; the constructor relies on this to give an
    // unset variable the initial text.
    writeVariable();
}

// Finds the object that holds the variable, starting from the field's parent. If the name splits
// into a path and a variable, the path is followed from there; a plain name is looked up on the
// parent itself. The result is null without a name or a parent, or when the path leads nowhere,
// and the variable's name counts only when it is not null.
ASObject* EditTextCharacter::bindingTarget(String* variable) const {
    const String& name = getVarName();
    if (name.length() == 0) return nullptr;
    ASObject* target = getParent();
    if (!target) return nullptr;
    String path;
    if (ASEnvironment::parsePath(name, &path, variable)) {
        if (path.length() > 0) target = target->findTarget(path.c_str());
    } else {
        *variable = name;
    }
    return target;
}

void EditTextCharacter::readVariable() {
    // A variable that leads back to this field (its own text, or a field bound to this
    // one) is read once.
    if (m_inBinding) return;
    BindingScope scope(m_inBinding);
    String variable;
    ASObject* target = bindingTarget(&variable);
    if (!target) return;
    smart_ptr<Character> hold(this);
    ASValue value;
    // A missing variable leaves the present text alone, which is how the initial text survives
    // construction.
    if (!target->getMember(StringI(variable), &value)) return;
    // The variable can name the field itself; turning that value into text would only ask this
    // field again, so the text stays.
    if (value.toObject() == this) return;
    const String text = textOf(value);
    // Goes through setText and not setTextValue, since what was just read need not be written
    // back.
    if (text != m_text) setText(text, false);
}

void EditTextCharacter::writeVariable() {
    // Text set while the variable is being read, for instance by a script getter, changes the
    // field but is not sent out from here.
    if (m_inBinding) return;
    BindingScope scope(m_inBinding);
    String variable;
    ASObject* target = bindingTarget(&variable);
    if (!target) return;
    smart_ptr<Character> hold(this);
    // The variable receives a string even if it held a number: 7 becomes "7".
    target->setMember(StringI(variable), ASValue(m_text));
}

// Applies just the members that the format really holds, so a format with only a size leaves
// margins, colour and font as they are. Layout runs once, after all the changes.
void EditTextCharacter::resetFormat(ASObject* format) {
    if (!format) return;
    ASValue value;
    if (formatMember(format, "leftMargin", &value)) m_leftMargin = static_cast<float>(value.toNumber());
    if (formatMember(format, "indent", &value)) m_indent = static_cast<float>(value.toNumber());
    if (formatMember(format, "rightMargin", &value)) m_rightMargin = static_cast<float>(value.toNumber());
    if (formatMember(format, "leading", &value)) m_leading = static_cast<float>(value.toNumber());
    if (formatMember(format, "letterSpacing", &value)) m_letterSpacing = static_cast<float>(value.toNumber());
    if (formatMember(format, "color", &value)) m_textColor = colorOfNumber(value.toNumber());
    if (formatMember(format, "size", &value)) m_fontSize = static_cast<float>(value.toNumber());
    if (formatMember(format, "align", &value)) {
        static const struct {
            const char* name;
            int alignment;
        } kAlignments[] = {{"left", 0}, {"center", 2}, {"right", 1}, {"justify", 3}};
        const String align = textOf(value);
        for (const auto& row : kAlignments) {
            // A word that is not in the table leaves the alignment unchanged.
            if (align == row.name) m_alignment = row.alignment;
        }
    }

    // The current font supplies the defaults, so a format that gives only bold keeps the name and
    // the italic setting.
    Font* current = m_font.get_ptr();
    String name = current ? current->getName() : String();
    bool bold = current && current->isBold();
    bool italic = current && current->isItalic();
    if (formatMember(format, "font", &value)) name = textOf(value);
    if (formatMember(format, "bold", &value)) bold = value.toBool();
    if (formatMember(format, "italic", &value)) italic = value.toBool();
    // The font is looked up or built only if the name or a style differs, or if there is none yet.
    // Repeating the same format therefore does not create another font.
    if (!current || name != current->getName() || bold != current->isBold() || italic != current->isItalic()) {
        CharacterDef* exported = findExportedResource(name);
        Font* movieFont = exported && exported->is(AS_FONT) ? static_cast<Font*>(exported) : nullptr;
        // The exported font serves directly only when both styles match. If it is plain and bold
        // is asked for, the field goes on to make its own copy and marks that bold.
        if (movieFont && movieFont->isBold() == bold && movieFont->isItalic() == italic) {
            m_font = movieFont;
        } else {
            // The movie's font is shared by every field that uses it: this field gets a
            // copy of its own, drawing the same glyphs.
            smart_ptr<Font> font = new Font(getPlayer());
            // With no exported font of that name, the new font has the name and styles but no
            // glyphs copied into it.
            if (movieFont) {
                font->copyFrom(*movieFont);
                font->copyGlyphsFrom(*movieFont);
            }
            font->setBold(bold);
            font->setItalic(italic);
            font->setName(name);
            m_font = font;
        }
    }
    if (formatMember(format, "imageWrapping", &value)) m_imageWrapWidthOnly = textOf(value) == "widthOnly";
    formatText();
}

// Reads the restrict string into two lists, accepted ranges first and excluded ranges second, and
// takes a code that is in the first and not in the second. For "A-Z^M-P" the lists are A-Z and
// M-P, so B passes and N does not. Without a restrict string every code passes.
bool EditTextCharacter::isAccepted(uint32_t code) const {
    if (!m_restrict.isString()) return true;
    struct Range {
        uint32_t low;
        uint32_t high;
    };
    array<Range> lists[2];
    array<char16_t> text;
    String::decodeUTF8ToWchar(textOf(m_restrict), text);
    int list = 0;
    for (int i = 0; i < text.size() && text[i]; ++i) {
        if (text[i] == '^') {
            // Each caret switches to the other list, so a second one returns to the accepted
            // ranges.
            list = 1 - list;
            continue;
        }
        // The third character must exist and be nonzero, so a dash at the end of the string forms
        // no range.
        if (i + 2 < text.size() && text[i + 1] == '-' && text[i + 2]) {
            lists[list].push_back(Range{text[i], text[i + 2]});
            i += 2;
        }
    }
    // With no accepted range, every 16-bit code is accepted before the exclusions: "^0-9" refuses
    // 5 and takes a. Codes above 0xFFFF stay refused.
    if (lists[0].size() == 0) lists[0].push_back(Range{0, 0xFFFF});
    const auto within = [code](const array<Range>& ranges) {
        for (const Range& range : ranges) {
            if (code >= range.low && code <= range.high) return true;
        }
        return false;
    };
    return within(lists[0]) && !within(lists[1]);
}

}  // namespace swf

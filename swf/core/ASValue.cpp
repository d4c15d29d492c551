/*
 * Implements the ownership, conversions and comparisons of script values. The tag decides how the
 * two payload slots are read: the first points at the string, object or property target, the
 * second at the holder of a shared string or at the property. Setters that copy or count new
 * content do so before dropRefs and only then write tag and slots, so content reachable only
 * through the old value survives. Conversions and comparison switch on the tag; for a bound
 * property they run the getter into a local value and put the same question to that.
 */
#include "swf/core/ASValue.h"

#include <cmath>
#include <cstdio>

#include "swf/lib/ASBoolean.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/lib/ASNumber.h"
#include "swf/core/ASObject.h"
#include "swf/core/ASProperty.h"
#include "swf/core/ASString.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/core/Memory.h"
#include "swf/core/Nan.h"
#include "swf/core/SmartPtr.h"
#include "swf/runtime/StaticString.h"
#include "swf/core/TypeIds.h"

namespace swf {

namespace {

// Memory comes from the player's heap and the string is constructed in place, so it must be
// released through destruct, as releaseHeld does.
String* newOwnedString(const char* text) {
    return new (malloc_internal(sizeof(String), MemHint_None)) String(text ? text : "");
}

String* newOwnedString(const String& text) { return new (malloc_internal(sizeof(String), MemHint_None)) String(text); }

// Whether a native function object runs one of the given natives.
bool runsNative(const ASFunction* function, NativeFunction first, NativeFunction second) {
    if (!function || !function->is(AS_C_FUNCTION)) return false;
    const NativeFunction native = static_cast<const ASCppFunction*>(function)->getNative();
    // The natives of ASObject match for every primitive kind, so a number counts as an instance of
    // the Number function and of the Object function alike.
    return native == first || native == second || native == &ASObject::ctor || native == &ASObject::init;
}

}  // namespace

// These constructors start from the default one because the setters release the current content
// first and need a valid tag and empty slots to do so.
ASValue::ASValue(bool value) : ASValue() { setBool(value); }
ASValue::ASValue(int value) : ASValue() { setDouble(value); }
ASValue::ASValue(double value) : ASValue() { setDouble(value); }
ASValue::ASValue(const char* text) : ASValue() { setString(text); }
ASValue::ASValue(const String& text) : ASValue() { setString(text); }
ASValue::ASValue(ASObject* object) : ASValue() { setObject(object); }
ASValue::ASValue(std::nullptr_t) : ASValue() { setObject(nullptr); }

ASValue::ASValue(const wchar_t* text) : ASValue() {
    // Setting the empty text first gives the value a string of its own to append to; a null
    // pointer simply leaves it empty.
    setString("");
    if (!text) return;
    String* own = ownString();
    for (const wchar_t* p = text; *p; ++p) own->appendWideChar(static_cast<uint32_t>(*p));
}

ASValue::ASValue(ASProperty* property) : ASValue() {
    // A null property leaves the value undefined, so a PROPERTY value made here has a property in
    // its second slot.
    if (!property) return;
    property->addRef();
    m_type = PROPERTY;
    m_pair.first = nullptr;
    m_pair.second = property;
}

void ASValue::releaseHeld() {
    switch (m_type) {
    case SHARED_STRING:
        // An empty second slot marks a permanent string, which nobody counts and which must not be
        // freed here.
        if (m_pair.second) static_cast<ASString*>(m_pair.second)->dropRef();
        break;
    case STRING:
        destruct(ownString());
        break;
    case OBJECT:
        if (m_pair.first) static_cast<ASObject*>(m_pair.first)->dropRef();
        break;
    case PROPERTY:
        if (m_pair.second) static_cast<ASProperty*>(m_pair.second)->dropRef();
        m_pair.second = nullptr;
        if (m_pair.first) static_cast<ASObject*>(m_pair.first)->dropRef();
        break;
    default:
        break;
    }
    m_type = UNDEFINED;
    // Setters rely on both slots being null after a release: the permanent string case writes only
    // the first and leaves the second empty as its mark.
    m_pair.first = m_pair.second = nullptr;
}

void ASValue::setUndefined() { dropRefs(); }

void ASValue::setObject(ASObject* object) {
    if (m_type == OBJECT && m_pair.first == object) return;
    // The new reference is taken before the old one is dropped, since the old object may be the
    // only thing keeping the new one alive.
    if (object) object->addRef();
    dropRefs();
    m_type = OBJECT;
    m_pair.first = object;
}

void ASValue::setString(const String& text) {
    if (m_type == STRING && m_pair.first == &text) return;
    // A permanent string is pointed at without a copy or a count, so the value costs no
    // allocation.
    if (text.isPermanent()) {
        dropRefs();
        m_type = SHARED_STRING;
        m_pair.first = const_cast<String*>(&text);
        return;
    }
    // The copy comes first: the text may belong to what this value releases.
    String* copy = newOwnedString(text);
    dropRefs();
    m_type = STRING;
    m_pair.first = copy;
}

void ASValue::setString(const char* text) {
    // An owned string is overwritten in place, which keeps its String object and avoids a release
    // and a new allocation.
    if (m_type == STRING) {
        *ownString() = text ? text : "";
        return;
    }
    String* copy = newOwnedString(text);
    dropRefs();
    m_type = STRING;
    m_pair.first = copy;
}

void ASValue::setString(ASString* holder) {
    if (!holder) {
        setString("");
        return;
    }
    // Counted before the release because this value may already be the last one holding the same
    // holder.
    holder->addRef();
    dropRefs();
    m_type = SHARED_STRING;
    m_pair.first = &holder->getString();
    m_pair.second = holder;
}

void ASValue::setASCppFunction(NativeFunction native) { setObject(new ASCppFunction(nullptr, native)); }

void ASValue::setPropertyTarget(ASObject* target) {
    if (target) target->addRef();
    // The slot gets its new target before the old one is released, so code run by that release
    // does not find a dropped pointer here. A null target unbinds the property.
    ASObject* old = static_cast<ASObject*>(m_pair.first);
    m_pair.first = target;
    if (old) old->dropRef();
}

ASValue& ASValue::assign(const ASValue& other) {
    // Besides saving work, this keeps a bound property bound when it is assigned to itself;
    // otherwise its getter's result would replace it.
    if (this == &other) return *this;
    const uint8_t flags = other.m_flags;
    m_flags = flags;
    switch (other.m_type) {
    case UNDEFINED:
        // Undefined carries no flags across a copy: copying an undefined value marked READ_ONLY
        // gives flags of 0.
        m_flags = 0;
        dropRefs();
        break;
    case BOOLEAN:
        setBool(other.m_bool);
        break;
    case NUMBER:
        setDouble(other.m_number);
        break;
    case SHARED_STRING:
        // With a holder the text is shared by one more reference. Without one it was stored as a
        // permanent string, and the String overload checks that again before it shares the
        // pointer.
        if (other.m_pair.second)
            setString(static_cast<ASString*>(other.m_pair.second));
        else
            setString(*other.ownString());
        break;
    case STRING:
        setString(*other.ownString());
        break;
    case OBJECT:
        setObject(other.toObject());
        break;
    case PROPERTY: {
        if (other.m_pair.first) {
            // The getter may change the object that holds `other`; it is not read again.
            ASValue current;
            other.getProperty(&current);
            *this = current;
            // Assigning current also took over its flags, so those of the source are put back,
            // even when the getter gave undefined.
            m_flags = flags;
            break;
        }
        ASProperty* property = other.toProperty();
        // Both values may hold the same property, so it is counted before this value lets go of
        // its own reference.
        if (property) property->addRef();
        dropRefs();
        m_type = PROPERTY;
        m_pair.first = nullptr;
        m_pair.second = property;
        break;
    }
    default:
        break;
    }
    return *this;
}

bool ASValue::toBool() const {
    switch (m_type) {
    case BOOLEAN:
        return m_bool;
    case NUMBER:
        return m_number != 0.0;  // NaN compares unequal, so it is true
    case SHARED_STRING:
    case STRING:
        // Only the length counts, so "0" and "false" are both true.
        return ownString()->length() > 0;
    case OBJECT:
        return m_pair.first ? toObject()->toBool() : false;
    case PROPERTY: {
        // An unbound property has no object to run its getter on, so the conversions answer as
        // they do for undefined: false here, NaN as a number, "undefined" as text.
        if (!m_pair.first) return false;
        ASValue current;
        getProperty(&current);
        return current.toBool();
    }
    default:
        return false;
    }
}

double ASValue::toNumber() const {
    switch (m_type) {
    case UNDEFINED:
        return getNAN();
    case BOOLEAN:
        return m_bool ? 1.0 : 0.0;
    case NUMBER:
        return m_number;
    case SHARED_STRING:
    case STRING: {
        double value = 0;
        // The whole text has to be a number: " 12" gives 12, while "12px" and the empty text give
        // NaN.
        return ASString::toNumber(&value, ownString()->c_str()) ? value : getNAN();
    }
    case OBJECT:
        return m_pair.first ? toObject()->toNumber() : getNAN();
    case PROPERTY: {
        if (!m_pair.first) return getNAN();
        ASValue current;
        getProperty(&current);
        return current.toNumber();
    }
    default:
        return 0.0;
    }
}

const String& ASValue::toString(String& out) const {
    switch (m_type) {
    case UNDEFINED:
        out = "undefined";
        return out;
    case BOOLEAN:
        out = m_bool ? "true" : "false";
        return out;
    case NUMBER: {
        // Handled apart because the spelling that snprintf gives NaN depends on the platform.
        if (std::isnan(m_number)) {
            out = "NaN";
            return out;
        }
        char buffer[50];
        // Fourteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3 and 5.0 as 5.
        // From 1e14 upwards the exponent form appears, as in 1e+14.
        std::snprintf(buffer, sizeof buffer, "%.14g", m_number);
        out = buffer;
        return out;
    }
    case SHARED_STRING:
    case STRING:
        // This refers to the value's own string, so it is good only until the value is changed or
        // destroyed.
        return *ownString();
    case OBJECT:
        out = m_pair.first ? toObject()->toString() : "null";
        return out;
    case PROPERTY: {
        if (!m_pair.first) {
            out = "undefined";
            return out;
        }
        ASValue current;
        getProperty(&current);
        // A string result would be returned as a reference into current, which dies at the end of
        // this block, so the text is copied to out before that.
        String text;
        out = current.toString(text);
        return out;
    }
    default:
        out = "";
        return out;
    }
}

const String& ASValue::toString() const {
    // Static so that the returned reference outlives the call. No conversion happens here: the
    // number 5 gives the empty text, where the overload with out gives "5".
    static String s_dummy;
    if (isString()) return *ownString();
    return s_dummy;
}

const char* ASValue::toCStr() const { return toString().c_str(); }

const char* ASValue::toHexString() const {
    if (isString()) return ownString()->c_str();
    if (m_type != OBJECT) return "";
    // One buffer serves all calls, so the address text of an object must be used or copied before
    // the next call overwrites it. A string value returns its own text instead.
    static char s_buffer[32];
    std::snprintf(s_buffer, sizeof s_buffer, "0x%p", m_pair.first);
    return s_buffer;
}

const char* ASValue::_typeof() const {
    switch (m_type) {
    case UNDEFINED:
        return "undefined";
    case BOOLEAN:
        return "boolean";
    case NUMBER:
        return "number";
    case SHARED_STRING:
    case STRING:
        return "string";
    case OBJECT:
        return m_pair.first ? toObject()->_typeof() : "null";
    case PROPERTY: {
        if (!m_pair.first) return "undefined";
        ASValue current;
        getProperty(&current);
        return current._typeof();
    }
    default:
        // A tag outside the seven kinds has no type; callers print the text.
        return "undefined";
    }
}

ASFunction* ASValue::toFunction() const {
    ASObject* object = toObject();
    // The type test makes the cast valid. A property value has no object here, so its getter is
    // not run even if it would return a function.
    if (!object || !object->is(AS_FUNCTION)) return nullptr;
    return static_cast<ASFunction*>(object);
}

ASProperty* ASValue::toProperty() const {
    return m_type == PROPERTY ? static_cast<ASProperty*>(m_pair.second) : nullptr;
}

ASObject* ASValue::getPropertyTarget() const {
    return m_type == PROPERTY ? static_cast<ASObject*>(m_pair.first) : nullptr;
}

void ASValue::getProperty(ASValue* result) const {
    // Held: the result may be this very value.
    smart_ptr<ASProperty> property(toProperty());
    smart_ptr<ASObject> target(getPropertyTarget());
    // The result stays untouched in this case, which is why the conversions pass in a fresh value
    // that is already undefined.
    if (!property || !target) return;
    property->get(target, result);
}

// The receiver comes from the caller, so this also works on an unbound property, and a bound
// target is ignored.
void ASValue::getProperty(const ASValue& thisValue, ASValue* result) const {
    smart_ptr<ASProperty> property(toProperty());
    if (property) property->get(thisValue, result);
}

void ASValue::setProperty(const ASValue& value) const {
    smart_ptr<ASProperty> property(toProperty());
    smart_ptr<ASObject> target(getPropertyTarget());
    if (!property || !target) return;
    property->set(target, value);
}

// Primitives have no object to ask, so they are matched by the native function that the
// constructor object runs. A property value answers false without running its getter.
bool ASValue::isInstanceOf(const ASFunction* function) const {
    switch (m_type) {
    case BOOLEAN:
        return runsNative(function, &ASBoolean::ctor, &ASBoolean::init);
    case NUMBER:
        return runsNative(function, &ASNumber::ctor, &ASNumber::init);
    case SHARED_STRING:
    case STRING:
        return runsNative(function, &ASString::ctor, &ASString::init);
    case OBJECT:
        return m_pair.first ? toObject()->isInstanceOf(function) : false;
    default:
        return false;
    }
}

bool ASValue::getMember(const String& name, ASValue* result) const {
    ASObject* object = toObject();
    if (object) return object->getMemberAt(object->getMemberIndex(name), name, result);
    // Without an object there is no slot to look up; the primitive kinds ignore the index and
    // search by name.
    return getMemberAt(-1, name, result);
}

bool ASValue::getMemberAt(int slotIndex, const String& name, ASValue* result) const {
    switch (m_type) {
    case BOOLEAN:
        return get_builtin(BUILTIN_BOOLEAN_METHOD, asStringI(name), result);
    case NUMBER:
        return get_builtin(BUILTIN_NUMBER_METHOD, asStringI(name), result);
    case SHARED_STRING:
    case STRING:
        return get_builtin(BUILTIN_STRING_METHOD, asStringI(name), result);
    case OBJECT:
        return m_pair.first ? toObject()->getMemberAt(slotIndex, name, result) : false;
    default:
        return false;
    }
}

bool ASValue::setMember(const String& name, const ASValue& value) {
    ASObject* object = toObject();
    if (!object) return false;
    return object->setMemberAt(object->getMemberIndex(name), name, value);
}

// NaN equals nothing, so true == "1" holds, while true == "yes" fails because "yes" is not a
// number.
bool ASValue::compareAsNumbers(const ASValue& other) const { return toNumber() == other.toNumber(); }

bool ASValue::operator==(const ASValue& other) const {
    switch (m_type) {
    case UNDEFINED:
        // Undefined and null equal each other; the OBJECT case below repeats the rule for null on
        // the left.
        return other.m_type == UNDEFINED || other.isNull();
    case BOOLEAN:
        switch (other.m_type) {
        case BOOLEAN:
            return m_bool == other.m_bool;
        case NUMBER:
            // Here the number is reduced to a boolean, whereas a number on the left turns the
            // boolean into 0 or 1. That difference makes the comparison depend on operand order.
            return m_bool == other.toBool();
        case SHARED_STRING:
        case STRING:
            return compareAsNumbers(other);
        default:
            return false;
        }
    case NUMBER:
        switch (other.m_type) {
        case NUMBER:
            return m_number == other.m_number;
        case BOOLEAN:
        case SHARED_STRING:
        case STRING:
            return m_number == other.toNumber();
        default:
            return false;
        }
    case SHARED_STRING:
    case STRING:
        switch (other.m_type) {
        case BOOLEAN:
        case NUMBER:
            return compareAsNumbers(other);
        case SHARED_STRING:
        case STRING:
            // Values sharing one String are settled by the pointer test without reading the text.
            // Two strings compare as text, so "5" and "5.0" differ although both convert to 5.
            return m_pair.first == other.m_pair.first || *ownString() == *other.ownString();
        default:
            return false;
        }
    case OBJECT:
        if (other.m_type == OBJECT) return m_pair.first == other.m_pair.first;
        return !m_pair.first && other.m_type == UNDEFINED;
    case PROPERTY: {
        if (!m_pair.first) return false;
        ASValue current;
        getProperty(&current);
        // The getter's result becomes the left operand, so its kind now chooses how the right one
        // is converted.
        return current == other;
    }
    default:
        return false;
    }
}

}  // namespace swf

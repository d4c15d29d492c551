#pragma once
// The one value type of both script machines: a kind tag, a flags byte and a payload of a
// number or two pointers, copied by value. Strings are shared when they are permanent
// (interned) or held by an ASString, and owned otherwise; objects, properties and property
// targets are held by reference count.
//
// A PROPERTY value holds a getter/setter pair. Member tables store it unbound; a member
// read binds it to the object the read started on, and a bound property is evaluated
// (its getter runs) whenever it is copied, converted or compared.

#include <cstddef>
#include <cstdint>

#include "swf/core/String.h"

namespace swf {

class ASFunction;
class ASObject;
class ASProperty;
class ASString;
struct FunctionCall;

typedef void (*NativeFunction)(const FunctionCall& call);

class ASValue {
public:
    enum Type : int8_t {
        UNDEFINED = 0,
        BOOLEAN = 1,
        NUMBER = 2,
        SHARED_STRING = 3,
        STRING = 4,
        OBJECT = 5,
        PROPERTY = 6,
    };

    enum Flag : uint8_t {
        DONT_ENUM = 0x01,
        DONT_DELETE = 0x02,
        READ_ONLY = 0x04,
    };

    ASValue() { m_pair.first = m_pair.second = nullptr; }
    ASValue(const ASValue& other) : ASValue() { *this = other; }
    ASValue(bool value);
    ASValue(int value);
    ASValue(double value);
    ASValue(const char* text);
    ASValue(const String& text);
    ASValue(const wchar_t* text);
    ASValue(ASObject* object);
    ASValue(std::nullptr_t);
    // An unbound property value.
    explicit ASValue(ASProperty* property);
    ~ASValue() { dropRefs(); }

    // Copies the flags first, then the content by kind (see setters); a bound property
    // yields its getter's result, an unbound one is shared. Between values that hold
    // nothing (undefined, booleans, numbers) it is a plain copy.
    ASValue& operator=(const ASValue& other) {
        if (holdsNothing() && other.holdsNothing()) {
            m_type = other.m_type;
            m_flags = other.m_type == UNDEFINED ? 0 : other.m_flags;
            m_pair = other.m_pair;
            return *this;
        }
        return assign(other);
    }

    // Releases the content and leaves the value undefined (flags unchanged). Undefined,
    // booleans and numbers hold nothing, which the inline part settles without a call.
    void dropRefs() {
        if (m_type >= SHARED_STRING) {
            releaseHeld();
            return;
        }
        m_type = UNDEFINED;
        m_pair.first = m_pair.second = nullptr;
    }
    void setUndefined();
    void setBool(bool value) {
        dropRefs();
        m_type = BOOLEAN;
        m_bool = value;
    }
    void setDouble(double value) {
        dropRefs();
        m_type = NUMBER;
        m_number = value;
    }
    void setObject(ASObject* object);
    void setString(const String& text);
    void setString(const char* text);
    void setString(ASString* holder);
    // A native function object of no player (in no heap).
    void setASCppFunction(NativeFunction native);
    // Only for PROPERTY values.
    void setPropertyTarget(ASObject* target);

    Type getType() const { return static_cast<Type>(m_type); }
    uint8_t getFlags() const { return m_flags; }
    void setFlags(uint8_t flags) { m_flags = flags; }

    bool isUndefined() const { return m_type == UNDEFINED; }
    bool isBool() const { return m_type == BOOLEAN; }
    bool isNumber() const { return m_type == NUMBER; }
    bool isString() const { return m_type == SHARED_STRING || m_type == STRING; }
    bool isObject() const { return m_type == OBJECT; }
    bool isNull() const { return m_type == OBJECT && !m_pair.first; }
    bool isProperty() const { return m_type == PROPERTY; }

    bool toBool() const;
    double toNumber() const;
    // The text of the value. A string value returns its own string and leaves `out`
    // untouched; every other kind is written to `out`, which is returned.
    const String& toString(String& out) const;
    // The value's own string for string kinds, an empty string otherwise.
    const String& toString() const;
    const char* toCStr() const;
    const char* toHexString() const;
    const char* _typeof() const;

    // The object of an OBJECT value (null for null and other kinds).
    ASObject* toObject() const { return m_type == OBJECT ? static_cast<ASObject*>(m_pair.first) : nullptr; }
    ASFunction* toFunction() const;
    bool isFunction() const { return toFunction() != nullptr; }
    ASProperty* toProperty() const;
    ASObject* getPropertyTarget() const;

    // The getter of a PROPERTY value, against its target or with the given this value.
    void getProperty(ASValue* result) const;
    void getProperty(const ASValue& thisValue, ASValue* result) const;
    // The setter against the bound target.
    void setProperty(const ASValue& value) const;

    bool isInstanceOf(const ASFunction* function) const;

    // Members through the value: primitives answer their built-in methods, objects their
    // members; other kinds have none.
    bool getMember(const String& name, ASValue* result) const;
    bool getMemberAt(int slotIndex, const String& name, ASValue* result) const;
    bool setMember(const String& name, const ASValue& value);

    // Loose equality, not symmetric: the left operand decides how the right one is
    // converted (true == 2 holds, 2 == true does not).
    bool operator==(const ASValue& other) const;
    bool operator!=(const ASValue& other) const { return !(*this == other); }

private:
    struct Pair {
        void* first;
        void* second;
    };

    String* ownString() const { return static_cast<String*>(m_pair.first); }
    bool holdsNothing() const { return m_type >= UNDEFINED && m_type < SHARED_STRING; }
    ASValue& assign(const ASValue& other);
    // dropRefs for the kinds that hold a string, an object or a property.
    void releaseHeld();
    bool compareAsNumbers(const ASValue& other) const;

    int8_t m_type = UNDEFINED;
    uint8_t m_flags = 0;
    union {
        bool m_bool;
        double m_number;
        Pair m_pair;
    };
};

}  // namespace swf

#pragma once
// A getter/setter pair held by PROPERTY values. Either side may be missing: reading
// without a getter leaves the result as it was, writing without a setter drops the value.

#include "swf/core/ASValue.h"
#include "swf/core/RefCounted.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class ASFunction;
class ASObject;

class ASProperty : public RefCounted {
public:
    // Each side is kept only when its value is a function.
    ASProperty(const ASValue& getter, const ASValue& setter);
    ~ASProperty() override;

    // Runs the getter with the target as this, in a fresh environment of the target's
    // player. The target must not be null.
    void get(ASObject* target, ASValue* result) const;
    // Runs the getter with the given this value and no environment.
    void get(const ASValue& thisValue, ASValue* result) const;
    // Runs the setter with the target as this and the value as its one argument.
    void set(ASObject* target, const ASValue& value) const;

    ASFunction* getGetter() const { return m_getter.get_ptr(); }
    ASFunction* getSetter() const { return m_setter.get_ptr(); }

private:
    smart_ptr<ASFunction> m_getter;
    smart_ptr<ASFunction> m_setter;
};

}  // namespace swf

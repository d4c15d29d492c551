#pragma once
// An ActionScript 3 method bound to the object it was read from: calling it calls the
// method with that object as this, whatever this the caller gives.

#include "swf/vm/AS3Function.h"

namespace swf {

class AS3FunctionBinding : public ASFunction {
public:
    // Takes references on both; the object may be null.
    AS3FunctionBinding(Player* player, AS3Function* method, ASObject* boundObject);
    ~AS3FunctionBinding() override;

    bool is(int typeId) const override;
    // "<method> (binding)", in one buffer shared by all bindings.
    const char* toString() override;
    // The built-in methods of ActionScript 3 functions ("call") first.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    void operator()(const FunctionCall& call) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;

    AS3Function* getMethod() const { return m_method.get_ptr(); }
    ASObject* getBoundObject() const { return m_boundObject.get_ptr(); }

private:
    smart_ptr<AS3Function> m_method;
    smart_ptr<ASObject> m_boundObject;
};

}  // namespace swf

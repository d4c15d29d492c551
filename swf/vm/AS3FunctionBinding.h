#pragma once
// An ActionScript 3 method bound to the object it was read from: calling it calls the
// method with that object as this, whatever this the caller gives.

#include "swf/vm/ASFunction.h"

namespace swf {

class AS3FunctionBinding : public ASFunction {
public:
    // Takes references on both; the object may be null.
    AS3FunctionBinding(Player* player, ASFunction* method, ASObject* boundObject);
    ~AS3FunctionBinding() override;

    bool is(int typeId) const override;
    const char* toString() override;
    void operator()(const FunctionCall& call) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;

    ASFunction* getMethod() const { return m_method.get_ptr(); }
    ASObject* getBoundObject() const { return m_boundObject.get_ptr(); }

private:
    smart_ptr<ASFunction> m_method;
    smart_ptr<ASObject> m_boundObject;
};

}  // namespace swf

#pragma once
// The base of every callable object: a script object with a prototype object of its own
// (the standard member "prototype", readable and replaceable) and the call operator.

#include "swf/core/ASObject.h"

namespace swf {

class ASFunction : public ASObject {
public:
    // Makes the function's prototype object, a plain object of the same player.
    explicit ASFunction(Player* player);
    ~ASFunction() override;

    bool is(int typeId) const override;
    const char* toString() override;
    const char* _typeof() override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    bool setStandardMember(as_standard_member member, const ASValue& value) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;

    // Runs the function with the call record; the result goes through call.result.
    virtual void operator()(const FunctionCall& call) = 0;

    ASObject* getPrototype() const { return m_prototype.get_ptr(); }
    void setPrototype(ASObject* prototype) { m_prototype = prototype; }

protected:
    struct WithoutPrototype {};
    // For kinds whose prototype stays null until a script sets one.
    ASFunction(Player* player, WithoutPrototype) : ASObject(player) {}

    smart_ptr<ASObject> m_prototype;
};

}  // namespace swf

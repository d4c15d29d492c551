#pragma once
// The ActionScript 3 top-level class "Error": the object scripts throw to report a
// failure, carrying one message text.

#include "swf/core/ASObject.h"

namespace swf {

class ASError : public ASObject {
public:
    explicit ASError(Player* player);
    ~ASError() override;

    bool is(int typeId) const override;
    // "[Error] " and the whole message.
    const char* toString() override;
    // "message" reads the constructor's message, whatever an ordinary member of that name
    // holds.
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    const String& getMessage() const { return m_message; }

    // The allocator (an empty message) and the constructor: the message is the text
    // argument 0 holds (a value that is no string gives the empty message).
    static ASObject* newOp(Player* player);
    static void init(const FunctionCall& call);

private:
    String m_message;
    String m_text;
};

}  // namespace swf

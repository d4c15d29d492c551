#pragma once
// The ActionScript 3 request value (flash.net.URLRequest): one url text, which takes only
// string values (anything else leaves the empty url).

#include "swf/core/ASObject.h"

namespace swf {

class ASURLRequest : public ASObject {
public:
    explicit ASURLRequest(Player* player);
    ~ASURLRequest() override;

    bool is(int typeId) const override;
    // url (_url).
    bool setStandardMember(as_standard_member member, const ASValue& value) override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    const String& getUrl() const { return m_url; }

    static ASObject* newOp(Player* player);
    // new URLRequest(url).
    static void init(const FunctionCall& call);

private:
    String m_url;
};

}  // namespace swf

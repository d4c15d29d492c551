#pragma once
// The activation object of an ActionScript 3 method: the object that newactivation makes
// and newcatch reuses, whose slots hold the method's activation traits.

#include "swf/core/ASObject.h"

namespace swf {

class ScriptScope : public ASObject {
public:
    explicit ScriptScope(Player* player);
    ~ScriptScope() override;

    // Only AS_SCRIPT_SCOPE (not AS_OBJECT).
    bool is(int typeId) const override;
    const char* toString() override;
};

}  // namespace swf

#pragma once
// One exception record of a method body: the code range it covers (both ends included),
// where its handler starts, the type it catches (a multiname index, 0 for any) and the
// name of the caught variable (a multiname index).

#include "swf/core/RefCounted.h"

namespace swf {

class AbcCursor;
class abc_def;

class except_info : public RefCounted {
public:
    // Reads the record and checks it against the body's code length and the block's
    // multiname pool; false when the cursor failed.
    bool read(AbcCursor& cursor, const abc_def& block, int codeLength);

    int m_from = 0;
    int m_to = 0;
    int m_target = 0;
    int m_type = 0;
    int m_varName = 0;
};

}  // namespace swf

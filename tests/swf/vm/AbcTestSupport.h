#pragma once
// Helpers of the bytecode tests: a player fixture whose log is kept, blocks read from
// bytes and from the DoABC tags of a movie, and natives that record the calls made to
// them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/ASValue.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/SmartPtr.h"
#include "swf/vm/AbcDef.h"
#include "tests/support/swf/PlayerFixture.h"

namespace swftest {

class AbcFixture : public PlayerFixture {
protected:
    // A block read from bytes for the fixture's player; null when it was refused.
    swf::smart_ptr<swf::abc_def> readBlock(const std::vector<uint8_t>& bytes, const char* name = "test");
    // A movie saved in the host's folder under the name and read by the player (its DoABC
    // tags through the tag loader); null when it was refused.
    swf::smart_ptr<swf::MovieDefImpl> loadMovie(const std::vector<uint8_t>& bytes, const char* name = "movie.swf");
    // Whether a line of the log holds the text.
    bool logged(const std::string& text) const;
};

// A member of an object through its trait slot or by name.
swf::ASValue member(swf::ASObject* object, const char* name);

// Records each call as its name followed by the text of its this object ("StaticInit
// <class Shape>") and answers the number 7.
struct CallRecorder {
    static std::vector<std::string>& calls();
    static void native(const swf::FunctionCall& call);
    // The native as a function object of the player.
    static swf::ASValue function(swf::Player* player);
};

}  // namespace swftest

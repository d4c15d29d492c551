// Clip events and the names of their handlers.

#include <gtest/gtest.h>

#include "swf/vm/EventId.h"

using namespace swf;

// Checks the handler names given for event numbers, up to 26, the last entry, and 27, the first
// number past the table.
TEST(EventNames, TableOf27WithUnderscoredSpellings) {
    EXPECT_STREQ("onRelease_Outside", EventId(EventId::RELEASE_OUTSIDE).get_function_name().c_str());
    EXPECT_STREQ("onLoad", EventId(EventId::LOAD).get_function_name().c_str());
    EXPECT_STREQ("onLoadStart", EventId(26).get_function_name().c_str());
    EXPECT_STREQ("", EventId(27).get_function_name().c_str());
    clearStandardFNames();
    // A name is still found after the clear, so lookups do not depend on earlier ones.
    EXPECT_STREQ("onKillFocus", EventId(21).get_function_name().c_str());
    clearStandardFNames();
}

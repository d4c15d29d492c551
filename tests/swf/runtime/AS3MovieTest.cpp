// An ActionScript 3 movie through the root's first frame: the entry script of its
// bytecode runs first, then the document class bound to the main timeline is constructed,
// whose MovieClip initialiser executes frame 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/DocumentClass.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

class AS3Movie : public swftest::RuntimeFixture {};

}  // namespace

TEST_F(AS3Movie, TheEntryScriptRunsThenTheDocumentClassIsConstructed) {
    SwfWriter movie;
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDoAbc, doAbcBody(1, "main", swftest::documentClassBlock()));
    movie.addTag(kTagSymbolClass, symbolClassBody({{0, "Main"}}));
    movie.addTag(kTagDefineSprite, defineSpriteBody(5, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 5, "child"));
    movie.addShowFrame();
    movie.addEnd();
    Root* root = loadRoot(movie.fws());
    ASSERT_NE(nullptr, root);
    SpriteInstance* main = static_cast<SpriteInstance*>(rootMovie());
    EXPECT_EQ(0, main->getDisplayList().size());  // frame 0 waits for the constructor

    root->advance(0.0f, false);
    EXPECT_EQ((std::vector<std::string>{"entry", "constructor"}), takeTraces());
    ASSERT_NE(nullptr, main->getClass());
    EXPECT_STREQ("Main", main->getClass()->getName().c_str());
    // The MovieClip initialiser executed frame 0, which placed the child.
    Character* child = main->getDisplayList().getCharacterAtDepth(1);
    ASSERT_TRUE(child && child->is(AS_SPRITE));
    EXPECT_STREQ("child", child->getName().c_str());
    EXPECT_EQ(main, child->getParent());

    root->advance(1.0f / 24.0f, false);
    EXPECT_TRUE(takeTraces().empty());
}

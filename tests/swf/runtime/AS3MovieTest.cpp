// An ActionScript 3 movie through the root's first frame: the entry script of its
// bytecode runs first, then the document class bound to the main timeline is constructed,
// whose MovieClip initialiser executes frame 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"
#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

typedef AbcAssembler A;

class AS3Movie : public swftest::RuntimeFixture {};

// trace(text), the text pushed by the caller's pool index.
void traceText(A& code, int traceName, int text) {
    code.op(A::kFindPropStrict, {traceName}).op(A::kPushString, {text}).op(A::kCallPropVoid, {traceName, 1});
}

// trace(this)
void traceThis(A& code, int traceName) {
    code.op(A::kFindPropStrict, {traceName}).getLocal(0).op(A::kCallPropVoid, {traceName, 1});
}

// A block whose entry script traces "entry" and its this (the script's global) and makes
// the class Main, a MovieClip whose constructor calls the MovieClip initialiser and then
// traces "constructor" and its this (the main timeline).
std::vector<uint8_t> documentClassBlock() {
    AbcWriter writer;
    const int top = writer.addNamespace(AbcWriter::kPackageNamespace, "");
    const int traceName = writer.addQName(top, "trace");
    const int mainName = writer.addQName(top, "Main");
    const std::vector<std::pair<std::string, std::string>> chain = {
        {"", "Object"},
        {"flash.events", "EventDispatcher"},
        {"flash.display", "DisplayObject"},
        {"flash.display", "DisplayObjectContainer"},
        {"flash.display", "Sprite"},
        {"flash.display", "MovieClip"},
    };
    std::vector<int> chainNames;
    for (const auto& link : chain) chainNames.push_back(writer.packageName(link.first, link.second));

    A constructor;
    constructor.getLocal(0).op(A::kPushScope).getLocal(0).op(A::kConstructSuper, {0});
    traceText(constructor, traceName, writer.addString("constructor"));
    traceThis(constructor, traceName);
    constructor.op(A::kReturnVoid);
    const int init = writer.addMethod(AbcWriter::Method());
    writer.addBody(constructor.body(init, 4, 1, 2));

    A nothing;
    nothing.op(A::kReturnVoid);
    AbcWriter::Instance instance;
    instance.name = mainName;
    instance.superName = chainNames.back();
    instance.init = init;
    AbcWriter::Class statics;
    statics.staticInit = writer.addMethod(AbcWriter::Method());
    writer.addBody(nothing.body(statics.staticInit));
    const int mainClass = writer.addClass(instance, statics);

    A entry;
    entry.getLocal(0).op(A::kPushScope);
    traceText(entry, traceName, writer.addString("entry"));
    traceThis(entry, traceName);
    entry.byteOp(A::kGetScopeObject, 0);
    for (int name : chainNames) entry.op(A::kGetLex, {name}).op(A::kPushScope);
    entry.op(A::kGetLex, {chainNames.back()}).op(A::kNewClass, {mainClass});
    for (size_t i = 0; i < chainNames.size(); ++i) entry.op(A::kPopScope);
    entry.op(A::kInitProperty, {mainName}).op(A::kReturnVoid);
    AbcWriter::Script script;
    script.init = writer.addMethod(AbcWriter::Method());
    script.traits = {AbcWriter::classTrait(mainName, 1, mainClass)};
    writer.addBody(entry.body(script.init, 4, 1, 10));
    writer.addScript(script);
    return writer.bytes();
}

}  // namespace

TEST_F(AS3Movie, TheEntryScriptRunsThenTheDocumentClassIsConstructed) {
    SwfWriter movie;
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDoAbc, doAbcBody(1, "main", documentClassBlock()));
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
    // The entry script ran on its global; the document class was constructed over the
    // main timeline, its this.
    swf::String clipText;
    EXPECT_EQ((std::vector<std::string>{"entry", "[object global]", "constructor",
                                        ASValue(static_cast<ASObject*>(main)).toString(clipText).c_str()}),
              takeTraces());
    EXPECT_STRNE("[object global]", clipText.c_str());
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

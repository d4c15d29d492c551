// An ActionScript 3 movie through the root's first frame: the entry script of its
// bytecode runs first, then the document class bound to the main timeline is constructed,
// whose MovieClip initialiser executes frame 0. Then the MovieClip natives on a movie of
// three labelled frames: frame scripts, jumps and drags.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"
#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/DocumentClass.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

typedef AbcAssembler A;
using swftest::traceText;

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

namespace {

// Main's constructor calls addFrameScript(0, f, 2, g); f and g trace their names.
std::vector<uint8_t> frameScriptBlock() {
    return swftest::documentClassBlock([](AbcWriter& writer, A& constructor, int traceName) {
        auto script = [&](const char* text) {
            A body;
            traceText(body, traceName, writer.addString(text));
            body.op(A::kReturnVoid);
            const int method = writer.addMethod(AbcWriter::Method());
            writer.addBody(body.body(method));
            return method;
        };
        const int f = script("f");
        const int g = script("g");
        const int addFrameScript = writer.packageName("", "addFrameScript");
        constructor.getLocal(0).byteOp(A::kPushByte, 0).op(A::kNewFunction, {f});
        constructor.byteOp(A::kPushByte, 2).op(A::kNewFunction, {g});
        constructor.op(A::kCallPropVoid, {addFrameScript, 4});
    });
}

class AS3Timeline : public swftest::RuntimeFixture {
protected:
    // Three frames labelled "start", "middle" and "end"; the root is advanced once.
    SpriteInstance* loadLabelledMovie() {
        SwfWriter movie;
        movie.setFrameCount(3);
        movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
        movie.addTag(kTagDoAbc, doAbcBody(1, "main", frameScriptBlock()));
        movie.addTag(kTagSymbolClass, symbolClassBody({{0, "Main"}}));
        for (const char* label : {"start", "middle", "end"}) {
            movie.addTag(kTagFrameLabel, frameLabelBody(label));
            movie.addShowFrame();
        }
        movie.addEnd();
        Root* root = loadRoot(movie.fws());
        if (!root) return nullptr;
        root->advance(0.0f, false);
        return static_cast<SpriteInstance*>(rootMovie());
    }

    // The frame (0-based) and whether the clip plays.
    static std::pair<int, bool> state(SpriteInstance* clip) {
        return {clip->getCurrentFrame(), clip->getPlayState() == Character::PLAY};
    }
};

}  // namespace

TEST_F(AS3Timeline, FrameScriptsRunWhenTheirFrameIsEntered) {
    SpriteInstance* main = loadLabelledMovie();
    ASSERT_NE(nullptr, main);
    swf::String clipText;
    EXPECT_EQ((std::vector<std::string>{"entry", "[object global]", "constructor",
                                        ASValue(static_cast<ASObject*>(main)).toString(clipText).c_str(), "f"}),
              takeTraces());
    m_root->advance(1.0f / 24.0f, false);
    EXPECT_TRUE(takeTraces().empty());
    m_root->advance(1.0f / 24.0f, false);
    EXPECT_EQ((std::vector<std::string>{"g"}), takeTraces());

    // The labels as FrameLabel objects: 1-based frames.
    ASValue labels = swftest::get(main, "currentLabels");
    ASSERT_TRUE(labels.toObject() && labels.toObject()->is(AS_ARRAY));
    ASObject* first = (*static_cast<ASArray*>(labels.toObject()))[0].toObject();
    ASSERT_TRUE(first && first->is(AS_FRAME_LABEL));
    EXPECT_EQ("[FrameLabel 1:start]", swftest::text(ASValue(first)));
    EXPECT_EQ(1.0, swftest::get(first, "frame").toNumber());
    EXPECT_EQ("start", swftest::text(swftest::get(first, "name")));
}

TEST_F(AS3Timeline, JumpsByLabelAndNumber) {
    using swftest::callMethod;
    SpriteInstance* main = loadLabelledMovie();
    ASSERT_NE(nullptr, main);
    const std::pair<int, bool> playing1{1, true};
    struct Step {
        const char* method;
        std::vector<ASValue> args;
        std::pair<int, bool> after;
    };
    // Each step starts from the state the one before left.
    const Step steps[] = {
        {"gotoAndStop", {ASValue("middle")}, {1, false}},
        {"play", {}, playing1},
        {"gotoAndPlay", {ASValue("nowhere")}, playing1},  // unknown: nothing changes
        {"gotoAndStop", {ASValue("nowhere")}, {1, false}},
        {"gotoAndPlay", {ASValue(3)}, {2, true}},
        {"nextFrame", {}, {2, false}},  // on the last frame: stops there
        {"gotoAndPlay", {ASValue("1")}, {0, true}},
        {"prevFrame", {}, {0, false}},  // on the first frame: only stops
        {"nextFrame", {}, {1, false}},
        {"play", {}, playing1},
        {"gotoAndStop", {ASValue(true)}, playing1},  // neither string nor number
        {"gotoAndStop", {ASValue(std::nan(""))}, playing1},
        {"prevFrame", {}, {0, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.method);
        callMethod(main, step.method, step.args);
        EXPECT_EQ(step.after, state(main));
    }

    m_host.clearLines();
    callMethod(main, "gotoAndStop");
    callMethod(main, "gotoAndPlay");
    EXPECT_EQ((std::vector<std::string>{"error: sprite_goto_and_stop needs one arg\n",
                                        "error: sprite_goto_and_play needs one arg\n"}),
              m_host.texts());
}

TEST_F(AS3Timeline, DragsAreTheRootsAndOnlyTheDraggedClipEndsThem) {
    using swftest::callMethod;
    SpriteInstance* main = loadLabelledMovie();
    ASSERT_NE(nullptr, main);
    callMethod(main, "startDrag", {ASValue(false), ASValue(10)});
    const Character::DragState& drag = m_root->getDragState();
    EXPECT_EQ(main, drag.m_character.get_ptr());
    EXPECT_FALSE(drag.m_lockCenter);
    EXPECT_TRUE(drag.m_bounded);
    EXPECT_EQ((std::vector<float>{10, -9999, 9999, 9999}),
              (std::vector<float>{drag.m_xMin, drag.m_yMin, drag.m_xMax, drag.m_yMax}));

    smart_ptr<Character> other = player()->createSpriteInstance(nullptr, nullptr, nullptr, 0);
    callMethod(other.get_ptr(), "stopDrag");
    EXPECT_EQ(main, m_root->getDragState().m_character.get_ptr());

    callMethod(main, "startDrag", {ASValue(true)});
    EXPECT_TRUE(m_root->getDragState().m_lockCenter);
    EXPECT_FALSE(m_root->getDragState().m_bounded);
    callMethod(main, "stopDrag");
    EXPECT_EQ(nullptr, m_root->getDragState().m_character.get_ptr());
}

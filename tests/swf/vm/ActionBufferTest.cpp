// Action blocks as read from their tags, their constant pool and the rewriting of Push
// literals into dictionary references.

#include <gtest/gtest.h>

#include "swf/core/CountedBuffer.h"
#include "swf/core/ExecuteTag.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/vm/DoAction.h"
#include "swf/vm/ActionCodes.h"
#include "tests/swf/vm/ActionFixture.h"

using namespace swf;
using swftest::MemoryFile;
using swftest::readActionTag;
using swftest::text;
using testsupport::As2Assembler;
using testsupport::PushItem;
using testsupport::SwfWriter;

namespace {

class ActionBlock : public swftest::ActionFixture {};

std::vector<uint8_t> bodyBytes(const ActionBuffer& buffer) {
    return std::vector<uint8_t>(buffer.getBufferData(), buffer.getBufferData() + buffer.getBufferSize());
}

}  // namespace

TEST_F(ActionBlock, ReadKeepsTheRecordsUpToTheEndAction) {
    As2Assembler block;
    block.push({"a", 1}).op(ACTION_TRACE).gotoFrame(2).end();
    const std::vector<uint8_t> actions = block.bytes();
    std::vector<uint8_t> withTrailer = actions;
    withTrailer.push_back(ACTION_PLAY);  // after End: not part of the block

    ActionBuffer buffer = readActionTag(withTrailer);
    EXPECT_EQ(actions, bodyBytes(buffer));
    EXPECT_EQ(2, buffer.getFileOffset());  // after the short tag header
    EXPECT_EQ(-1, buffer.getDeclDictProcessedAt());
    EXPECT_TRUE(errors().empty());

    // In a compressed file the offset counts the 8 header bytes the inflater skipped.
    MemoryFile file(SwfWriter::tagBytes(testsupport::kTagDoAction, actions));
    Stream in(file.get(), true);
    in.openTag();
    ActionBuffer compressed;
    compressed.read(&in);
    EXPECT_EQ(10, compressed.getFileOffset());

    // A copy shares the body.
    ActionBuffer copy;
    copy = buffer;
    EXPECT_EQ(buffer.getBody(), copy.getBody());
    EXPECT_EQ(2, buffer.getBody()->refCount);
}

TEST_F(ActionBlock, ReadingStopsCleanlyAtTheTagEnd) {
    // No End action: the block ends with its tag.
    As2Assembler noEnd;
    noEnd.traceText("runs");
    ActionBuffer open = readActionTag(noEnd.bytes());
    EXPECT_EQ(noEnd.bytes(), bodyBytes(open));
    EXPECT_TRUE(logged("has no end action before its tag ends"));
    open.execute(env());
    EXPECT_EQ(std::vector<std::string>{"runs"}, traces());

    // A record whose length runs past the tag is not kept.
    As2Assembler cut;
    cut.traceText("kept").recordWithLength(ACTION_PUSH, 200, {PUSH_STRING, 'x', 0});
    const int keptBytes = cut.size() - 6;
    ActionBuffer truncated = readActionTag(cut.bytes());
    EXPECT_EQ(keptBytes, truncated.getBufferSize());
    EXPECT_TRUE(logged("action record 0x96 at 12 runs past its tag end"));  // a file position

    // A tag that ends inside a record's length field.
    ActionBuffer header = readActionTag({ACTION_PUSH, 0x05});
    EXPECT_EQ(0, header.getBufferSize());
}

TEST_F(ActionBlock, AConstantPoolIsDecodedOnce) {
    As2Assembler block;
    block.constantPool({"first", "second", ""});
    block.push({PushItem::constant8(1), PushItem::constant16(0), PushItem::constant8(2)});
    block.op(ACTION_TRACE).op(ACTION_TRACE).op(ACTION_TRACE);
    block.push({PushItem::constant8(3)}).op(ACTION_TRACE);
    block.end();
    run(block);
    EXPECT_EQ((std::vector<std::string>{"", "first", "second", "0"}), traces());
    EXPECT_EQ((std::vector<std::string>{"error: dict_lookup(3) is out of bounds!"}), errors());
    EXPECT_EQ(0, m_buffer.getDeclDictProcessedAt());
    EXPECT_EQ(3, m_buffer.getBody()->dictionary.size());

    // Running it again decodes nothing and logs nothing new.
    m_host.clearLines();
    const String* first = m_buffer.getBody()->dictionary[0];
    m_buffer.execute(env());
    EXPECT_EQ(first, m_buffer.getBody()->dictionary[0]);
    EXPECT_EQ(3, m_buffer.getBody()->dictionary.size());
    EXPECT_EQ((std::vector<std::string>{"error: dict_lookup(3) is out of bounds!"}), errors());
}

TEST_F(ActionBlock, ASecondPoolIsRefusedAndAnEmptyOneRecordsItsPosition) {
    As2Assembler block;
    block.constantPool({}).traceText("x").constantPool({"late"}).push({PushItem::constant8(0)}).trace().end();
    run(block);
    EXPECT_EQ(0, m_buffer.getDeclDictProcessedAt());
    EXPECT_EQ((std::vector<std::string>{"x", "x"}), traces());  // entry 0 is the literal "x"
    const std::vector<std::string> logged = errors();
    ASSERT_EQ(1u, logged.size());
    EXPECT_EQ(0u, logged[0].find("error: process_decl_dict(12, 22): decl_dict was already processed at 0"));
}

TEST_F(ActionBlock, PoolTextsThatRunPastTheRecordAreInvalid) {
    // Count 3, but the record holds one text and an unterminated one.
    As2Assembler block;
    block.record(ACTION_CONSTANT_POOL, {3, 0, 'o', 'k', 0, 'c', 'u', 't'});
    block.push({PushItem::constant8(0), PushItem::constant8(1), PushItem::constant8(2)});
    block.trace().trace().trace().end();
    run(block);
    EXPECT_EQ((std::vector<std::string>{"<invalid>", "<invalid>", "ok"}), traces());
    EXPECT_TRUE(logged("error: action buffer dict length exceeded"));

    // A record too short for its count decodes nothing.
    As2Assembler shortPool;
    shortPool.record(ACTION_CONSTANT_POOL, {1}).push({PushItem::constant8(0)}).trace().end();
    run(shortPool);
    EXPECT_EQ(0, m_buffer.getBody()->dictionary.size());
}

TEST_F(ActionBlock, PushLiteralsAreInternedOnceAndRewrittenInPlace) {
    As2Assembler block;
    block.push({"same", ""}).op(ACTION_POP).push({"same"}).end();
    const std::vector<uint8_t> original = block.bytes();
    m_buffer = readActionTag(original);
    m_buffer.execute(env());
    m_buffer.execute(env());
    ASSERT_EQ(4, env()->getStackSize());
    for (int i = 1; i < 4; ++i) EXPECT_EQ(&env()->top(0).toString(), &env()->top(i).toString());
    EXPECT_TRUE(env()->top(0).toString().isPermanent());

    const std::vector<uint8_t> rewritten = bodyBytes(m_buffer);
    ASSERT_EQ(original.size(), rewritten.size());
    // Each "same" item: type 10 and its dictionary index over the first two bytes of the
    // text; the empty text keeps its type 0.
    EXPECT_EQ(PUSH_DICTIONARY_REFERENCE, rewritten[3]);
    EXPECT_EQ(0, rewritten[4]);
    EXPECT_EQ(0, rewritten[5]);
    EXPECT_EQ(PUSH_STRING, rewritten[9]);
    EXPECT_EQ(PUSH_DICTIONARY_REFERENCE, rewritten[15]);
    EXPECT_EQ(1, rewritten[16]);
    EXPECT_EQ(2, m_buffer.getBody()->dictionary.size());
    for (size_t i = 0; i < original.size(); ++i) {
        if (i == 3 || i == 4 || i == 5 || i == 15 || i == 16 || i == 17) continue;
        EXPECT_EQ(original[i], rewritten[i]) << "byte " << i;
    }
}

// Push items of every type, as the type table reads them.
TEST_F(ActionBlock, PushItemsOfEveryType) {
    As2Assembler block;
    block.push({"text", PushItem::float32(1.5f), nullptr, PushItem::undefined(), true, 0.25, -7});
    block.push({PushItem::raw(11), PushItem::raw(255), PushItem::reg(2)});
    block.end();
    env()->getGlobalRegister(2) = ASValue("global two");
    run(block);
    std::vector<std::string> pushed;
    for (int i = 0; i < env()->getStackSize(); ++i) pushed.push_back(text(env()->bottom(i)));
    EXPECT_EQ((std::vector<std::string>{"text", "1.5", "null", "undefined", "true", "0.25", "-7", "global two"}),
              pushed);
}

// A ConstantPool that comes after a rewritten literal never changes what it pushes.
TEST_F(ActionBlock, APoolDecodedAfterARewriteLeavesTheLiteralsAlone) {
    As2Assembler block;
    block.push({"literal"}).op(ACTION_TRACE);
    block.constantPool({"pooled", "other"});
    block.push({PushItem::constant8(0)}).op(ACTION_TRACE).end();
    m_buffer = readActionTag(block.bytes());
    // A copy made before the first run (as a clip event's function is) has not seen the
    // pool yet: it finds the body's.
    const ActionBuffer early = m_buffer;
    m_buffer.execute(env());
    m_buffer.execute(env());
    early.execute(env());
    EXPECT_EQ((std::vector<std::string>{"literal", "pooled", "literal", "pooled", "literal", "pooled"}), traces());
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(1, m_buffer.getBody()->poolBase);
}

// DoAction and DoInitAction as the movie reader loads them.
TEST_F(ActionBlock, ActionTagsJoinTheirFrames) {
    As2Assembler frameScript;
    frameScript.traceText("frame action").end();
    As2Assembler initScript;
    initScript.traceText("init action").end();
    std::vector<uint8_t> init = {0x05, 0x00};  // sprite 5
    const std::vector<uint8_t> initBytes = initScript.bytes();
    init.insert(init.end(), initBytes.begin(), initBytes.end());

    SwfWriter movie;
    movie.setFrameCount(2);
    movie.addShowFrame();
    movie.addTag(testsupport::kTagDoAction, frameScript.bytes());
    movie.addTag(testsupport::kTagDoInitAction, init);
    movie.addTag(testsupport::kTagDoInitAction, {0x07});  // no room for a sprite id
    movie.addShowFrame();
    movie.addEnd();
    const std::string path = m_host.directory() + "/tags.swf";
    testsupport::writeFile(path, movie.fws());
    smart_ptr<MovieDefImpl> def = player()->createMovie(path.c_str());
    ASSERT_NE(nullptr, def.get_ptr());

    EXPECT_EQ(0, def->getPlaylist(0).size());
    ASSERT_EQ(1, def->getPlaylist(1).size());
    ASSERT_EQ(1, def->getInitActions(1).size());
    ExecuteTag* action = def->getPlaylist(1)[0];
    ExecuteTag* initAction = def->getInitActions(1)[0];
    ASSERT_TRUE(action->isActionTag());
    ASSERT_TRUE(initAction->isActionTag());
    EXPECT_EQ(static_cast<do_action*>(action)->getActionBuffer().getFileOffset(), action->getActionOffset());
    // Header, first ShowFrame, the DoAction tag header.
    EXPECT_EQ(8 + 13 + 2 + 2, action->getActionOffset());
    EXPECT_TRUE(logged("error: DoInitAction tag without a sprite id; skipped"));

    initAction->execute(m_clip.get_ptr());
    action->execute(m_clip.get_ptr());
    EXPECT_EQ((std::vector<std::string>{"init action", "frame action"}), traces());
}

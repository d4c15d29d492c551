// Generic display objects and their pool: chunk growth, slot reuse in release order,
// culling, hits and drawing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/GenericCharacterPool.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/BitmapInfo.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/support/swf/RecordingRenderHandler.h"

using namespace swf;

namespace {

class GenericCharacters : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        testsupport::RecordingRenderHandler::install();
        swftest::PlayerFixture::SetUp();
        const Rect bound(0, 10, 0, 10);
        m_def = new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 10, 10, ""), &bound);
    }
    void TearDown() override {
        m_def = nullptr;
        swftest::PlayerFixture::TearDown();
        testsupport::RecordingRenderHandler::uninstall();
    }

    // Pool objects that belong to nobody's heap, so the test decides when they go.
    GenericCharacter* acquire() { return GenericCharacterPool::instance().acquireObject(nullptr, m_def.get_ptr(), nullptr, 1); }

    smart_ptr<BitmapCharacter> m_def;
};

std::vector<std::string> g_callbacks;
void recordCallback(Character::RenderState&, void*) { g_callbacks.push_back("callback"); }

}  // namespace

TEST_F(GenericCharacters, ThePoolGrowsByChunksAndReusesTheOldestFreeSlot) {
    GenericCharacterPool& pool = GenericCharacterPool::instance();
    std::vector<smart_ptr<GenericCharacter>> live;
    // Use up what is free, then one more: a new chunk.
    const int chunks = pool.getChunkCount();
    const int free = pool.getFreeCount();
    for (int i = 0; i < free; ++i) live.push_back(acquire());
    EXPECT_EQ(chunks, pool.getChunkCount());
    live.push_back(acquire());
    EXPECT_EQ(chunks + 1, pool.getChunkCount());
    EXPECT_EQ(GenericCharacterPool::kChunkSize - 1, pool.getFreeCount());
    EXPECT_TRUE(live.back()->isPooled());
    EXPECT_TRUE(pool.owns(live.back().get_ptr()));

    // Released slots queue behind the free ones and come back in release order.
    GenericCharacter* first = live[0].get_ptr();
    GenericCharacter* second = live[1].get_ptr();
    live[0] = nullptr;
    live[1] = nullptr;
    smart_ptr<GenericCharacter> next = acquire();
    EXPECT_NE(first, next.get_ptr());
    EXPECT_NE(second, next.get_ptr());
    std::vector<smart_ptr<GenericCharacter>> rest;
    for (int i = 0; i < GenericCharacterPool::kChunkSize - 2; ++i) rest.push_back(acquire());
    smart_ptr<GenericCharacter> reusedFirst = acquire();
    smart_ptr<GenericCharacter> reusedSecond = acquire();
    EXPECT_EQ(first, reusedFirst.get_ptr());
    EXPECT_EQ(second, reusedSecond.get_ptr());
    EXPECT_EQ(chunks + 1, pool.getChunkCount());

    // The player's instances come from the pool too; the definition's own are allocated.
    smart_ptr<GenericCharacter> fromPlayer = player()->createGenericCharacter(m_def.get_ptr(), nullptr, 2);
    EXPECT_TRUE(fromPlayer->isPooled());
    smart_ptr<Character> own = static_cast<CharacterDef*>(m_def.get_ptr())->createCharacterInstance(nullptr, 3);
    EXPECT_FALSE(pool.owns(own.get_ptr()));
}

TEST_F(GenericCharacters, HitsDrawingAndCulling) {
    smart_ptr<GenericCharacter> shape = new GenericCharacter(player(), m_def.get_ptr(), nullptr, 1);
    EXPECT_TRUE(shape->is(AS_GENERIC_CHARACTER) && shape->is(AS_CHARACTER) && shape->is(AS_EVENT_DISPATCHER));
    EXPECT_FALSE(shape->is(AS_SPRITE));
    EXPECT_FALSE(shape->needsAdvance());
    shape->setMatrix(Matrix(2, 0, 100, 0, 2, 0));  // the point is in the parent's coordinates
    for (bool shapeFlag : {false, true}) {
        EXPECT_TRUE(shape->hitTest(120, 20, shapeFlag));
        EXPECT_FALSE(shape->hitTest(99, 5, shapeFlag));
    }
    EXPECT_EQ(shape.get_ptr(), shape->getTopmostMouseEntity(100, 0));

    testsupport::RecordingRenderHandler* handler = testsupport::RecordingRenderHandler::current();
    ASSERT_NE(nullptr, handler);
    static char s_label[] = "";
    shape->setDisplayCallback(&recordCallback, s_label);

    shape->setVisible(false);
    handler->calls.clear();
    g_callbacks.clear();
    shape->display();
    EXPECT_TRUE(handler->calls.empty());
    EXPECT_TRUE(g_callbacks.empty());

    // With culling on, the stored bounds in stage space are asked about first.
    shape->setVisible(true);
    player()->setCullingEnabled(true);
    handler->visibleAnswer = false;
    shape->display();
    EXPECT_EQ((std::vector<std::string>{"visible? (100,120,0,20)"}), handler->calls);
    EXPECT_TRUE(g_callbacks.empty());

    handler->visibleAnswer = true;
    handler->calls.clear();
    shape->display();
    ASSERT_EQ(7u, handler->calls.size());
    EXPECT_EQ("visible? (100,120,0,20)", handler->calls[0]);
    EXPECT_EQ("matrix 100,0", handler->calls[1]);
    EXPECT_EQ("beginCallback", handler->calls[5]);
    EXPECT_EQ((std::vector<std::string>{"callback"}), g_callbacks);
}

// Voice-limit banks as plays go through them: the default bank admits everything, and a
// full bank stops its oldest member, replaces a lower (or equal) priority, or refuses.

#include <gtest/gtest.h>

#include <vector>

#include "tests/zun/src/EngineFixture.h"
#include "zun/src/DecoderInterface.h"
#include "zun/src/PriorityBankManager.h"

namespace {

using zun::EmitterHandle;
using zuntest::EngineFixture;

class PriorityBankTest : public EngineFixture {
protected:
    // The base SetUp runs first, because Load and the engine belong to the fixture; each test then
    // starts from one loaded two-second tone shared by its emitters.
    void SetUp() override {
        EngineFixture::SetUp();
        source = Load(Signal("tone.wav", 1, 22050, 2.0), zun::DecoderInterface::TYPE_WAV);
    }

    // Returns without running a pass, so a caller has to call Pass before it checks what the bank
    // decided.
    EmitterHandle Start(int priority) {
        EmitterHandle emitter = engine->CreateEmitter(source, priority, nullptr);
        engine->Play(emitter, true, 0.0f);
        return emitter;
    }

    zun::DataHandle source;
};

TEST_F(PriorityBankTest, TheDefaultBankAdmitsEveryPriority) {
    std::vector<EmitterHandle> emitters;
    // Twelve plays between two passes, with priorities from near the bottom of int to its top and
    // 0 three times, so that neither sign nor duplicates matter.
    for (int priority : {-2147483646, -5, 0, 7, 2147483647, 0, 0, 3, 1, 9, 100, -100}) emitters.push_back(Start(priority));
    Pass();
    for (EmitterHandle& emitter : emitters) EXPECT_TRUE(engine->IsPlaying(emitter));
    EXPECT_EQ(engine->GetPriorityBankManager()->GetMemberCount(0), 12);
    EXPECT_EQ(driver->LiveVoices(), 12);
}

TEST_F(PriorityBankTest, AFullBankFollowsItsBehaviour) {
    // members lists priorities in starting order, and stopped is an index into it, not a priority:
    // with {5, 3} and stopped 1, the voice of priority 3 has to go.
    struct Case {
        const char* what;
        int minimum, maximum, behaviour;
        std::vector<int> members;
        int newcomer;
        bool admitted;
        // The member that stops, or -1.
        int stopped;
    };
    // By these results behaviour 0 stops the oldest, 1 replaces a lower priority, 2 a lower or
    // equal one, and 3 refuses. With {9, 1} under behaviour 0 the 9 goes, since age decides and
    // not priority. A minimum of 10 refuses 9 even in an empty bank.
    const Case cases[] = {
        {"replace lower: 4 takes the place of 3", 0, 2, 1, {5, 3}, 4, true, 1},
        {"replace lower: an equal 3 is refused", 0, 2, 1, {5, 3}, 3, false, -1},
        {"replace lower or equal: 3 replaces the 3", 0, 2, 2, {5, 3}, 3, true, 1},
        {"replace lower or equal: 2 is refused", 0, 2, 2, {5, 3}, 2, false, -1},
        {"stop oldest, one voice: each play stops the one before", 0, 1, 0, {1}, 1, true, 0},
        {"stop oldest: the first admitted goes", 0, 2, 0, {9, 1}, 0, true, 0},
        {"refuse when full", 0, 2, 3, {1, 2}, 9, false, -1},
        {"below the minimum", 10, 5, 3, {}, 9, false, -1},
        {"a bank of 0 voices replaces nothing", 0, 0, 1, {}, 9, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine->SetPriorityBank(0, c.minimum, c.maximum, c.behaviour));
        std::vector<EmitterHandle> members;
        for (int priority : c.members) {
            members.push_back(Start(priority));
            // A pass after each start brings the members in one by one, in list order, which the
            // stop-oldest cases depend on.
            Pass();
        }
        EmitterHandle newcomer = Start(c.newcomer);
        Pass();
        EXPECT_EQ(engine->IsPlaying(newcomer), c.admitted);
        if (!c.admitted) {
            EXPECT_TRUE(engine->IsDone(newcomer)) << "stopped at once";
            EXPECT_EQ(Voice(newcomer)->GetState(), 0) << "never started";
        }
        for (size_t i = 0; i < members.size(); ++i) {
            // A stopped of -1 matches no index, so then every member must still be playing.
            bool stopped = static_cast<int>(i) == c.stopped;
            EXPECT_EQ(engine->IsPlaying(members[i]), !stopped) << "member " << i;
        }
        // The cases share bank 0, so it has to be empty again before the next one sets new limits.
        engine->StopAllEmitters(zun::ZunEngineInternal::kAllGroups, 0.0f);
        Passes(3);
        EXPECT_EQ(engine->GetPriorityBankManager()->GetMemberCount(0), 0) << "stopped voices leave the bank";
    }
    EXPECT_FALSE(engine->SetPriorityBank(1, 0, 1, 0)) << "there is one bank";
}

}  // namespace

// The engine's update thread and the output writer running while another thread (the
// GL thread of the game) loads, plays, steers, kills and releases: run under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/zun/src/RecordingSink.h"
#include "tests/zun/src/TappedDriver.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DriverAndroid.h"
#include "zun/src/ZunEngine.h"
#include "zun/src/ZunUtils.h"

namespace {

using zun::DataHandle;
using zun::EmitterHandle;
using zun::ZunEngine;

// The wiring order matters: GetZunEngine creates the engine whose m_internal is used next, and the
// driver is set before Initialize. The checks are few because the value of the run lies in the
// calls overlapping the update thread and the writer.
TEST(EngineThreadTest, CallsFromAnotherThreadMeetTheUpdateThreadSafely) {
    testsupport::TempDir dir;
    std::string mono = dir.file("mono.wav");
    std::string stereo = dir.file("stereo.wav");
    ASSERT_TRUE(zuntest::MakeSignal(mono, 1, 22050, 0.3));
    ASSERT_TRUE(zuntest::MakeSignal(stereo, 2, 44100, 0.6));

    zuntest::RecordingSink sink;
    auto* android = new zun::DriverAndroid(&sink);
    ASSERT_TRUE(zuntest::WaitUntil([&] { return android->IsOutputActive(); }));
    auto* driver = new zuntest::TappedDriver(android);
    ZunEngine* engine = ZunEngine::GetZunEngine();
    ZunEngine::m_internal->SetDriver(driver);
    engine->Initialize();

    std::vector<DataHandle> sources;
    std::vector<EmitterHandle> kept;
    for (int round = 0; round < 60; ++round) {
        // Groups alternate between 1 and 2, so the mask 1u << group further down is 2 or 4.
        int group = 1 + round % 2;
        DataHandle source = round % 3 == 0 ? zun::ZunUtils::LoadDataSourceFromFileToRAM(mono.c_str(), 1, group)
                                           : zun::ZunUtils::LoadDataSourceFromFile(stereo.c_str(), 1, group);
        ASSERT_TRUE(engine->IsValid(source));
        for (int i = 0; i < 3; ++i) {
            EmitterHandle emitter = engine->CreateEmitter(source, i, nullptr);
            engine->Set3DEmitterPosition(emitter, 1.0f, 0.0f, -1.0f);
            engine->Play(emitter, i == 0, 0.05f);
            engine->SetGain(emitter, 0.5f, 0.1f);
            engine->SetPitch(emitter, 1.2f, 0.1f);
            if (i == 1) engine->SetPlayCursor(emitter, 0.1f);
            // The first two emitter handles die with their loop pass, perhaps while still playing.
            // The third keeps its reference across rounds, so emitters with and without a holder
            // exist side by side.
            if (i == 2) kept.push_back(emitter);
        }
        engine->SetGroupGain(1u << group, 0.3f + 0.01f * round, 0.05f);
        EmitterHandle handles[10];
        int count = engine->GetEmitterHandles(source, handles, 10);
        for (int i = 0; i < count; ++i) engine->IsDone(handles[i]);
        if (round % 4 == 1) engine->PauseAllEmitters(0xFFFFFFFFu, 0.0f);
        if (round % 4 == 2) engine->ResumeAllEmitters(0xFFFFFFFFu, 0.02f);
        // The current round has just pushed its third emitter, so that is the one killed, moments
        // after its Play and fades were requested.
        if (round % 5 == 0 && !kept.empty()) engine->KillEmitter(kept.back());
        // Suspends fall on rounds 3, 10 and so on up to 59, resumes on 5, 12 up to 54. The last
        // round therefore leaves the engine suspended, and the loop after this one has to resume
        // it before the voices can be expected to end.
        if (round % 7 == 3) engine->SuspendEngine();
        if (round % 7 == 5) engine->ResumeEngine();
        if (round % 2 == 0) {
            engine->ReleaseDatasource(source);
        } else {
            sources.push_back(source);
        }
        engine->SetRoutingVolume("AUX1", "MASTER", 0, 0.5f, 0.0f, 0.01f);
        engine->Set3DListenerPosition(0.0f, 0.0f, static_cast<float>(round));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    while (engine->IsEngineSuspended()) engine->ResumeEngine();
    engine->StopAllEmitters(0xFFFFFFFFu, 0.0f);
    engine->ReleaseDatasource(0xFFFFFFFFu);
    kept.clear();
    sources.clear();
    // Voices end on another thread, so the count is polled, and before DestroyZunEngine because
    // the driver was handed over to the engine.
    EXPECT_TRUE(zuntest::WaitUntil([&] { return driver->LiveVoices() == 0; }));
    EXPECT_GT(sink.GetCounts().writes, 0);
    ZunEngine::DestroyZunEngine();
}

}  // namespace

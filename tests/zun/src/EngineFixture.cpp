/*
 * Builds an internal engine over a driver that writes to a recording sink, and does the engine
 * thread's work on the test's own thread. SetUp waits until the driver's writer stands at the
 * clock's gate, then wraps the driver and gives it to the engine. From there Pass moves sources
 * and emitters, and Mix lets the writer through for a number of periods. TearDown opens the gate
 * before deleting the engine, because a writer held there could not finish.
 */
#include "tests/zun/src/EngineFixture.h"

#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DriverAndroid.h"
#include "zun/src/MiniBusManager.h"
#include "zun/src/ZunEngine.h"

namespace zuntest {

void EngineFixture::SetUp() {
    auto* android = new zun::DriverAndroid(&sink, &clock);
    // If an assertion here fails, the test body is skipped but TearDown still runs; engine is then
    // null, which delete accepts.
    ASSERT_TRUE(WaitUntil([&] { return android->IsOutputActive(); }));
    ASSERT_TRUE(clock.WaitAtGate());
    driver = new TappedDriver(android);
    engine = zun::ZunEngineInternal::GetZunEngineInternal();
    engine->SetDriver(driver);
    engine->Initialize();
    zun::ZunEngine::RegisterDefaultTypes(*engine);
}

void EngineFixture::TearDown() {
    clock.Open();
    delete engine;
    zun::MiniBusManager::ReleaseInstance();
}

void EngineFixture::Pass(float dt) {
    // Only the emitter pass takes dt, so fades advance by it.
    engine->UpdateSources();
    engine->UpdateEmitters(dt);
}

void EngineFixture::Passes(int count, float dt) {
    for (int i = 0; i < count; ++i) Pass(dt);
}

// A failed assertion returns from Mix only; the calling test goes on, marked as failed.
void EngineFixture::Mix(int periods) { ASSERT_TRUE(clock.Run(periods)); }

zun::DataHandle EngineFixture::Load(const std::string& path, int decoderType, int group) {
    return engine->LoadDataSource(1, const_cast<char*>(path.c_str()), decoderType, nullptr, group);
}

std::string EngineFixture::Signal(const std::string& name, int channels, int rate, double seconds) {
    std::string path = dir.file(name);
    EXPECT_TRUE(MakeSignal(path, channels, rate, seconds)) << "sox";
    return path;
}

zun::EmitterObj* EngineFixture::Emitter(zun::EmitterHandle& handle) {
    // The access ends on return, so the pointer is good only until a pass removes the emitter.
    zun::ReadAccess access(engine->m_emitterAccess);
    return static_cast<zun::EmitterObj*>(engine->GetEmitterObject(handle));
}

TappedVoice* EngineFixture::Voice(zun::EmitterHandle& handle) {
    zun::EmitterObj* emitter = Emitter(handle);
    return emitter ? static_cast<TappedVoice*>(emitter->GetDriverSource()) : nullptr;
}

int EngineFixture::EmitterCount() {
    // Counts up to 64. The handles go on return, so counting keeps no emitter alive.
    zun::EmitterHandle handles[64];
    return engine->GetAllEmitters(handles, 64);
}

}  // namespace zuntest

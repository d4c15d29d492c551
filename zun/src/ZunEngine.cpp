// The façade's lifecycle and update thread. Its forwarding methods are in
// ZunEngineForwarding.cpp.

#include "zun/src/ZunEngine.h"

#include "zun/src/DecoderMPC8.h"
#include "zun/src/DecoderMSWav.h"
#include "zun/src/DecoderNative.h"
#include "zun/src/DecoderRaw.h"
#include "zun/src/DecoderStbVorbis.h"
#include "zun/src/MiniBusManager.h"
#include "zun/src/StreamCFile.h"
#include "zun/src/StreamMemoryBuffer.h"
#include "zun/src/ZunClock.h"
#include "zun/src/ZunThread.h"

namespace zun {

ZunEngine* ZunEngine::s_zunEngine = nullptr;
// Static, but tied to the singleton: the constructor fills it and the destructor deletes and
// clears it. The null checks below cover the time outside that.
ZunEngineInternal* ZunEngine::m_internal = nullptr;

ZunEngine* ZunEngine::GetZunEngine() {
    if (!s_zunEngine) s_zunEngine = new ZunEngine();
    return s_zunEngine;
}

void ZunEngine::DestroyZunEngine() {
    delete s_zunEngine;
    s_zunEngine = nullptr;
}

ZunEngine::ZunEngine() : m_clock(&ZunClock::System()) { m_internal = ZunEngineInternal::GetZunEngineInternal(); }

ZunEngine::~ZunEngine() {
    // The update thread goes first, since its passes call into m_internal.
    Shutdown();
    delete m_internal;
    m_internal = nullptr;
    MiniBusManager::ReleaseInstance();
}

void ZunEngine::SetClock(ZunClock* clock) {
    // Fixed once initialized, because the update thread reads m_clock on each pass.
    if (!m_initialized && clock) m_clock = clock;
}

void ZunEngine::Initialize() {
    if (m_initialized || !m_internal) return;
    // Shutdown leaves this set, so a later Initialize returns at once.
    m_initialized = true;
    m_internal->Initialize();
    RegisterDefaultTypes(*m_internal);

    // The clock is read before the thread can run its first pass.
    m_lastUpdateTime = m_clock->Now();
    m_updateThread = new ZunThread(&ZunEngine::UpdateThreaded, this, nullptr, "ZunEngine::Update");
}

void ZunEngine::RegisterDefaultTypes(ZunEngineInternal& engine) {
    // The order of registration gives the type numbers: memory buffers are stream type 0, and
    // among decoders raw is 0 and native is 4, just ahead of the empty 5.
    engine.RegisterStreamType(StreamMemoryBufferFactory);
    engine.RegisterStreamType(StreamCFileFactory);
    engine.RegisterDecoderType(DecoderRawFactory);
    engine.RegisterDecoderType(DecoderMSWavFactory);
    engine.RegisterDecoderType(DecoderStbVorbisFactory);
    engine.RegisterDecoderType(DecoderMPC8Factory);
    engine.RegisterDecoderType(DecoderNativeFactory);
    // Type 5: an empty entry, so loading with it fails.
    engine.RegisterDecoderType(nullptr);
}

void ZunEngine::Shutdown() {
    // Null before Initialize and after an earlier Shutdown, so the destructor may call this again.
    if (!m_updateThread) return;
    m_updateThread->Stop();
    delete m_updateThread;
    m_updateThread = nullptr;
}

void ZunEngine::SuspendEngine() {
    if (m_internal) m_internal->Suspend();
}

void ZunEngine::ResumeEngine() {
    if (m_internal) m_internal->Resume();
}

bool ZunEngine::IsEngineSuspended() { return m_internal ? m_internal->IsSuspended() : true; }

float ZunEngine::GetTimeDT() {
    double now = m_clock->Now();
    double dt = now - m_lastUpdateTime;
    m_lastUpdateTime = now;
    // A wall clock set back gives 0 instead of a negative step, and the new reading still becomes
    // the base: 100.0 then 99.5 gives 0, and 99.52 next gives 0.02.
    return dt > 0.0 ? static_cast<float>(dt) : 0.0f;
}

void ZunEngine::UpdateSourcesThreaded() {
    if (m_internal) m_internal->UpdateSources();
}

void ZunEngine::UpdateEmittersThreaded() {
    // Read even without an internal engine, so the time base keeps moving.
    float dt = GetTimeDT();
    if (m_internal) m_internal->UpdateEmitters(dt);
}

void ZunEngine::UpdateThreaded() {
    UpdateSourcesThreaded();
    UpdateEmittersThreaded();
}

void ZunEngine::UpdateSourcesThreaded(void* engine, void*) { static_cast<ZunEngine*>(engine)->UpdateSourcesThreaded(); }

void ZunEngine::UpdateEmittersThreaded(void* engine, void*) {
    static_cast<ZunEngine*>(engine)->UpdateEmittersThreaded();
}

// The thread's entry point: Initialize passes this as the first argument, and the cast recovers
// it.
void ZunEngine::UpdateThreaded(void* engine, void*) { static_cast<ZunEngine*>(engine)->UpdateThreaded(); }

}  // namespace zun

#pragma once
// The public entry of the audio engine: a process-wide singleton through which callers
// load data sources, create and steer emitters, set gains, 3D and DSP values, and
// suspend or resume the engine. It owns the engine's update thread and forwards nearly
// every call to the internal engine; without one it answers with a neutral value (the
// invalid handle; -1 for user data, uids and the output mode; true for IsDone; 0xC0000000
// for GetPriority; 0, false or nothing otherwise).
//
// The façade takes no lock of its own; its methods run on the caller's thread and take
// the internal engine's locks.

#include <cstdint>

#include "zun/src/BusRoutingChange.h"
#include "zun/src/DecoderInterface.h"
#include "zun/src/DriverInterface.h"
#include "zun/src/EmitterObj.h"
#include "zun/src/Handle.h"
#include "zun/src/StreamInterface.h"
#include "zun/src/Zun3DParameters.h"
#include "zun/src/ZunAlloc.h"
#include "zun/src/ZunEngineInternal.h"

namespace zun {

class MinibusDataGeneratorInterface;
class ZunClock;
class ZunThread;

// How a loader reads a file (ZunUtils::LoadDataSourceFromFileEx).
enum ZunSourceLoadingFlags : int {
    ZUN_LOAD_STREAM = 0,
    ZUN_LOAD_TO_RAM = 0x1,
    ZUN_LOAD_AS_RAW = 2,
    ZUN_LOAD_ASYNC = 0x10000,
};

class ZunEngine : public ZunAllocated {
public:
    static constexpr int32_t kNoPriority = static_cast<int32_t>(0xC0000000u);

    // The singleton, created (not initialised) on the first call.
    static ZunEngine* GetZunEngine();
    // Destroys the singleton: the update thread stops, then the internal engine and the
    // bus graph go.
    static void DestroyZunEngine();

    virtual ~ZunEngine();
    ZunEngine(const ZunEngine&) = delete;
    ZunEngine& operator=(const ZunEngine&) = delete;

    // Once: the output driver and the file system, the stream and decoder factories
    // (streams 0 memory, 1 file; decoders 0 raw, 1 WAV, 2 Ogg Vorbis, 3 Musepack, 4
    // native music, 5 none) and the update thread "ZunEngine::Update".
    virtual void Initialize();
    // Stops and joins the update thread.
    virtual void Shutdown();
    // Counted; true when there is no internal engine.
    virtual void SuspendEngine();
    virtual void ResumeEngine();
    virtual bool IsEngineSuspended();

    bool IsInitialized() const { return m_initialized; }
    // The stream and decoder types Initialize registers, in type-id order.
    static void RegisterDefaultTypes(ZunEngineInternal& engine);
    ZunThread* GetUpdateThread() const { return m_updateThread; }
    // The clock the emitter pass measures its time step with (the system clock unless a
    // test gives another; only before Initialize).
    void SetClock(ZunClock* clock);

    // -1 when the table is full or there is no internal engine.
    int RegisterStreamType(StreamFactory factory);
    int RegisterDecoderType(DecoderFactory factory);

    // Data sources.
    DataHandle LoadDataSource(int streamType, void* streamParams, int decoderType, void* decoderParams, int group);
    DataHandle LoadDataSourceAsync(int streamType, void* streamParams, int decoderType, void* decoderParams, int group,
                                   int flags);
    DataHandle ConvertToRawSource(DataHandle& handle);
    DataHandle ConvertToRamBufferSource(DataHandle& handle);
    void SetUserData(DataHandle& handle, int value);
    int GetUserData(DataHandle& handle);
    void SetPriorityBankId(DataHandle& handle, int bank);
    void SetUid(DataHandle& handle, int uid);
    int GetUid(DataHandle& handle);
    void ReleaseDatasource(DataHandle& handle);
    void ReleaseDatasource(uint32_t groupMask);
    int GetEmitterHandles(DataHandle& handle, EmitterHandle* handles, int max);
    int GetAllDataSources(DataHandle* handles, int max);
    bool IsReady(DataHandle& handle);
    bool IsValid(DataHandle& handle);
    float GetDuration(DataHandle& handle);

    // Emitters.
    EmitterHandle CreateEmitter(DataHandle& handle, int priority, void* driverParams);
    EmitterHandle CreateEmitterAsync(DataHandle& handle, int priority, void* driverParams);
    void SetUserData(EmitterHandle& handle, int value);
    int GetUserData(EmitterHandle& handle);
    void KillEmitter(EmitterHandle& handle);
    DataHandle GetData(EmitterHandle& handle);
    void SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill);
    void SetGain(EmitterHandle& handle, float gain, float fade);
    float GetGain(EmitterHandle& handle);
    void SetLoop(EmitterHandle& handle, bool loop);
    bool GetLoop(EmitterHandle& handle);
    void SetPitch(EmitterHandle& handle, float pitch, float fade);
    float GetPitch(EmitterHandle& handle);
    void SetPriority(EmitterHandle& handle, int priority);
    int GetPriority(EmitterHandle& handle);
    void Play(EmitterHandle& handle, bool loop, float fade);
    void Stop(EmitterHandle& handle, float fade);
    void Pause(EmitterHandle& handle, float fade);
    void Resume(EmitterHandle& handle, float fade);
    void SetGroup(EmitterHandle& handle, int group);
    int GetGroup(EmitterHandle& handle);
    float GetPlayCursor(EmitterHandle& handle);
    // False when nothing moved.
    bool SetPlayCursor(EmitterHandle& handle, float seconds);
    bool IsReady(EmitterHandle& handle);
    bool IsValid(EmitterHandle& handle);
    bool IsAlive(EmitterHandle& handle);
    bool IsPlaying(EmitterHandle& handle);
    bool IsDone(EmitterHandle& handle);
    int GetStatus(EmitterHandle& handle);
    void SetDSPEmitterParameter(EmitterHandle& handle, int id, const char* text);
    // False when the change was not taken.
    bool SetInteractiveMusicState(EmitterHandle& handle, const char* name);
    void Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z);
    void Set3DEmitterVelocity(EmitterHandle& handle, float x, float y, float z);
    void Set3DEmitterDirection(EmitterHandle& handle, float x, float y, float z);
    void Set3DEmitterParameters(EmitterHandle& handle, const Zun3DEmitterParameters& parameters);
    void Set3DEmitterParameterf(EmitterHandle& handle, int id, float value);
    void Set3DEmitterParameteri(EmitterHandle& handle, int id, int value);
    void Get3DEmitterPosition(EmitterHandle& handle, float& x, float& y, float& z);
    void Get3DEmitterVelocity(EmitterHandle& handle, float& x, float& y, float& z);
    void Get3DEmitterDirection(EmitterHandle& handle, float& x, float& y, float& z);
    void Get3DEmitterParameters(EmitterHandle& handle, Zun3DEmitterParameters& parameters);
    void Get3DEmitterParameterf(EmitterHandle& handle, int id, float& value);
    void Get3DEmitterParameteri(EmitterHandle& handle, int id, int& value);

    // All emitters.
    int GetAllEmitters(EmitterHandle* handles, int max);
    void PlayAllEmitters(uint32_t groupMask, float fade);
    void StopAllEmitters(uint32_t groupMask, float fade);
    void PauseAllEmitters(uint32_t groupMask, float fade);
    void ResumeAllEmitters(uint32_t groupMask, float fade);

    // Gains, clamped to 0..1.
    void SetMasterGain(float gain, float fade);
    float GetMasterGain();
    void SetGroupGain(uint32_t groupMask, float gain, float fade);
    float GetGroupGain(int group);

    // Listener and 3D settings.
    void Set3DListenerPosition(float x, float y, float z);
    void Set3DListenerVelocity(float x, float y, float z);
    void Set3DListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    void Get3DListenerPosition(float& x, float& y, float& z);
    void Get3DListenerVelocity(float& x, float& y, float& z);
    void Get3DListenerOrientation(float& atX, float& atY, float& atZ, float& upX, float& upY, float& upZ);
    void Set3DGeneralParameter(const Zun3DGeneralParameters& parameters);
    void Get3DGeneralParameter(Zun3DGeneralParameters& parameters);
    void Set3DGeneralParameterf(int id, float value);
    void Get3DGeneralParameterf(int id, float& value);
    void Set3DGeneralParameteri(int id, int value);
    void Get3DGeneralParameteri(int id, int& value);

    // DSP and buses.
    void SetDSPGeneralParameter(const ZunDSPGeneralParameters& parameters);
    void GetDSPGeneralParameter(ZunDSPGeneralParameters& parameters);
    void SetDSPGeneralParameteri(const char* busName, int id, int value);
    void SetDSPGeneralParameterf(const char* busName, int id, float value);
    void GetDSPGeneralParameteri(const char* busName, int id, int& value);
    void GetDSPGeneralParameterf(const char* busName, int id, float& value);
    void SetStaticBusRouting(char* text);
    void SetDynamicBusRouting(char* text);
    void SetRoutingVolume(const char* sourceBus, const char* targetBus, int routingType, float dry, float wet,
                          float fade);
    void SetSFXPresetActive(int preset, bool active, float fade);

    // Output and voices.
    int GetOutputMode();
    int SetOutputMode(ZunOutputMode mode);
    bool SetPriorityBank(int bank, int minPriority, int maxVoices, int behavior);
    int SetMicrophoneCallback(RecordedAudioReceptor* receptor);
    void RemoveMicrophoneCallback();
    // Both do nothing (and register nothing) for a null generator.
    bool RegisterExternalDataGenerator(MinibusDataGeneratorInterface* generator, const char* busName);
    void UnregisterExternalDataGenerator(MinibusDataGeneratorInterface* generator);
    void PrintDebug();
    void GetDebugInfo(ZunEngineDebugInfo& info);

    // These do nothing: the update thread does the updating, and no pass delivers state
    // notices.
    void Update(float dt);
    void UpdateSources();
    void UpdateEmitters(float dt);
    void RegisterForEmitterStateChangeNotification(EmitterHandle& handle, EmitterStateCallback callback, void* user);
    void UnregisterForEmitterStateChangeNotification(EmitterHandle& handle);

    // What the update thread runs, each also as a trampoline taking the façade first.
    void UpdateSourcesThreaded();
    void UpdateEmittersThreaded();
    void UpdateThreaded();
    static void UpdateSourcesThreaded(void* engine, void* unused);
    static void UpdateEmittersThreaded(void* engine, void* unused);
    static void UpdateThreaded(void* engine, void* unused);

    // Seconds since the previous call, 0 when the clock went backwards.
    float GetTimeDT();

    static ZunEngine* s_zunEngine;
    static ZunEngineInternal* m_internal;

private:
    ZunEngine();

    ZunThread* m_updateThread = nullptr;
    double m_lastUpdateTime = 0.0;
    bool m_initialized = false;
    ZunClock* m_clock;
};

}  // namespace zun

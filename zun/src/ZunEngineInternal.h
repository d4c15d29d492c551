#pragma once
// The engine behind the façade. It owns every data source and emitter, in id-keyed
// containers with pending twins (new objects go there, so callers never wait for a whole
// pass), runs the two passes of the engine thread (sources, then emitters), computes the
// master and 32 group gains with their fades, and holds the engine-wide 3D and DSP
// settings, the voice banks, the output driver and the factory tables.
//
// Lock order, outermost first:
//   data access → pending-data access;
//   data access (read) → emitter access → pending-emitter access;
//   emitter access (write) → data access (read) (the emitter pass's kills);
//   data access (write) → emitter access (write) (the source pass destroying a source);
//   the check-list mutex inside those; object mutexes innermost, driver locks inside them.
// The engine mutex (gains, 3D, DSP, routing, suspend count) is never held while an access
// controller is requested. Access controllers are not re-entrant for writing.

#include <atomic>
#include <cstdint>

#include "zun/src/AccessController.h"
#include "zun/src/BusRoutingChange.h"
#include "zun/src/DecoderInterface.h"
#include "zun/src/DriverInterface.h"
#include "zun/src/EmitterObj.h"
#include "zun/src/Fader.h"
#include "zun/src/Handle.h"
#include "zun/src/HandlableContainer.h"
#include "zun/src/Mutex.h"
#include "zun/src/SAllocator.h"
#include "zun/src/StreamInterface.h"
#include "zun/src/Zun3DParameters.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class DataObj;
class MinibusDataGeneratorInterface;
class PriorityBankManager;

// What GetDebugInfo reports of the whole engine.
struct ZunEngineDebugInfo {
    int32_t m_dataSourceCount = 0;
    int32_t m_emitterCount = 0;
    int32_t m_playingEmitterCount = 0;
    int32_t m_reserved = -1;
};

class ZunEngineInternal : public ZunAllocated {
public:
    static constexpr uint32_t kSlotCount = 16;
    static constexpr int kFactoryCapacity = 31;
    static constexpr int kGroupCount = 32;
    static constexpr int k3DParameterCount = 25;
    static constexpr uint32_t kAllGroups = 0xFFFFFFFFu;

    // The one instance; handles keep the address of this pointer.
    static ZunEngineInternal* s_zunEngineInternal;
    // Creates the instance on first use.
    static ZunEngineInternal* GetZunEngineInternal();

    ZunEngineInternal();
    // Teardown (after the update thread has stopped): every source with its emitters, the
    // native decoders' shared buffers, the banks, the driver, the file system. Handles
    // alive afterwards find no engine.
    virtual ~ZunEngineInternal();
    ZunEngineInternal(const ZunEngineInternal&) = delete;
    ZunEngineInternal& operator=(const ZunEngineInternal&) = delete;

    // Creates the output driver unless one was given, and the engine file system.
    virtual bool Initialize();
    // Counted: the first suspends the driver; passes return at once while suspended.
    virtual void Suspend();
    virtual void Resume();
    virtual bool IsSuspended();
    // The passes of the engine thread.
    virtual void UpdateSources();
    virtual void UpdateEmitters(float dt);
    // Removes an emitter already detached from its container; takes data access itself.
    virtual void KillEmitter(EmitterObj* emitter);
    virtual void SetGroupGain(uint32_t groupMask, float gain, float fade);
    virtual void SetMasterGain(float gain, float fade);

    // A driver to use instead of the platform's; the engine owns it. Only before
    // Initialize (ignored once there is one).
    void SetDriver(DriverInterface* driver);
    DriverInterface* GetDriver() const { return m_driver; }

    // Factories, registered in type-id order; -1 when the table is full.
    int RegisterStreamType(StreamFactory factory);
    int RegisterDecoderType(DecoderFactory factory);
    int GetStreamTypeCount();
    int GetDecoderTypeCount();

    // Data sources. Loading opens the stream and parses the header on the calling thread;
    // failures give the invalid handle.
    DataHandle LoadDataSource(int streamType, void* streamParams, int decoderType, void* decoderParams, int group);
    // Finished by the source pass; the low 16 bits of flags are the loading mode.
    DataHandle LoadDataSourceAsync(int streamType, void* streamParams, int decoderType, void* decoderParams,
                                   int group, int flags);
    // The whole track decoded to PCM in memory, as a new raw source.
    DataHandle ConvertToRawSource(DataHandle& handle);
    // The whole stream read into memory, decoded as before.
    DataHandle ConvertToRamBufferSource(DataHandle& handle);
    // The next source pass destroys the source with its emitters.
    void ReleaseDatasource(DataHandle& handle);
    void ReleaseDatasource(uint32_t groupMask);
    // Handles of the source's emitters, active ones in id order, then pending ones.
    int GetEmitterHandles(DataHandle& handle, EmitterHandle* handles, int max);
    int GetAllDataSources(DataHandle* handles, int max);
    bool IsReady(DataHandle& handle);
    bool IsValid(DataHandle& handle);
    float GetDuration(DataHandle& handle);
    void SetUserData(DataHandle& handle, int value);
    int GetUserData(DataHandle& handle);
    void SetUid(DataHandle& handle, int uid);
    int GetUid(DataHandle& handle);
    void SetPriorityBankId(DataHandle& handle, int bank);

    // Emitters. A new emitter waits in the pending container for the next emitter pass.
    EmitterHandle CreateEmitter(DataHandle& handle, int priority, void* driverParams);
    // Its cursor is opened and its buffers allocated by its first update.
    EmitterHandle CreateEmitterAsync(DataHandle& handle, int priority, void* driverParams);
    void KillEmitter(EmitterHandle& handle);
    DataHandle GetData(EmitterHandle& handle);
    void SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill);
    void SetUserData(EmitterHandle& handle, int value);
    int GetUserData(EmitterHandle& handle);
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
    // A group outside 0..31 becomes 0.
    void SetGroup(EmitterHandle& handle, int group);
    int GetGroup(EmitterHandle& handle);
    float GetPlayCursor(EmitterHandle& handle);
    // False when nothing moved (no such emitter, a source that is not ready or is native
    // music, or a decoder that cannot seek there).
    bool SetPlayCursor(EmitterHandle& handle, float seconds);
    bool IsReady(EmitterHandle& handle);
    bool IsValid(EmitterHandle& handle);
    bool IsAlive(EmitterHandle& handle);
    bool IsPlaying(EmitterHandle& handle);
    bool IsDone(EmitterHandle& handle);
    int GetStatus(EmitterHandle& handle);
    void SetDSPEmitterParameter(EmitterHandle& handle, int id, const char* text);
    // Native music only; false when the change was not taken.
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
    void RegisterForEmitterStateChangeNotification(EmitterHandle& handle, EmitterStateCallback callback,
                                                   void* user);
    void UnregisterForEmitterStateChangeNotification(EmitterHandle& handle);

    // Every emitter of the groups in the mask, active ones first, then pending ones.
    void PlayAllEmitters(uint32_t groupMask, float fade);
    void StopAllEmitters(uint32_t groupMask, float fade);
    void PauseAllEmitters(uint32_t groupMask, float fade);
    void ResumeAllEmitters(uint32_t groupMask, float fade);
    int GetAllEmitters(EmitterHandle* handles, int max);

    // Target gains; 0 for a group outside 0..31.
    float GetMasterGain();
    float GetGroupGain(int group);
    // The gain a group's emitters get at the last pass (group × master).
    float GetGroupGainModifier(int group);

    // Listener and general 3D settings, sent to the driver at the next emitter pass.
    void Set3DListenerPosition(float x, float y, float z);
    void Set3DListenerVelocity(float x, float y, float z);
    void Set3DListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    void Get3DListenerPosition(float& x, float& y, float& z);
    void Get3DListenerVelocity(float& x, float& y, float& z);
    void Get3DListenerOrientation(float& atX, float& atY, float& atZ, float& upX, float& upY, float& upZ);
    void Set3DGeneralParameter(const Zun3DGeneralParameters& parameters);
    void Get3DGeneralParameter(Zun3DGeneralParameters& parameters);
    // Ids 0, 1 and 7..24.
    void Set3DGeneralParameterf(int id, float value);
    void Get3DGeneralParameterf(int id, float& value);
    // Set: ids 2 and 3; get: id 2.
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
    // A volume change of a bus, applied at the next emitter pass; both names are needed.
    void SetRoutingVolume(const char* sourceBus, const char* targetBus, int routingType, float dry, float wet,
                          float fade);
    void SetSFXPresetActive(int preset, bool active, float fade);
    bool RegisterExternalDataGenerator(MinibusDataGeneratorInterface* generator, const char* busName);
    void UnregisterExternalDataGenerator(MinibusDataGeneratorInterface* generator);

    // Output.
    int SetOutputMode(ZunOutputMode mode);
    int GetOutputMode();
    int SetMicrophoneCallback(RecordedAudioReceptor* receptor);
    void RemoveMicrophoneCallback();
    bool SetPriorityBank(int bank, int minPriority, int maxVoices, int behavior);
    PriorityBankManager* GetPriorityBankManager() const { return m_banks; }

    void GetDebugInfo(ZunEngineDebugInfo& info);
    void PrintDebug();

    // Lookups; the caller holds the main container's access controller for reading.
    Handlable* GetDataObject(DataHandle& handle);
    Handlable* GetEmitterObject(EmitterHandle& handle);

    void IncreaseDataObjectRefCount(DataHandle& handle);
    // Also queues the source for a check by the next source pass.
    void DecreaseDataObjectRefCount(DataHandle& handle);
    void IncreaseEmitterObjectRefCount(EmitterHandle& handle);
    void DecreaseEmitterObjectRefCount(EmitterHandle& handle);

    // Slots: each new object takes the next one; the death of an object advances its
    // slot's counter, so handles stamped before look their object up again.
    uint32_t TakeNextSlot();
    uint32_t GetSlotCounter(uint32_t slot) const;
    void AdvanceSlotCounter(uint32_t slot);

    // A handle on an object that already has its slot.
    DataHandle MakeDataHandle(Handlable* object);
    EmitterHandle MakeEmitterHandle(Handlable* object);

    HandlableContainer m_dataSources;
    HandlableContainer m_pendingDataSources;
    AccessController m_dataAccess;
    AccessController m_pendingDataAccess;

    HandlableContainer m_emitters;
    HandlableContainer m_pendingEmitters;
    AccessController m_emitterAccess;
    AccessController m_pendingEmitterAccess;

private:
    Handlable* FindObject(Handle& handle, HandlableContainer& objects, HandlableContainer& pending,
                          AccessController& pendingAccess);
    DataObj* FindData(DataHandle& handle);
    EmitterObj* FindEmitter(EmitterHandle& handle);
    // Runs op on the emitter the handle names, under emitter access for reading; the
    // fallback when there is none.
    template <class Op, class Result>
    Result WithEmitter(EmitterHandle& handle, Result fallback, Op op);
    template <class Op>
    void WithEmitter(EmitterHandle& handle, Op op);
    template <class Op>
    void ForEachEmitter(uint32_t groupMask, Op op);

    // A new source in the pending container, and its handle.
    DataHandle AddSource(StreamInterface* stream, DecoderInterface* decoder, const TrackParams& track, int group,
                         int state, int loadingMode);
    StreamInterface* CreateStream(int type, void* params);
    DecoderInterface* CreateDecoder(int type, void* params);
    EmitterHandle MakeEmitter(DataHandle& handle, int priority, void* driverParams, bool asynchronous);
    // The source's copy in memory through stream type 0, with the given decoder.
    DataHandle LoadFromMemory(unsigned char* buffer, int size, int decoderType, void* decoderParams, int group);
    // Opens the header through a first cursor and adds the source; frees both on failure.
    DataHandle LoadWithStream(StreamInterface* stream, int decoderType, void* decoderParams, int group);

    // Appends the source to the check list unless it is on it.
    void QueueForCheck(DataObj* source);
    // Destroys a source detached from its container, killing its emitters; the caller
    // holds data access for writing (or is the teardown).
    void ReleaseDatasource(DataObj* source);
    // The emitter's removal with data access already held by the caller.
    void _KillEmitter(EmitterObj* emitter);
    void Play(EmitterObj* emitter, bool loop, float fade);
    void Stop(EmitterObj* emitter, float fade);

    // The settings the emitter pass hands to the driver first (engine mutex held).
    void Update3D();
    void UpdateDSP(float dt);
    void FreeRoutingChanges();

    Mutex m_checkListMutex;
    ZunList<DataObj*> m_checkList;
    ZunVector<int64_t> m_dying;

    PriorityBankManager* m_banks = nullptr;

    Mutex m_engineMutex;
    Fader m_masterFader{0.0f, 1.0f, 0.0f, 0.0f, false};
    Fader m_groupFaders[kGroupCount];
    float m_groupModifiers[kGroupCount];
    int32_t m_suspendCount = 0;

    ListenerParameters m_listener;
    Zun3DGeneralParameters m_general3D;
    bool m_3dDirty[k3DParameterCount] = {};
    ZunList<BusRoutingChange*> m_routingChanges;

    Mutex m_factoryMutex;
    StreamFactory m_streamFactories[kFactoryCapacity] = {};
    int m_streamFactoryCount = 0;
    DecoderFactory m_decoderFactories[kFactoryCapacity] = {};
    int m_decoderFactoryCount = 0;

    // Set before the update thread starts; constant while it runs.
    DriverInterface* m_driver = nullptr;

    std::atomic<uint32_t> m_slotCounters[kSlotCount];
    std::atomic<uint32_t> m_nextSlot{0};
};

}  // namespace zun

#pragma once
// An output driver that passes everything to a real one and notes what the engine hands
// down: the 3D values it sets, the bus routing changes in the order they arrive, and for
// each voice its 3D values and what dropping queued data freed. It can also refuse to make voices, as a
// driver without output does. Thread-safe.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "zun/src/DriverInterface.h"

namespace zuntest {

class TappedDriver;

// A voice of the tapped driver: the real voice behind it does the work.
class TappedVoice : public zun::DriverSourceInterface {
public:
    struct Drop {
        int limit = 0;
        int buffersFreed = 0;
        int bytesFreed = 0;
    };

    explicit TappedVoice(zun::DriverSourceInterface* inner) : m_inner(inner) {}

    void Play() override { m_inner->Play(); }
    void Stop() override { m_inner->Stop(); }
    void Pause() override { m_inner->Pause(); }
    void Reset() override;
    int GetState() override { return m_inner->GetState(); }
    int GetByteOffset() override { return m_inner->GetByteOffset(); }
    void SetByteOffset(int offset) override { m_inner->SetByteOffset(offset); }
    bool NeedData() override { return m_inner->NeedData(); }
    void UploadData(void* data, int bytes) override;
    void SetGain(float gain) override { m_inner->SetGain(gain); }
    void SetPitch(float pitch) override { m_inner->SetPitch(pitch); }
    float GetGain() override { return m_inner->GetGain(); }
    float GetPitch() override { return m_inner->GetPitch(); }
    void Set3DParameter(int type, void* value) override;
    void SetDSPParameter(int type, void* value) override { m_inner->SetDSPParameter(type, value); }
    void Update(float dt) override { m_inner->Update(dt); }
    bool AllowBufferReference() override { return m_inner->AllowBufferReference(); }
    void FreeDisposableData(int bytes, int& buffersFreed, int& bytesFreed) override;
    void PrintDebug() override {}
    int GetBufferCount() override { return m_inner->GetBufferCount(); }
    void Init() override { m_inner->Init(); }
    void Cleanup() override { m_inner->Cleanup(); }

    zun::DriverSourceInterface* Inner() const { return m_inner; }
    std::vector<Drop> Drops();
    // The 3D values set on the voice, by id, in order.
    std::vector<int> Set3DIds();
    // Bytes uploaded since the last reset.
    long UploadedBytes();
    int Resets();

private:
    zun::DriverSourceInterface* m_inner;
    std::mutex m_mutex;
    std::vector<Drop> m_drops;
    std::vector<int> m_3dIds;
    long m_uploaded = 0;
    int m_resets = 0;
};

class TappedDriver : public zun::DriverInterface {
public:
    // Takes ownership of inner.
    explicit TappedDriver(zun::DriverInterface* inner) : m_inner(inner) {}
    ~TappedDriver() override;

    void Init(void* params) override { m_inner->Init(params); }
    void Shutdown() override { m_inner->Shutdown(); }
    void Suspend() override { m_inner->Suspend(); }
    void Resume() override { m_inner->Resume(); }
    void Update(float dt) override { m_inner->Update(dt); }
    void Set3DParameter(int type, void* value) override;
    void SetDSPParameter(int type, void* value) override;
    void PrintDebug() override {}
    zun::DriverSourceInterface* CreateDriverSource(void* trackParams, void* driverParams, int priority) override;
    void DestroyDriverSource(zun::DriverSourceInterface* source) override;

    zun::DriverInterface* Inner() const { return m_inner; }
    void RefuseVoices(bool refuse) { m_refuseVoices.store(refuse); }
    std::vector<int> Set3DIds();
    // "<source bus> <dry volume>" per routing change, in arrival order.
    std::vector<std::string> RoutingChanges();
    int LiveVoices();

private:
    zun::DriverInterface* m_inner;
    std::atomic<bool> m_refuseVoices{false};
    std::mutex m_mutex;
    std::vector<int> m_3dIds;
    std::vector<std::string> m_routing;
    int m_liveVoices = 0;
};

}  // namespace zuntest

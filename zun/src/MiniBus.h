#pragma once
// What the master and auxiliary buses share: the generators summed into the bus, two
// buffers of 32-bit stereo frames (the generators' sum and the processed signal), and the
// dry and wet volumes with their linear fades.

#include <atomic>

#include "zun/src/BusRoutingChange.h"
#include "zun/src/Fader.h"
#include "zun/src/MinibusDataGeneratorInterface.h"
#include "zun/src/Mutex.h"
#include "zun/src/SAllocator.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class MiniBus : public ZunAllocated {
public:
    MiniBus() = default;
    virtual ~MiniBus();
    MiniBus(const MiniBus&) = delete;
    MiniBus& operator=(const MiniBus&) = delete;

    // Runs the volume fades by dt seconds.
    virtual void Update(float dt) = 0;

    // Only 0 (master), 1 and 2 (auxiliary) are accepted.
    bool SetId(int id);
    int GetId() const { return m_id; }

    // Appended, not owned; a generator registered twice is summed twice.
    void RegisterDataGenerator(MinibusDataGeneratorInterface* generator);
    // Removes the first entry with the generator's id; false when there was none.
    bool UnregisterDataGenerator(MinibusDataGeneratorInterface* generator);

    // Starts a fade of the dry (type 0) or wet (type 1) volume from the value reached so
    // far, or sets it when fadeSeconds is not above 0. The volume in use changes at the
    // next Update.
    void SetVolume(ZunDSPGeneralParameter::BusRoutingType type, float volume, float fadeSeconds);
    // The dry or wet volume in use; 0 for other types.
    float GetVolume(ZunDSPGeneralParameter::BusRoutingType type);

    // The rate the driver mixes at, handed to the generators.
    static std::atomic<int> s_driverSampleRate;

protected:
    // Makes both buffers hold frames stereo frames and zeroes them; false (capacity 0)
    // when they cannot be had.
    bool PrepareBuffers(int frames);
    // Adds every generator into the input buffer; false when there is none.
    bool SumGenerators(int frames);
    // The volumes in use follow the fades that run.
    void AdvanceFades(float dt);

    int m_capacity = 0;
    int* m_input = nullptr;
    int* m_processed = nullptr;
    // Q14.
    int m_dryVolume = 16384;
    int m_wetVolume = 0;
    Fader m_dryFade{0.0f, 1.0f, 0.0f, 0.0f, true};
    Fader m_wetFade{0.0f, 0.0f, 0.0f, 0.0f, true};
    int m_id = -1;
    ZunVector<MinibusDataGeneratorInterface*> m_generators;
    Mutex m_mutex;
};

// Adds source × volume (Q14) into target over count values, saturating at 32 bits.
void AddScaled(int* target, const int* source, int count, int volume);

}  // namespace zun

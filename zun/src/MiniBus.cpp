/*
 * Holds the state and arithmetic common to the buses: the generator list, the two mixing buffers
 * and the volume fades. SetVolume only replaces a Fader; AdvanceFades later turns its value into
 * the Q14 volume that the mix reads. PrepareBuffers and SumGenerators take no lock themselves and
 * rely on the caller holding m_mutex. PrepareBuffers has to succeed first, since generators add
 * into m_input.
 */
#include "zun/src/MiniBus.h"

#include <cstdint>
#include <cstring>

#include "zun/src/Q14.h"

namespace zun {

std::atomic<int> MiniBus::s_driverSampleRate{0};

MiniBus::~MiniBus() {
    ZunFree(m_input);
    ZunFree(m_processed);
}

bool MiniBus::SetId(int id) {
    if (id < 0 || id > 2) return false;
    m_id = id;
    return true;
}

void MiniBus::RegisterDataGenerator(MinibusDataGeneratorInterface* generator) {
    MutexLock lock(m_mutex);
    m_generators.push_back(generator);
}

bool MiniBus::UnregisterDataGenerator(MinibusDataGeneratorInterface* generator) {
    if (!generator) return false;
    MutexLock lock(m_mutex);
    // Entries are matched by id, not by pointer.
    int id = generator->GetGeneratorId();
    for (auto it = m_generators.begin(); it != m_generators.end(); ++it) {
        if ((*it)->GetGeneratorId() != id) continue;
        // Erasing invalidates the iterator, so the loop ends here; a second registration of the
        // same generator stays.
        m_generators.erase(it);
        return true;
    }
    return false;
}

void MiniBus::SetVolume(ZunDSPGeneralParameter::BusRoutingType type, float volume, float fadeSeconds) {
    MutexLock lock(m_mutex);
    Fader* fade = nullptr;
    if (type == ZunDSPGeneralParameter::BUS_ROUTING_DRY) fade = &m_dryFade;
    if (type == ZunDSPGeneralParameter::BUS_ROUTING_WET) fade = &m_wetFade;
    if (!fade) return;
    // Starting from the value reached avoids a jump: a fade from 0 to 1 interrupted at 0.5 by a
    // change to 0 runs down from 0.5.
    if (fadeSeconds > 0.0f) {
        *fade = Fader(fade->GetValue(), volume, 0.0f, fadeSeconds, false);
        return;
    }
    *fade = Fader(volume, volume, 0.0f, 0.0f, false);
}

float MiniBus::GetVolume(ZunDSPGeneralParameter::BusRoutingType type) {
    MutexLock lock(m_mutex);
    // Q14 back to a factor: 8192 / 16384 gives 0.5. During a fade this is the intermediate volume.
    if (type == ZunDSPGeneralParameter::BUS_ROUTING_DRY) return static_cast<float>(m_dryVolume) / kQ14One;
    if (type == ZunDSPGeneralParameter::BUS_ROUTING_WET) return static_cast<float>(m_wetVolume) / kQ14One;
    return 0.0f;
}

void MiniBus::AdvanceFades(float dt) {
    MutexLock lock(m_mutex);
    if (!m_dryFade.m_done) {
        m_dryFade.Advance(dt);
        m_dryVolume = GainToQ14(m_dryFade.GetValue());
    }
    if (!m_wetFade.m_done) {
        m_wetFade.Advance(dt);
        m_wetVolume = GainToQ14(m_wetFade.GetValue());
    }
}

bool MiniBus::PrepareBuffers(int frames) {
    if (frames <= 0) return false;
    // The buffers only grow; a smaller block reuses them.
    if (m_capacity < frames) {
        ZunFree(m_input);
        ZunFree(m_processed);
        // Two channels of 32-bit values: 512 frames take 512 * 2 * 4 = 4096 bytes.
        size_t bytes = static_cast<size_t>(frames) * 2 * sizeof(int);
        m_input = static_cast<int*>(ZunAlloc(bytes));
        m_processed = static_cast<int*>(ZunAlloc(bytes));
        m_capacity = frames;
        if (!m_input || !m_processed) {
            // Either allocation may have failed alone, so both are dropped; capacity 0 makes the
            // next call try again.
            ZunFree(m_input);
            ZunFree(m_processed);
            m_input = m_processed = nullptr;
            m_capacity = 0;
            return false;
        }
    }
    size_t bytes = static_cast<size_t>(frames) * 2 * sizeof(int);
    std::memset(m_input, 0, bytes);
    std::memset(m_processed, 0, bytes);
    return true;
}

bool MiniBus::SumGenerators(int frames) {
    int rate = s_driverSampleRate.load(std::memory_order_relaxed);
    // Runs under the bus mutex, which is not recursive: GetData must not register or unregister
    // generators on this bus.
    for (MinibusDataGeneratorInterface* generator : m_generators) generator->GetData(m_input, frames, rate);
    return !m_generators.empty();
}

void AddScaled(int* target, const int* source, int count, int volume) {
    if (volume == kQ14One) {
        for (int i = 0; i < count; ++i) {
            int64_t sum = static_cast<int64_t>(target[i]) + source[i];
            target[i] = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        // The product needs 64 bits before the shift. A source of 1000 at volume 8192 gives
        // 8192000 >> 14 = 500.
        int64_t sum = static_cast<int64_t>(target[i]) + ((static_cast<int64_t>(source[i]) * volume) >> kQ14Shift);
        target[i] = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum);
    }
}

}  // namespace zun

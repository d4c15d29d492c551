/*
 * Produces the final mix: the master's own generators and the auxiliary dry signals gather in
 * m_input, the auxiliary wet signals in m_processed, and the two are added into the output.
 */
#include "zun/src/MiniMasterBus.h"

#include <algorithm>
#include <cstdint>

namespace zun {

void MiniMasterBus::FillBuffer(int* out, int frames) {
    MutexLock lock(m_mutex);
    if (!PrepareBuffers(frames)) return;
    SumGenerators(frames);
    // Each auxiliary bus locks its own mutex inside the master's, so code holding an auxiliary
    // mutex must not call into the master.
    for (MiniAuxBus* bus : m_inputBuses) bus->FillBuffer(m_input, m_processed, frames);
    int values = frames * 2;
    for (int i = 0; i < values; ++i) {
        // Added in 64 bits so that loud sums clamp instead of wrapping around.
        int64_t sum = static_cast<int64_t>(m_input[i]) + m_processed[i];
        out[i] = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum);
    }
}

void MiniMasterBus::RegisterInputBus(MiniAuxBus* bus) {
    MutexLock lock(m_mutex);
    m_inputBuses.push_back(bus);
}

void MiniMasterBus::UnregisterInputBus(MiniAuxBus* bus) {
    MutexLock lock(m_mutex);
    auto it = std::find(m_inputBuses.begin(), m_inputBuses.end(), bus);
    if (it != m_inputBuses.end()) m_inputBuses.erase(it);
}

}  // namespace zun

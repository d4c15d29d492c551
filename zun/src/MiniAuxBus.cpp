/*
 * Mixes one auxiliary bus and manages its insert, with the bus mutex held in each method. A mix
 * sums the generators into m_input, lets the insert fill m_processed, then adds both to the
 * caller's buffers at their Q14 volumes. A removal request waits in an atomic flag until a mix
 * picks it up.
 */
#include "zun/src/MiniAuxBus.h"

namespace zun {

void MiniAuxBus::FillBuffer(int* dry, int* wet, int frames) {
    MutexLock lock(m_mutex);
    if (!PrepareBuffers(frames)) return;
    bool hadInput = SumGenerators(frames);

    bool processed = false;
    if (m_dspPresent && m_dsp) {
        // Asked even without generators, so the insert itself decides whether a silent block still
        // gives output.
        processed = m_dsp->WillOutput(hadInput);
        if (processed) m_dsp->Process(m_input, m_processed, frames);
        if (m_removeRequested.exchange(false, std::memory_order_acq_rel)) {
            m_dspPresent = false;
            m_dsp->DisconnectFromBus();
            m_dsp = nullptr;
        }
    }
    int values = frames * 2;
    // Without generators the input is silence: adding it changes nothing.
    if (m_dryVolume != 0 && hadInput) AddScaled(dry, m_input, values, m_dryVolume);
    if (m_wetVolume != 0 && processed) AddScaled(wet, m_processed, values, m_wetVolume);
}

void MiniAuxBus::SetDSP(CustomDSP* dsp) {
    if (!dsp) return;
    MutexLock lock(m_mutex);
    // Connecting comes before the old insert is dropped, so a refusal leaves the current one in
    // place.
    if (!dsp->ConnectToBus(static_cast<float>(s_driverSampleRate.load(std::memory_order_relaxed)),
                           CustomDSP::kAuxiliaryBusType, 0)) {
        return;
    }
    m_dspPresent = true;
    if (m_dsp) m_dsp->DisconnectFromBus();
    m_dsp = dsp;
}

CustomDSP* MiniAuxBus::GetDSP() {
    MutexLock lock(m_mutex);
    return m_dsp;
}

bool MiniAuxBus::GetDSPPresence() {
    MutexLock lock(m_mutex);
    return m_dspPresent;
}

}  // namespace zun

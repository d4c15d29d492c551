/*
 * Wraps a real driver and its voices, forwarding the calls and recording some of them for tests to
 * read back. The driver puts each voice the real driver makes into a TappedVoice, and unwraps it
 * again when the voice is destroyed. Driver and voices each guard their records with their own
 * mutex, and the getters return copies taken under it. The mutex is never held while the wrapped
 * object is called, so a slow or re-entrant inner call cannot block on it.
 */
#include "tests/zun/src/TappedDriver.h"

#include <cstdio>

#include "zun/src/BusRoutingChange.h"

namespace zuntest {

void TappedVoice::Reset() {
    m_inner->Reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uploaded = 0;
    ++m_resets;
}

void TappedVoice::UploadData(void* data, int bytes) {
    // Asked before the upload, since afterwards the answer would already reflect this buffer. Data
    // offered while the voice wants none is forwarded but not counted.
    bool accepted = m_inner->NeedData();
    m_inner->UploadData(data, bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (accepted && data && bytes > 0) m_uploaded += bytes;
}

void TappedVoice::FreeDisposableData(int bytes, int& buffersFreed, int& bytesFreed) {
    // Runs first because it fills the two output counts that are recorded below.
    m_inner->FreeDisposableData(bytes, buffersFreed, bytesFreed);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drops.push_back(Drop{bytes, buffersFreed, bytesFreed});
}

void TappedVoice::Set3DParameter(int type, void* value) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_3dIds.push_back(type);
    }
    m_inner->Set3DParameter(type, value);
}

std::vector<int> TappedVoice::Set3DIds() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_3dIds;
}

std::vector<TappedVoice::Drop> TappedVoice::Drops() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_drops;
}

long TappedVoice::UploadedBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uploaded;
}

int TappedVoice::Resets() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_resets;
}

TappedDriver::~TappedDriver() { delete m_inner; }

void TappedDriver::Set3DParameter(int type, void* value) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_3dIds.push_back(type);
    }
    m_inner->Set3DParameter(type, value);
}

void TappedDriver::SetDSPParameter(int type, void* value) {
    // Only type 0 with a value is read as a routing change; other calls are just forwarded. A
    // change without a source bus at volume 0.5 is noted as "- 0.50", and longer text is cut to
    // fit the 64 bytes.
    if (type == 0 && value) {
        auto* change = static_cast<zun::BusRoutingChange*>(value);
        char text[64];
        std::snprintf(text, sizeof text, "%s %.2f", change->m_sourceBus ? change->m_sourceBus : "-",
                      static_cast<double>(change->m_dryVolume));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_routing.push_back(text);
    }
    m_inner->SetDSPParameter(type, value);
}

zun::DriverSourceInterface* TappedDriver::CreateDriverSource(void* trackParams, void* driverParams, int priority) {
    // Refuses before the real driver is asked, so nothing is created there and the live count
    // stays put.
    if (m_refuseVoices.load()) return nullptr;
    zun::DriverSourceInterface* inner = m_inner->CreateDriverSource(trackParams, driverParams, priority);
    if (!inner) return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_liveVoices;
    return new TappedVoice(inner);
}

void TappedDriver::DestroyDriverSource(zun::DriverSourceInterface* source) {
    // Valid only for voices handed out by CreateDriverSource, which are all TappedVoice objects.
    auto* voice = static_cast<TappedVoice*>(source);
    if (!voice) return;
    // The real voice goes back to the driver that made it; the wrapper does not delete it.
    m_inner->DestroyDriverSource(voice->Inner());
    delete voice;
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_liveVoices;
}

std::vector<int> TappedDriver::Set3DIds() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_3dIds;
}

std::vector<std::string> TappedDriver::RoutingChanges() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_routing;
}

int TappedDriver::LiveVoices() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_liveVoices;
}

}  // namespace zuntest

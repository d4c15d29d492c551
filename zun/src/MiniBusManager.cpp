/*
 * Owns the three buses and routes engine calls to them by bus id or name. GetInstance builds the
 * whole graph or nothing, and ReleaseInstance takes it down. The instance methods that change or
 * read routing and settings hold s_busManagerMutex and then take the mutex of the bus concerned,
 * in that order. The audio itself does not pass through here: the master bus pulls the auxiliary
 * buses on its own.
 */
#include "zun/src/MiniBusManager.h"

#include <strings.h>

namespace zun {

MiniBusManager* MiniBusManager::s_pInstance = nullptr;
// Not recursive, so GetAuxBus and AuxBusNamed, which are called with it held, take no lock
// themselves.
Mutex MiniBusManager::s_busManagerMutex;
bool MiniBusManager::s_isActive = false;

MiniBusManager* MiniBusManager::GetInstance() {
    MutexLock lock(s_busManagerMutex);
    if (s_pInstance) return s_pInstance;
    MiniBusManager* manager = new MiniBusManager();
    if (!manager) return nullptr;
    if (!manager->Build()) {
        // The destructor copes with a partly built graph. s_pInstance is still null, so a later
        // call tries again from the start.
        delete manager;
        return nullptr;
    }
    s_pInstance = manager;
    s_isActive = true;
    return s_pInstance;
}

void MiniBusManager::ReleaseInstance() {
    MutexLock lock(s_busManagerMutex);
    delete s_pInstance;
    s_pInstance = nullptr;
    s_isActive = false;
}

bool MiniBusManager::IsActive() {
    MutexLock lock(s_busManagerMutex);
    return s_isActive;
}

int MiniBusManager::BusIdOfName(const char* name) {
    // Null and unknown names both select the master, so a caller cannot tell them from a
    // deliberate choice of it.
    if (!name) return kMasterBus;
    if (strcasecmp(name, "AUX1") == 0) return kAux1Bus;
    if (strcasecmp(name, "AUX2") == 0) return kAux2Bus;
    return kMasterBus;
}

bool MiniBusManager::Build() {
    // Stored in the member at once, so the destructor frees it if a later step fails.
    m_masterBus = new MiniMasterBus();
    if (!m_masterBus) return false;
    m_masterBus->SetId(kMasterBus);
    for (int id = kAux1Bus; id <= kAux2Bus; ++id) {
        MiniAuxBus* bus = new MiniAuxBus();
        if (!bus) return false;
        bus->SetId(id);
        m_masterBus->RegisterInputBus(bus);
        m_auxBuses.push_back(bus);
    }
    return true;
}

MiniBusManager::~MiniBusManager() {
    for (MiniAuxBus* bus : m_auxBuses) {
        // Unregistering waits for the master's mutex, so a mix in progress finishes with the bus
        // before it is deleted. The master is null when Build failed at its first step.
        if (m_masterBus) m_masterBus->UnregisterInputBus(bus);
        delete bus;
    }
    m_auxBuses.clear();
    delete m_masterBus;
}

MiniAuxBus* MiniBusManager::GetAuxBus(int busId) {
    // Id 1 gives index 0 and id 2 index 1. Id 0 would wrap to a huge index, which the next line
    // rejects along with ids above the last bus.
    size_t index = static_cast<size_t>(busId - kAux1Bus);
    if (busId < kAux1Bus || index >= m_auxBuses.size()) return nullptr;
    return m_auxBuses[index];
}

MiniAuxBus* MiniBusManager::AuxBusNamed(const char* name) {
    int id = BusIdOfName(name);
    // Null here means the name selected no auxiliary bus; callers treat that as nothing to do.
    return id == kMasterBus ? nullptr : GetAuxBus(id);
}

void MiniBusManager::AttachDataGeneratorToBus(int bus, MinibusDataGeneratorInterface* generator) {
    if (!generator) return;
    MutexLock lock(s_busManagerMutex);
    // The generator leaves its present bus first; otherwise it would be summed on two buses. The
    // search stops at the first bus that held it.
    if (!m_masterBus->UnregisterDataGenerator(generator)) {
        for (MiniAuxBus* aux : m_auxBuses) {
            if (aux->UnregisterDataGenerator(generator)) break;
        }
    }
    MiniBus* target = GetAuxBus(bus);
    // Ids without an auxiliary bus, such as 0 or 7, end up at the master.
    if (!target) target = m_masterBus;
    target->RegisterDataGenerator(generator);
}

void MiniBusManager::DetachDataGeneratorFromBus(MinibusDataGeneratorInterface* generator) {
    if (!generator) return;
    MutexLock lock(s_busManagerMutex);
    if (m_masterBus->UnregisterDataGenerator(generator)) return;
    for (MiniAuxBus* aux : m_auxBuses) {
        if (aux->UnregisterDataGenerator(generator)) return;
    }
}

void MiniBusManager::Update(float dt) {
    MutexLock lock(s_busManagerMutex);
    for (MiniAuxBus* aux : m_auxBuses) aux->Update(dt);
}

// Static and atomic, so it needs neither an instance nor the manager mutex; each mix reads the
// rate when it sums its generators.
void MiniBusManager::SetDriverSampleRate(int rate) { MiniBus::s_driverSampleRate.store(rate, std::memory_order_relaxed); }

void MiniBusManager::SetBusRoutingVolumeChange(BusRoutingChange* change) {
    if (!change) return;
    MutexLock lock(s_busManagerMutex);
    MiniAuxBus* bus = AuxBusNamed(change->m_sourceBus);
    if (!bus) return;
    int type = change->m_routingType;
    // BOTH passes this test and the next, so the two volumes fade over the same time, each to its
    // own target.
    if (type == ZunDSPGeneralParameter::BUS_ROUTING_DRY || type == ZunDSPGeneralParameter::BUS_ROUTING_BOTH)
        bus->SetVolume(ZunDSPGeneralParameter::BUS_ROUTING_DRY, change->m_dryVolume, change->m_fadeSeconds);
    if (type == ZunDSPGeneralParameter::BUS_ROUTING_WET || type == ZunDSPGeneralParameter::BUS_ROUTING_BOTH)
        bus->SetVolume(ZunDSPGeneralParameter::BUS_ROUTING_WET, change->m_wetVolume, change->m_fadeSeconds);
}

void MiniBusManager::SetDSPGeneralParameter(const ZunDSPGeneralParameters& parameters) {
    MutexLock lock(s_busManagerMutex);
    struct Setting {
        CustomDSP* dsp;
        float dry;
        float wet;
    };
    // The order must match m_auxBuses: entry 0 for "AUX1", entry 1 for "AUX2".
    const Setting settings[] = {
        {parameters.m_aux1DSP, parameters.m_aux1DryVolume, parameters.m_aux1WetVolume},
        {parameters.m_aux2DSP, parameters.m_aux2DryVolume, parameters.m_aux2WetVolume},
    };
    for (size_t i = 0; i < m_auxBuses.size() && i < 2; ++i) {
        // A null insert leaves the present one connected, since SetDSP ignores null; the volumes
        // below are applied all the same.
        m_auxBuses[i]->SetDSP(settings[i].dsp);
        m_auxBuses[i]->SetVolume(ZunDSPGeneralParameter::BUS_ROUTING_DRY, settings[i].dry, 0.0f);
        m_auxBuses[i]->SetVolume(ZunDSPGeneralParameter::BUS_ROUTING_WET, settings[i].wet, 0.0f);
    }
}

void MiniBusManager::GetDSPGeneralParameter(ZunDSPGeneralParameters& parameters) {
    MutexLock lock(s_busManagerMutex);
    MiniAuxBus* aux1 = GetAuxBus(kAux1Bus);
    MiniAuxBus* aux2 = GetAuxBus(kAux2Bus);
    parameters.m_aux1DSP = aux1 ? aux1->GetDSP() : nullptr;
    parameters.m_aux2DSP = aux2 ? aux2->GetDSP() : nullptr;
    // These are the volumes in use, so a value just set shows up only after the next Update.
    parameters.m_aux1DryVolume = aux1 ? aux1->GetVolume(ZunDSPGeneralParameter::BUS_ROUTING_DRY) : 0.0f;
    parameters.m_aux1WetVolume = aux1 ? aux1->GetVolume(ZunDSPGeneralParameter::BUS_ROUTING_WET) : 0.0f;
    parameters.m_aux2DryVolume = aux2 ? aux2->GetVolume(ZunDSPGeneralParameter::BUS_ROUTING_DRY) : 0.0f;
    parameters.m_aux2WetVolume = aux2 ? aux2->GetVolume(ZunDSPGeneralParameter::BUS_ROUTING_WET) : 0.0f;
}

void MiniBusManager::SetDSPGeneralParameteri(const char* bus, int id, int value) {
    MutexLock lock(s_busManagerMutex);
    MiniAuxBus* aux = AuxBusNamed(bus);
    // Only leaves a request: GetDSPPresence keeps answering true until the bus is next mixed.
    if (aux && id == 0 && value == 0) aux->RemoveDSP();
}

void MiniBusManager::GetDSPGeneralParameterf(const char* bus, int id, float& out) {
    MutexLock lock(s_busManagerMutex);
    MiniAuxBus* aux = AuxBusNamed(bus);
    // For a name without an auxiliary bus, out keeps the caller's value.
    if (!aux) return;
    if (id == 0) out = aux->GetVolume(ZunDSPGeneralParameter::BUS_ROUTING_DRY);
    if (id == 1) out = aux->GetVolume(ZunDSPGeneralParameter::BUS_ROUTING_WET);
}

void MiniBusManager::GetDSPGeneralParameteri(const char* bus, int id, int& out) {
    MutexLock lock(s_busManagerMutex);
    MiniAuxBus* aux = AuxBusNamed(bus);
    if (aux && id == 0) out = aux->GetDSPPresence() ? 1 : 0;
}

}  // namespace zun

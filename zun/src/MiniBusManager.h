#pragma once
// The process-wide graph of three buses: the master bus (id 0) and the auxiliary buses
// "AUX1" (id 1) and "AUX2" (id 2), both feeding the master. Every voice is attached to
// exactly one of them.
//
// Lock order on the output side: driver mutex, manager mutex, master bus mutex, auxiliary
// bus mutex, voice mutex.

#include "zun/src/BusRoutingChange.h"
#include "zun/src/MiniAuxBus.h"
#include "zun/src/MiniMasterBus.h"
#include "zun/src/MinibusDataGeneratorInterface.h"
#include "zun/src/Mutex.h"
#include "zun/src/SAllocator.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class MiniBusManager : public ZunAllocated {
public:
    static constexpr int kMasterBus = 0;
    static constexpr int kAux1Bus = 1;
    static constexpr int kAux2Bus = 2;

    // Creates the manager with its buses on the first call; null when it could not be
    // built completely.
    static MiniBusManager* GetInstance();
    // Destroys the manager (auxiliary buses first); the engine calls it last at teardown.
    static void ReleaseInstance();
    // True while a completely built manager exists.
    static bool IsActive();

    // The bus a name selects: 1 for "AUX1", 2 for "AUX2" (case ignored), else 0.
    static int BusIdOfName(const char* name);

    MiniMasterBus* GetMasterBus() { return m_masterBus; }
    // The auxiliary bus with id 1 or 2, or null.
    MiniAuxBus* GetAuxBus(int busId);

    // Moves the generator to a bus: 1 "AUX1", 2 "AUX2", anything else the master.
    void AttachDataGeneratorToBus(int bus, MinibusDataGeneratorInterface* generator);
    void DetachDataGeneratorFromBus(MinibusDataGeneratorInterface* generator);

    // Runs the auxiliary buses' volume fades; the driver calls it under its mutex once
    // per engine update.
    void Update(float dt);

    static void SetDriverSampleRate(int rate);

    // A volume change of "AUX1" or "AUX2"; other names change nothing.
    void SetBusRoutingVolumeChange(BusRoutingChange* change);
    void SetDSPGeneralParameter(const ZunDSPGeneralParameters& parameters);
    void GetDSPGeneralParameter(ZunDSPGeneralParameters& parameters);
    // Id 0 with value 0 asks for the bus's insert to go.
    void SetDSPGeneralParameteri(const char* bus, int id, int value);
    void SetDSPGeneralParameterf(const char*, int, float) {}
    // Id 0 the dry, id 1 the wet volume in use; other ids leave out unchanged.
    void GetDSPGeneralParameterf(const char* bus, int id, float& out);
    // Id 0: whether the bus has an insert.
    void GetDSPGeneralParameteri(const char* bus, int id, int& out);

    static MiniBusManager* s_pInstance;
    static Mutex s_busManagerMutex;
    static bool s_isActive;

private:
    MiniBusManager() = default;
    ~MiniBusManager();
    // The master and both auxiliary buses; false when one could not be made.
    bool Build();
    // The auxiliary bus a name selects, or null.
    MiniAuxBus* AuxBusNamed(const char* name);

    MiniMasterBus* m_masterBus = nullptr;
    // Index 0 "AUX1", index 1 "AUX2".
    ZunVector<MiniAuxBus*> m_auxBuses;
};

}  // namespace zun

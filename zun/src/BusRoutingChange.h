#pragma once
// Bus settings as the engine hands them down: one volume change of an auxiliary bus, and
// the whole DSP setting of both auxiliary buses.

namespace zun {

class CustomDSP;

struct ZunDSPGeneralParameter {
    // Which volume of a bus a change is for.
    enum BusRoutingType : int {
        BUS_ROUTING_DRY = 0,
        BUS_ROUTING_WET = 1,
        BUS_ROUTING_BOTH = 2,
    };
};

struct BusRoutingChange {
    // "AUX1" or "AUX2", compared without case; any other name changes nothing.
    char* m_sourceBus = nullptr;
    // Not used.
    char* m_targetBus = nullptr;
    int m_routingType = ZunDSPGeneralParameter::BUS_ROUTING_DRY;
    float m_dryVolume = 1.0f;
    float m_wetVolume = 0.0f;
    float m_fadeSeconds = 0.0f;
};

struct ZunDSPGeneralParameters {
    CustomDSP* m_aux1DSP = nullptr;
    CustomDSP* m_aux2DSP = nullptr;
    float m_aux1DryVolume = 1.0f;
    float m_aux1WetVolume = 0.0f;
    float m_aux2DryVolume = 1.0f;
    float m_aux2WetVolume = 0.0f;
};

}  // namespace zun

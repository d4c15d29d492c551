/*
 * Accepts a connection to an auxiliary bus without flags, storing the sample rate even when
 * refusing.
 */
#include "zun/src/CustomDSP.h"

namespace zun {

CustomDSP::~CustomDSP() = default;

bool CustomDSP::ConnectToBus(float sampleRate, int busType, int flags) {
    m_sampleRate = sampleRate;
    return busType == kAuxiliaryBusType && flags == 0;
}

}  // namespace zun

#pragma once
// Anything a bus pulls samples from: adds frames of 32-bit stereo into the bus's buffer.
// Each generator gets a process-wide id when it is made; buses find it by that id.

namespace zun {

class MinibusDataGeneratorInterface {
public:
    MinibusDataGeneratorInterface();
    virtual ~MinibusDataGeneratorInterface() = default;
    MinibusDataGeneratorInterface(const MinibusDataGeneratorInterface&) = delete;
    MinibusDataGeneratorInterface& operator=(const MinibusDataGeneratorInterface&) = delete;

    // Adds frames stereo frames into buffer (the rate is the driver's, for generators
    // that care).
    virtual void GetData(int* buffer, int frames, int sampleRate) = 0;
    virtual int GetGeneratorId() { return m_generatorId; }

private:
    int m_generatorId;
};

}  // namespace zun

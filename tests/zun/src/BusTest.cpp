// The bus graph as the driver mixes it: the master's plain sum, voices moved to the
// auxiliary buses by name, dry volumes with linear fades, and a DSP insert's removal.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "tests/support/zun/MixerTestDriver.h"
#include "zun/src/BusRoutingChange.h"
#include "zun/src/CustomDSP.h"
#include "zun/src/MiniBusManager.h"

namespace {

using zun::BusRoutingChange;
using zun::DriverCallbackSourceInterface;
using zun::MiniBusManager;
using zun::ZunDSPGeneralParameter;
using zuntest::MixerTestDriver;

constexpr int kRate = 44100;

// A voice playing a constant stereo value for a second.
class ConstantVoice {
public:
    ConstantVoice(MixerTestDriver& driver, int16_t value)
        : m_driver(driver), m_pcm(static_cast<size_t>(kRate) * 2, value), m_voice(driver.CreateVoice(2, kRate)) {
        m_voice->UploadData(m_pcm.data(), static_cast<int>(m_pcm.size() * 2));
        m_voice->Play();
    }
    ~ConstantVoice() { m_driver.DestroyVoice(m_voice); }
    DriverCallbackSourceInterface* operator->() { return m_voice; }
    DriverCallbackSourceInterface* get() { return m_voice; }

private:
    MixerTestDriver& m_driver;
    std::vector<int16_t> m_pcm;
    DriverCallbackSourceInterface* m_voice;
};

// The left value of a short block, all of whose frames must agree.
int Level(MixerTestDriver& driver) {
    std::vector<int16_t> out = driver.Mix(64);
    for (int16_t value : out) {
        if (value != out[0]) return -99999;
    }
    return out[0];
}

void ChangeVolume(const char* bus, int type, float dry, float wet, float fade) {
    BusRoutingChange change;
    change.m_sourceBus = const_cast<char*>(bus);
    change.m_routingType = type;
    change.m_dryVolume = dry;
    change.m_wetVolume = wet;
    change.m_fadeSeconds = fade;
    MiniBusManager::GetInstance()->SetBusRoutingVolumeChange(&change);
}

float DryVolume(const char* bus) {
    float volume = -1.0f;
    MiniBusManager::GetInstance()->GetDSPGeneralParameterf(bus, 0, volume);
    return volume;
}

TEST(Buses, WithoutRoutingTheOutputIsThePlainSumOfTheVoices) {
    MixerTestDriver driver;
    ConstantVoice a(driver, 1000);
    ConstantVoice b(driver, 2000);
    ConstantVoice c(driver, -500);
    EXPECT_EQ(Level(driver), 2500);
    EXPECT_FLOAT_EQ(DryVolume("AUX1"), 1.0f);
    EXPECT_FLOAT_EQ(DryVolume("AUX2"), 1.0f);
}

TEST(Buses, VoicesMoveToAuxiliaryBusesByNameWithoutRegardToCase) {
    struct Case {
        const char* name;
        int level;
    };
    // AUX1 runs at half, AUX2 at a quarter; other names stay on the master at full.
    const Case cases[] = {{"aux1", 500}, {"AUX1", 500}, {"Aux2", 250}, {"FX", 1000}, {nullptr, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        MixerTestDriver driver;
        ConstantVoice voice(driver, 1000);
        voice->SetDSPParameter(0, const_cast<char*>(c.name));
        // Default volumes: dry 1.0 on every bus; a wet volume without an insert adds nothing.
        ChangeVolume("AUX1", ZunDSPGeneralParameter::BUS_ROUTING_WET, 0.0f, 1.0f, 0.0f);
        driver.Update(0.0f);
        EXPECT_EQ(Level(driver), 1000);

        ChangeVolume("aux1", ZunDSPGeneralParameter::BUS_ROUTING_DRY, 0.5f, 0.0f, 0.0f);
        ChangeVolume("AUX2", ZunDSPGeneralParameter::BUS_ROUTING_DRY, 0.25f, 0.0f, 0.0f);
        ChangeVolume("FX", ZunDSPGeneralParameter::BUS_ROUTING_DRY, 0.0f, 0.0f, 0.0f);  // no such bus
        driver.Update(0.0f);
        EXPECT_EQ(Level(driver), c.level);
    }
}

TEST(Buses, AttachingTwiceLeavesTheVoiceOnOneBus) {
    MixerTestDriver driver;
    ConstantVoice voice(driver, 1000);
    voice->SetDSPParameter(0, const_cast<char*>("AUX1"));
    voice->SetDSPParameter(0, const_cast<char*>("AUX1"));
    MiniBusManager::GetInstance()->AttachDataGeneratorToBus(1, voice.get());
    EXPECT_EQ(Level(driver), 1000);
    voice->SetDSPParameter(0, const_cast<char*>("master"));
    EXPECT_EQ(Level(driver), 1000);
}

TEST(Buses, DryVolumeFadesInAStraightLineAndAChangeMidFadeStartsFromTheValueReached) {
    MixerTestDriver driver;
    ConstantVoice voice(driver, 16384);
    voice->SetDSPParameter(0, const_cast<char*>("AUX1"));

    // 1.0 to 0.5 over one second, in engine updates of 1/8 s.
    ChangeVolume("AUX1", ZunDSPGeneralParameter::BUS_ROUTING_DRY, 0.5f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(DryVolume("AUX1"), 1.0f) << "the volume in use changes at the next update";
    for (int k = 1; k <= 4; ++k) {
        driver.Update(0.125f);
        EXPECT_FLOAT_EQ(DryVolume("AUX1"), 1.0f - 0.0625f * k);
        EXPECT_EQ(Level(driver), 16384 - 1024 * k);
    }
    // From 0.75 back up to 1.0 over half a second.
    ChangeVolume("AUX1", ZunDSPGeneralParameter::BUS_ROUTING_DRY, 1.0f, 0.0f, 0.5f);
    driver.Update(0.125f);
    EXPECT_FLOAT_EQ(DryVolume("AUX1"), 0.8125f);
    for (int k = 0; k < 6; ++k) driver.Update(0.125f);
    EXPECT_FLOAT_EQ(DryVolume("AUX1"), 1.0f);
    EXPECT_EQ(Level(driver), 16384);

    // The first fade of the wet volume starts from the 0 in use.
    ChangeVolume("AUX1", ZunDSPGeneralParameter::BUS_ROUTING_WET, 0.0f, 1.0f, 1.0f);
    driver.Update(0.125f);
    float wet = -1.0f;
    MiniBusManager::GetInstance()->GetDSPGeneralParameterf("AUX1", 1, wet);
    EXPECT_FLOAT_EQ(wet, 0.125f);
}

// Doubles its input and counts its calls.
class DoublingDSP : public zun::CustomDSP {
public:
    ~DoublingDSP() override = default;
    void Process(int* input, int* output, int frames) override {
        ++processed;
        for (int i = 0; i < frames * 2; ++i) output[i] = input[i] * 2;
    }
    void DisconnectFromBus() override { ++disconnected; }
    int processed = 0;
    int disconnected = 0;
};

// Installs an insert on one auxiliary bus with its volumes, in use from the next mix.
void Install(MixerTestDriver& driver, int bus, zun::CustomDSP* dsp, float dry, float wet) {
    zun::ZunDSPGeneralParameters parameters;
    (bus == 1 ? parameters.m_aux1DSP : parameters.m_aux2DSP) = dsp;
    (bus == 1 ? parameters.m_aux1DryVolume : parameters.m_aux2DryVolume) = dry;
    (bus == 1 ? parameters.m_aux1WetVolume : parameters.m_aux2WetVolume) = wet;
    MiniBusManager::GetInstance()->SetDSPGeneralParameter(parameters);
    driver.Update(0.0f);
}

TEST(Buses, DSPInsertProcessesTheBlockAfterItsRemovalWasAskedThenGoes) {
    MixerTestDriver driver;
    ConstantVoice voice(driver, 1000);
    voice->SetDSPParameter(0, const_cast<char*>("AUX1"));
    DoublingDSP dsp;
    Install(driver, 1, &dsp, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(dsp.GetSampleRate(), 44100.0f);

    int present = -1;
    MiniBusManager::GetInstance()->GetDSPGeneralParameteri("AUX1", 0, present);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(Level(driver), 2000);

    MiniBusManager::GetInstance()->SetDSPGeneralParameteri("AUX1", 0, 0);
    EXPECT_EQ(dsp.disconnected, 0) << "removal waits for the next mix";
    EXPECT_EQ(Level(driver), 2000) << "the insert still processes the current block";
    EXPECT_EQ(dsp.processed, 2);
    EXPECT_EQ(dsp.disconnected, 1);
    MiniBusManager::GetInstance()->GetDSPGeneralParameteri("AUX1", 0, present);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(Level(driver), 0) << "dry 0 and no insert";
    EXPECT_EQ(dsp.processed, 2);

    zun::ZunDSPGeneralParameters now;
    MiniBusManager::GetInstance()->GetDSPGeneralParameter(now);
    EXPECT_EQ(now.m_aux1DSP, nullptr);
    EXPECT_FLOAT_EQ(now.m_aux1WetVolume, 1.0f);
}

TEST(Buses, RepeatedRemovalRequestsDisconnectTheInsertOnce) {
    MixerTestDriver driver;
    ConstantVoice voice(driver, 1000);
    voice->SetDSPParameter(0, const_cast<char*>("AUX2"));
    DoublingDSP dsp;
    Install(driver, 2, &dsp, 1.0f, 0.5f);
    EXPECT_EQ(Level(driver), 2000);  // dry 1000 + half of 2000
    MiniBusManager::GetInstance()->GetAuxBus(2)->RemoveDSP();
    MiniBusManager::GetInstance()->GetAuxBus(2)->RemoveDSP();
    EXPECT_EQ(Level(driver), 2000);
    EXPECT_EQ(Level(driver), 1000);
    EXPECT_EQ(dsp.disconnected, 1);
}

}  // namespace

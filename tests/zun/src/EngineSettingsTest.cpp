// Settings on their way to the driver: 3D values sent once each when set (an emitter's
// only to mono voices), bus routing changes in the order they were made (the newest
// holds), and outside sample producers attached to the bus their name selects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/zun/src/EngineFixture.h"
#include "zun/src/MiniBusManager.h"
#include "zun/src/MinibusDataGeneratorInterface.h"

namespace {

using zuntest::EngineFixture;

class EngineSettingsTest : public EngineFixture {};

TEST_F(EngineSettingsTest, ThreeDValuesAreSentOnceAtTheNextPass) {
    Pass();
    EXPECT_TRUE(driver->Set3DIds().empty()) << "the defaults are not sent";

    engine->Set3DGeneralParameterf(1, 340.0f);
    engine->Set3DGeneralParameterf(4, 9.0f);  // not a float value: ignored
    engine->Set3DListenerOrientation(0, 0, -1, 0, 1, 0);
    EXPECT_TRUE(driver->Set3DIds().empty()) << "nothing before the pass";
    Pass();
    // The list grows over the whole test. Id 1 is the speed and 6 stands for the orientation,
    // whose six numbers travel as one value; id 4 left no trace.
    EXPECT_EQ(driver->Set3DIds(), (std::vector<int>{1, 6}));
    Pass();
    EXPECT_EQ(driver->Set3DIds(), (std::vector<int>{1, 6})) << "and nothing after it";

    // A whole record marks every general value, the listener's three stay.
    zun::Zun3DGeneralParameters general;
    general.m_speedOfSound = 300.0f;
    engine->Set3DGeneralParameter(general);
    Pass();
    std::vector<int> sent = driver->Set3DIds();
    // The first two entries are the earlier ones. The new ones are 0 to 3 and 7 to 24, so 4, 5 and
    // 6 are the listener's.
    std::vector<int> expected = {1, 6, 0, 1, 2, 3};
    for (int id = 7; id <= 24; ++id) expected.push_back(id);
    EXPECT_EQ(sent, expected);

    float speed = 0.0f;
    engine->Get3DGeneralParameterf(1, speed);
    EXPECT_FLOAT_EQ(speed, 300.0f);
    // 77 is a marker: a getter that refuses an id must leave the caller's variable as it was.
    int value = 77;
    engine->Get3DGeneralParameteri(3, value);
    EXPECT_EQ(value, 77) << "id 3 cannot be read";
    engine->Get3DGeneralParameteri(2, value);
    EXPECT_EQ(value, 2);
    float at[6] = {};
    engine->Get3DListenerOrientation(at[0], at[1], at[2], at[3], at[4], at[5]);
    // The orientation set at the start has survived the whole record written since.
    EXPECT_FLOAT_EQ(at[2], -1.0f);
    EXPECT_FLOAT_EQ(at[4], 1.0f);
}

TEST_F(EngineSettingsTest, RoutingChangesArriveInOrderAndTheNewestHolds) {
    engine->SetRoutingVolume("AUX1", "MASTER", zun::ZunDSPGeneralParameter::BUS_ROUTING_DRY, 0.2f, 0.0f, 0.0f);
    engine->SetRoutingVolume("AUX1", "MASTER", zun::ZunDSPGeneralParameter::BUS_ROUTING_DRY, 0.7f, 0.0f, 0.0f);
    engine->SetRoutingVolume("AUX2", nullptr, zun::ZunDSPGeneralParameter::BUS_ROUTING_DRY, 0.1f, 0.0f, 0.0f);
    Pass();
    // Two changes to the same route are not merged: both arrive, oldest first, so the later one is
    // what remains.
    EXPECT_EQ(driver->RoutingChanges(), (std::vector<std::string>{"AUX1 0.20", "AUX1 0.70"}))
        << "without a target name nothing is queued";
    Pass();
    float dry = 0.0f;
    zun::MiniBusManager::GetInstance()->GetDSPGeneralParameterf("AUX1", 0, dry);
    // The tolerance allows for a gain kept in steps of 1/16384, where 0.7 would be 11468.8 steps.
    EXPECT_NEAR(dry, 0.7f, 1.0f / 16384);
    engine->GetDSPGeneralParameterf("aux2", 0, dry);
    // Still the default, since the change without a target was dropped. The lower-case name finds
    // the bus too.
    EXPECT_FLOAT_EQ(dry, 1.0f);
}

TEST_F(EngineSettingsTest, AnEmittersThreeDValuesReachMonoVoicesOnly) {
    zun::DataHandle mono = Load(Signal("mono.wav", 1, 22050, 0.5), 1);
    zun::DataHandle stereo = Load(Signal("stereo.wav", 2, 22050, 0.5), 1);
    zun::EmitterHandle placed = engine->CreateEmitter(mono, 0, nullptr);
    zun::EmitterHandle flat = engine->CreateEmitter(stereo, 0, nullptr);
    // Both emitters get identical calls, so a difference at their voices can only come from the
    // channel count.
    for (zun::EmitterHandle* emitter : {&placed, &flat}) {
        engine->Set3DEmitterParameteri(*emitter, 0, 1);
        engine->Set3DEmitterPosition(*emitter, 1.0f, 0.0f, 0.0f);
        engine->Set3DEmitterParameterf(*emitter, 7, 5.0f);  // stored, never handed on
        engine->Set3DEmitterParameterf(*emitter, 11, 5.0f);  // no such value
    }
    Pass();
    // The second pass would show a value being sent again.
    Pass();
    EXPECT_EQ(Voice(placed)->Set3DIds(), (std::vector<int>{0, 8})) << "once each, at the next pass";
    EXPECT_TRUE(Voice(flat)->Set3DIds().empty());
    float x = 0, y = 0, z = 0;
    // The stereo emitter's values are stored and can be read back, even though its voice never
    // gets them.
    engine->Get3DEmitterPosition(flat, x, y, z);
    EXPECT_FLOAT_EQ(x, 1.0f);
    float spare = 0;
    engine->Get3DEmitterParameterf(flat, 7, spare);
    EXPECT_FLOAT_EQ(spare, 5.0f);
}

class Silence : public zun::MinibusDataGeneratorInterface {
public:
    // Leaves the buffer alone; only the object's address matters to this test.
    void GetData(int*, int, int) override {}
};

TEST_F(EngineSettingsTest, OutsideProducersGoToTheBusTheirNameSelects) {
    zun::MiniBusManager* buses = zun::MiniBusManager::GetInstance();
    // The buses are given a pointer to this local, so each registration below has to be undone
    // before the test returns.
    Silence producer;
    EXPECT_FALSE(engine->RegisterExternalDataGenerator(nullptr, "AUX1"));
    ASSERT_TRUE(engine->RegisterExternalDataGenerator(&producer, "aux2"));
    // Unregistering answers whether the producer was on that bus, so it serves as the probe. False
    // here changes nothing; true on the next line also takes it off.
    EXPECT_FALSE(buses->GetAuxBus(1)->UnregisterDataGenerator(&producer));
    EXPECT_TRUE(buses->GetAuxBus(2)->UnregisterDataGenerator(&producer));
    ASSERT_TRUE(engine->RegisterExternalDataGenerator(&producer, "FX"));
    // A name that selects no aux bus leads to the master bus.
    EXPECT_TRUE(buses->GetMasterBus()->UnregisterDataGenerator(&producer));
    engine->RegisterExternalDataGenerator(&producer, "AUX1");
    engine->UnregisterExternalDataGenerator(&producer);
    EXPECT_FALSE(buses->GetAuxBus(1)->UnregisterDataGenerator(&producer));
}

}  // namespace

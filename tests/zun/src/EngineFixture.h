#pragma once
// The internal audio engine over the real mixer and the Android driver writing to a
// recording track, with the passes of the engine thread run by the test: Pass() is one
// source pass and one emitter pass, Mix(n) lets the driver's writer mix n periods of 20 ms
// (882 frames at 44100 Hz). The factories are those the façade registers. What the engine
// hands the driver is noted by a tapped driver in front of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/zun/src/GatedClock.h"
#include "tests/zun/src/RecordingSink.h"
#include "tests/zun/src/TappedDriver.h"
#include "zun/src/EmitterObj.h"
#include "zun/src/Handle.h"
#include "zun/src/ZunEngineInternal.h"

namespace zuntest {

class EngineFixture : public ::testing::Test {
protected:
    static constexpr int kPeriodFrames = 882;

    void SetUp() override;
    void TearDown() override;

    // One pass of each kind, as the engine thread makes them.
    void Pass(float dt = 0.033f);
    void Passes(int count, float dt = 0.033f);
    // The writer mixes periods more periods.
    void Mix(int periods);

    // A file source of the given decoder type (stream type 1).
    zun::DataHandle Load(const std::string& path, int decoderType, int group = 0);
    // A sox signal as a 16-bit WAV in the test's folder, and what it holds.
    std::string Signal(const std::string& name, int channels, int rate, double seconds);

    // The objects behind handles (null when gone).
    zun::EmitterObj* Emitter(zun::EmitterHandle& handle);
    TappedVoice* Voice(zun::EmitterHandle& handle);
    // Live emitters, active and pending.
    int EmitterCount();

    // Everything the track has been given.
    std::vector<int16_t> Heard() { return sink.Samples(); }

    testsupport::TempDir dir;
    RecordingSink sink;
    GatedClock clock;
    TappedDriver* driver = nullptr;
    zun::ZunEngineInternal* engine = nullptr;
};

}  // namespace zuntest

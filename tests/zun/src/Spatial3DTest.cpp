// 3D placement of mono voices: the distance models, the cone, the equal-power pan and
// the Doppler factor, with the bounds where a formula has none; then one voice heard
// through the mixer; and the biquad coefficients of ZunFilter by their responses.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <vector>

#include "tests/support/zun/MixerTestDriver.h"
#include "zun/src/DriverAndroidSource.h"
#include "zun/src/Q14.h"
#include "zun/src/ZunFilter.h"

namespace {

using zun::DriverAndroidSource;
using zun::Zun3DGeneralParameters;

// The Doppler cases give speeds as multiples of this, so their expected pitches hold only while it
// matches the engine's default speed of sound.
constexpr float kSpeedOfSound = 343.3f;

// Faces -z with +y up, which puts +x on the right. The placement cases below take their directions
// from this.
zun::ListenerParameters DefaultListener() {
    zun::ListenerParameters listener;
    listener.m_front[2] = -1.0f;
    listener.m_up[1] = 1.0f;
    return listener;
}

// A mono voice (source id 1) and the shared listener values it is placed against.
class Placed {
public:
    // The listener and general values are set by a static call and shared by the voices, so a
    // second Placed would overwrite those of the first; keep one alive at a time.
    explicit Placed(int distanceModel = 2, float dopplerFactor = 1.0f) : m_voice(Track(), nullptr, 1) {
        Zun3DGeneralParameters general;
        general.m_distanceModel = distanceModel;
        general.m_dopplerFactor = dopplerFactor;
        zun::DriverCallbackSourceInterface::Set3DParameters(m_listener, general);
    }
    // Puts the shared values back, so that a later test does not inherit this one's listener,
    // distance model or Doppler factor.
    ~Placed() { zun::DriverCallbackSourceInterface::Set3DParameters(DefaultListener(), Zun3DGeneralParameters()); }

    Placed& Set(int type, float value) {
        // Set3DParameter takes an untyped pointer, and the type decides what is read from it: one
        // float here, three floats in the overload below, an int32_t for the relative flag. The
        // overload used must fit the type.
        m_voice.Set3DParameter(type, &value);
        return *this;
    }
    Placed& Set(int type, float x, float y, float z) {
        float v[3] = {x, y, z};
        m_voice.Set3DParameter(type, v);
        return *this;
    }
    Placed& Relative() {
        int32_t on = 1;
        m_voice.Set3DParameter(zun::ZUN_3D_RELATIVE, &on);
        return *this;
    }
    Placed& Listener(const zun::ListenerParameters& listener, const Zun3DGeneralParameters& general) {
        // Replaces the general values as well, so the distance model and Doppler factor given to
        // the constructor are lost unless general repeats them.
        zun::DriverCallbackSourceInterface::Set3DParameters(listener, general);
        return *this;
    }
    DriverAndroidSource& voice() { return m_voice; }

private:
    static zun::TrackParams Track() {
        zun::TrackParams track;
        track.m_channels = 1;
        track.m_sampleRate = 44100;
        track.m_bitsPerSample = 16;
        return track;
    }
    zun::ListenerParameters m_listener = DefaultListener();
    DriverAndroidSource m_voice;
};

TEST(Spatial3D, DistanceModels) {
    // Gains are Q14, where 16384 is 1.0; 8192 is therefore a half and 1024 a sixteenth.
    struct Case {
        int model;
        float reference, maximum, rolloff, distance;
        int gain;
    };
    // With reference 1 and rolloff 1, models 1 and 2 give 1 / (1 + (2 - 1)) = 0.5 at distance 2.
    // Model 2 clamps the distance first, so 10 counts as 4 and gives 0.25, while model 1 gives 1 /
    // (1 - 0.5) = 2 at 0.5. Model 3 falls linearly: 1 - (6 - 1) / (11 - 1) = 0.5. Model 5 is a
    // power, 4 to the -2 = 1/16, and model 6 the same with 8 clamped to 4. Where the formula has
    // no value, as with a zero range or denominator, or the model is unknown, the gain is 1.0.
    const Case cases[] = {
        {2, 1, FLT_MAX, 1, 0.5f, 16384},   // inside the reference distance
        {2, 1, FLT_MAX, 1, 2, 8192},
        {2, 1, 4, 1, 10, 4096},            // held at the maximum distance
        {1, 1, FLT_MAX, 1, 2, 8192},
        {1, 1, FLT_MAX, 1, 0.5f, 32768},   // nearer than the reference: louder
        {1, 1, FLT_MAX, 2, 0.5f, 16384},   // denominator 0
        {3, 1, 11, 1, 6, 8192},
        {3, 1, 11, 1, 20, 0},
        {3, 1, 1, 1, 5, 16384},            // no range
        {4, 1, 11, 1, 20, 0},
        {4, 1, 11, 1, 0, 16384},
        {5, 1, FLT_MAX, 1, 2, 8192},
        {5, 1, FLT_MAX, 2, 4, 1024},
        {5, 1, FLT_MAX, 1, 0, zun::kQ14MaxGain},  // at the listener: held at the largest gain
        {5, 0, FLT_MAX, 1, 3, 16384},
        {6, 1, 4, 2, 8, 1024},
        {6, 1, FLT_MAX, 1, 0, 16384},
        {9, 1, FLT_MAX, 1, 50, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " at " << c.distance);
        Placed placed(c.model);
        // The listener is at the origin facing -z, so this puts the voice c.distance straight
        // ahead.
        placed.Set(zun::ZUN_3D_REFERENCE_DISTANCE, c.reference)
            .Set(zun::ZUN_3D_MAX_DISTANCE, c.maximum)
            .Set(zun::ZUN_3D_ROLLOFF, c.rolloff)
            .Set(zun::ZUN_3D_POSITION, 0, 0, -c.distance);
        EXPECT_EQ(placed.voice().GetDistanceGain(), c.gain);
    }
}

TEST(Spatial3D, ConeGainFallsInAStraightLineFromInnerToOuter) {
    struct Case {
        double degreesOff;
        int gain;
    };
    // Inner cone 90, outer 180, outer gain 0.2, pointing along +z from the origin.
    const Case cases[] = {{0, 16384}, {30, 16384}, {67.5, 9830}, {90, 3276}, {135, 3276}, {180, 3276}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degreesOff);
        double radians = c.degreesOff * M_PI / 180.0;
        zun::ListenerParameters listener = DefaultListener();
        // The emitter stays at the origin and the listener moves on a circle of radius 10 around
        // it, so degreesOff is the angle between the cone's axis and the listener.
        listener.m_position[0] = static_cast<float>(10 * std::sin(radians));
        listener.m_position[2] = static_cast<float>(10 * std::cos(radians));
        Placed placed;
        placed.Listener(listener, Zun3DGeneralParameters())
            .Set(zun::ZUN_3D_INNER_CONE, 90)
            .Set(zun::ZUN_3D_OUTER_CONE, 180)
            .Set(zun::ZUN_3D_OUTER_CONE_GAIN, 0.2f)
            .Set(zun::ZUN_3D_DIRECTION, 0, 0, 1);
        EXPECT_NEAR(placed.voice().GetDirectionalGain(), c.gain, 1);
    }
    // No direction, a full inner cone, or the listener at the emitter: no cone.
    Placed none;
    // An outer gain of 0 makes a cone applied by mistake show up as a lower gain. Each step below
    // then removes a different condition: first the direction is missing, then the distance is 0,
    // then the inner cone is the full circle.
    none.Set(zun::ZUN_3D_INNER_CONE, 90).Set(zun::ZUN_3D_OUTER_CONE_GAIN, 0.0f).Set(zun::ZUN_3D_POSITION, 0, 0, 5);
    EXPECT_EQ(none.voice().GetDirectionalGain(), 16384);
    none.Set(zun::ZUN_3D_DIRECTION, 1, 0, 0).Set(zun::ZUN_3D_POSITION, 0, 0, 0);
    EXPECT_EQ(none.voice().GetDirectionalGain(), 16384);
    none.Set(zun::ZUN_3D_INNER_CONE, 360).Set(zun::ZUN_3D_POSITION, 0, 0, 5);
    EXPECT_EQ(none.voice().GetDirectionalGain(), 16384);
}

TEST(Spatial3D, PanIsEqualPowerAlongTheListenersRightAxis) {
    struct Case {
        float x, y, z;
        bool relative;
        int left, right;
    };
    // Equal power keeps left² + right² constant, so the centre is 16384 * cos 45° = 11585 on each
    // side and not 8192. A voice at the listener has no direction and falls back to the centre.
    const Case cases[] = {
        {10, 0, 0, false, 0, 16384},       // hard right
        {-10, 0, 0, false, 16384, 0},      // hard left
        {0, 0, -5, false, 11585, 11585},   // straight ahead
        {0, 0, 0, false, 11585, 11585},    // at the listener
        {3, 0, 0, true, 0, 16384},         // relative: +x is right
        {0, 0, 0, true, 11585, 11585},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z << (c.relative ? " relative" : ""));
        Placed placed;
        placed.Set(zun::ZUN_3D_POSITION, c.x, c.y, c.z);
        if (c.relative) placed.Relative();
        // Starting from -1, a value no case expects, shows whether both outputs are written.
        int left = -1, right = -1;
        placed.voice().GetStereoPanning(left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
    // A listener turned to face +x hears an emitter on +x straight ahead.
    zun::ListenerParameters turned = DefaultListener();
    turned.m_front[0] = 1.0f;
    // The default -1 has to be cleared, or the listener would face diagonally. With front +x and
    // up +y the right axis is +z, on which the emitter has no component.
    turned.m_front[2] = 0.0f;
    Placed placed;
    placed.Listener(turned, Zun3DGeneralParameters()).Set(zun::ZUN_3D_POSITION, 10, 0, 0);
    int left = -1, right = -1;
    placed.voice().GetStereoPanning(left, right);
    EXPECT_EQ(left, 11585);
    EXPECT_EQ(right, 11585);
}

TEST(Spatial3D, DopplerFactorAndItsBounds) {
    struct Case {
        float emitterSpeed;   // towards the listener, in speeds of sound
        float listenerSpeed;  // away from the emitter, in speeds of sound
        float dopplerFactor;
        float pitch;
    };
    // The pitch is (c - listener) / (c - emitter), speeds in units of c: 1 / (1 - 1/3) = 1.5. At
    // 0.999 it would be 1000 and at -2000 about 0.0005, so the bounds apply. A listener at 2 gives
    // -1, which is held at the lower bound. A factor of 2 makes c a half: 0.5 / (0.5 - 1/6) = 1.5.
    const Case cases[] = {
        {1.0f / 3, 0, 1, 1.5f},
        {0, 0, 1, 1.0f},
        {0.999f, 0, 1, 2.9f},     // held at 2.9
        {-2000, 0, 1, 0.001f},    // receding: held at 0.001
        {0, 2, 1, 0.001f},        // the listener outruns the sound
        {1.0f / 3, 0, 0, 1.0f},   // Doppler off
        {1.0f / 6, 0, 2, 1.5f},   // a factor of 2 halves the propagation speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.emitterSpeed << " " << c.listenerSpeed << " " << c.dopplerFactor);
        zun::ListenerParameters listener = DefaultListener();
        listener.m_velocity[2] = c.listenerSpeed * kSpeedOfSound;
        Zun3DGeneralParameters general;
        general.m_dopplerFactor = c.dopplerFactor;
        Placed placed;
        placed.Listener(listener, general)
            .Set(zun::ZUN_3D_POSITION, 0, 0, -10)
            .Set(zun::ZUN_3D_VELOCITY, 0, 0, c.emitterSpeed * kSpeedOfSound);
        EXPECT_NEAR(placed.voice().GetDopplerPitch(), c.pitch, 1e-4);
    }
    // With both at the origin there is no line to project the velocity on, so 100 along z changes
    // nothing.
    Placed still;
    still.Set(zun::ZUN_3D_VELOCITY, 0, 0, 100);
    EXPECT_FLOAT_EQ(still.voice().GetDopplerPitch(), 1.0f) << "at the listener";
}

TEST(Spatial3D, NormalizedPositionUsesTheListenersAxes) {
    Placed placed;
    // World -z is the listener's front, so the result is +1: z counts forwards in the listener's
    // axes.
    placed.Set(zun::ZUN_3D_POSITION, 0, 0, -4);
    float x = -1, y = -1, z = -1;
    placed.voice().GetNormalizedPosition(x, y, z);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(z, 1.0f);
    // A relative position is already in the listener's axes, so it is only divided by its length:
    // (0, 3, 4) / 5 gives 0.6 and 0.8, and z keeps its sign.
    placed.Relative().Set(zun::ZUN_3D_POSITION, 0, 3, 4);
    placed.voice().GetNormalizedPosition(x, y, z);
    EXPECT_FLOAT_EQ(y, 0.6f);
    EXPECT_FLOAT_EQ(z, 0.8f);
}

TEST(Spatial3D, MonoVoiceIsPlacedInTheMixAndStereoIsNot) {
    zuntest::MixerTestDriver driver;
    // 4000 samples are 4000 mono frames or 2000 stereo ones, either way more than the 100 frames
    // mixed. No listener is set here, so the test depends on the shared default one.
    std::vector<int16_t> pcm(4000, 10000);
    auto* mono = driver.CreateVoice(1, 44100);
    float right[3] = {10, 0, 0};
    mono->Set3DParameter(zun::ZUN_3D_POSITION, right);
    mono->UploadData(pcm.data(), 4000 * 2);
    mono->Play();
    std::vector<int16_t> out = driver.Mix(100);
    // Distance 10 with reference 1 and rolloff 1: 1 / 10 of the gain, all on the right.
    int gain = zun::GainToQ14(1.0 / 10.0);
    EXPECT_EQ(out[0], 0);
    // Computed with the same Q14 multiply and truncating shift as the expected mix: a gain of
    // about 1638 turns 10000 into 999.
    EXPECT_EQ(out[1], (gain * 10000) >> 14);
    // Destroyed before the stereo voice is made, so that it adds nothing to the second mix.
    driver.DestroyVoice(mono);

    auto* stereo = driver.CreateVoice(2, 44100);
    // The same position as the mono voice, yet both channels must come out at full level, with
    // neither distance gain nor pan.
    stereo->Set3DParameter(zun::ZUN_3D_POSITION, right);
    stereo->UploadData(pcm.data(), 4000 * 2);
    stereo->Play();
    out = driver.Mix(100);
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[1], 10000);
    driver.DestroyVoice(stereo);
}

// |H| of the filter at frequency.
double Response(const zun::ZunFilter& filter, double frequency, double rate) {
    // Evaluates the transfer function on the unit circle, with z1 as a delay of one sample and z2
    // of two.
    std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * frequency / rate);
    std::complex<double> z2 = z1 * z1;
    std::complex<double> numerator = double(filter.m_b0) + double(filter.m_b1) * z1 + double(filter.m_b2) * z2;
    // The feedback terms are subtracted because m_a1 and m_a2 are stored with the sign that adds
    // past outputs to the new one. A change of that convention in ZunFilter has to be made here
    // too.
    std::complex<double> denominator = 1.0 - double(filter.m_a1) * z1 - double(filter.m_a2) * z2;
    return std::abs(numerator / denominator);
}

// Compares exactly, since the fallback should be these very constants and not a computed response
// close to 1.
bool IsPassThrough(const zun::ZunFilter& f) {
    return f.m_b0 == 1.0f && f.m_b1 == 0.0f && f.m_b2 == 0.0f && f.m_a1 == 0.0f && f.m_a2 == 0.0f;
}

TEST(ZunFilter, SettersShapeTheResponseOrFallBackToPassThrough) {
    const double rate = 44100;
    zun::ZunFilter filter;
    EXPECT_TRUE(IsPassThrough(filter));

    filter.setDistanceShelf(0.3f, rate);
    // 1 Hz stands for the bottom of the band and half the rate for its top, where -16 dB is a
    // factor of about 0.158.
    EXPECT_NEAR(Response(filter, 1, rate), 1.0, 1e-3);
    EXPECT_NEAR(Response(filter, rate / 2, rate), std::pow(10.0, -16.0 / 20.0), 1e-3);  // -16 dB above the shelf
    // The filter still holds the previous shelf, so a rejected setting has to overwrite the
    // coefficients, not just return. The later fallbacks check the same after a band-pass and a
    // notch.
    filter.setDistanceShelf(1.0f, rate);  // the cutoff of 25000 Hz is beyond 0.49 x 44100
    EXPECT_TRUE(IsPassThrough(filter));

    filter.setDistanceBandpass(1.0f, 1000.0f, rate);
    EXPECT_NEAR(Response(filter, 1000, rate), 1.0, 1e-3);
    EXPECT_LT(Response(filter, 1, rate), 1e-3);
    // Below half the rate, 22050, but above the limit of 0.49 * 44100 = 21609 Hz, so this is
    // refused as well.
    filter.setDistanceBandpass(1.0f, 22000.0f, rate);
    EXPECT_TRUE(IsPassThrough(filter));

    filter.setNotch(2000.0f, -12.0f, 1.0f, rate);
    // At its centre the notch lets through 10 to the -0.6, about 0.25, while 1 Hz, far from it,
    // stays at 1.
    EXPECT_NEAR(Response(filter, 2000, rate), std::pow(10.0, -12.0 / 20.0), 1e-3);
    EXPECT_NEAR(Response(filter, 1, rate), 1.0, 1e-3);
    filter.setNotch(2000.0f, 3.0f, 1.0f, rate);  // boosts are not notches
    EXPECT_TRUE(IsPassThrough(filter));
}

}  // namespace

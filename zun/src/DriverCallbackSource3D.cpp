// 3D placement of a mono voice: distance gain, cone gain, equal-power pan and Doppler
// pitch, from the voice's emitter values and the listener values the driver hands to all
// voices at each mix.

#include <cmath>
#include <cstring>

#include "zun/src/DriverCallbackSourceInterface.h"
#include "zun/src/Q14.h"

namespace zun {

// Turns an emitter's position, velocity and cone into the gains, pan and pitch factor of a mono
// fill, and defines the static listener state that voices share. Set3DParameters replaces that
// state as a whole; the placement methods then combine it with the voice's own m_3d, so it has to
// be in place before a fill and stay unchanged during one. Vectors are widened to double for the
// arithmetic, while gains leave as Q14 integers and pitch as a float factor. Zero-length vectors
// give full cone gain, centre pan and unchanged pitch instead of a division by zero.
ListenerParameters DriverCallbackSourceInterface::s_listenerParameters;
int DriverCallbackSourceInterface::s_distanceModel = 2;
float DriverCallbackSourceInterface::s_dopplerFactor = 1.0f;
int DriverCallbackSourceInterface::s_enable3dSimulation = 0;
float DriverCallbackSourceInterface::s_tweakParameters[kZun3DTweakCount] = {};
float DriverCallbackSourceInterface::s_alteredSpeedOfSound = 343.3f;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
    double x, y, z;
};

Vec3 ToVec(const float v[3]) { return {v[0], v[1], v[2]}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Rounding can push a cosine slightly past 1, where acos would return NaN.
double ClampUnit(double value) { return value > 1.0 ? 1.0 : value < -1.0 ? -1.0 : value; }

// 1 - roll * (d - ref) / (max - ref), not below 0; 1 without a range.
double LinearGain(double d, double ref, double max, double roll) {
    double range = max - ref;
    if (!(range > 0.0)) return 1.0;
    // With ref 1, max 11 and roll 1, a distance of 6 gives 1 - 5 / 10 = 0.5.
    double gain = 1.0 - roll * (d - ref) / range;
    return gain < 0.0 ? 0.0 : gain;
}

// ref / (ref + roll * (d - ref)); 1 when that denominator is not above 0.
double InverseGain(double d, double ref, double roll) {
    double denominator = ref + roll * (d - ref);
    if (!(denominator > 0.0)) return 1.0;
    // With ref 1 and roll 1, a distance of 4 gives 1 / 4 = 0.25.
    return ref / denominator;
}

// (d / ref) ^ -roll; at distance 0 the gain is unbounded and the Q14 conversion holds it
// at the largest gain.
double ExponentGain(double d, double ref, double roll) {
    if (!(roll > 0.0) || !(ref > 0.0)) return 1.0;
    return std::pow(d / ref, -roll);
}

double ClampDistance(double d, double ref, double max) {
    // The upper limit is applied first, so ref wins when max is below it.
    if (d > max) d = max;
    if (d < ref) d = ref;
    return d;
}

}  // namespace

void DriverCallbackSourceInterface::Set3DParameters(const ListenerParameters& listener,
                                                    const Zun3DGeneralParameters& general) {
    s_listenerParameters = listener;
    s_distanceModel = general.m_distanceModel;
    s_dopplerFactor = general.m_dopplerFactor;
    s_enable3dSimulation = general.m_enable3dSimulation;
    std::memcpy(s_tweakParameters, general.m_tweak, sizeof s_tweakParameters);
    // Dividing the speed by the factor scales the effect: 340 at factor 2 becomes 170, so a given
    // velocity counts double. For a factor of 0 or less the division is skipped, and
    // GetDopplerPitch returns 1.0 before it reads the speed.
    s_alteredSpeedOfSound =
        general.m_dopplerFactor > 0.0f ? general.m_speedOfSound / general.m_dopplerFactor : general.m_speedOfSound;
}

namespace {

// From the emitter to the listener.
Vec3 ToListener(const Zun3DEmitterParameters& emitter) {
    Vec3 position = ToVec(emitter.m_position);
    // A relative position is already measured from the listener, so the way back is its negation.
    if (emitter.m_relative) return {-position.x, -position.y, -position.z};
    return Sub(ToVec(DriverCallbackSourceInterface::s_listenerParameters.m_position), position);
}

}  // namespace

int DriverCallbackSourceInterface::GetDistanceGain() {
    double d = Length(ToListener(m_3d));
    double ref = m_3d.m_referenceDistance;
    double max = m_3d.m_maxDistance;
    double roll = m_3d.m_rolloff;
    double gain = 1.0;
    // The even models clamp the distance to [ref, max] first, the odd ones use it as it is. A
    // number outside 1 to 6 leaves the gain at 1.0, so distance has no effect.
    switch (s_distanceModel) {
        case 1: gain = InverseGain(d, ref, roll); break;
        case 2: gain = d < ref ? 1.0 : InverseGain(ClampDistance(d, ref, max), ref, roll); break;
        case 3: gain = LinearGain(d, ref, max, roll); break;
        case 4: gain = LinearGain(ClampDistance(d, ref, max), ref, max, roll); break;
        case 5: gain = ExponentGain(d, ref, roll); break;
        case 6: gain = ExponentGain(ClampDistance(d, ref, max), ref, roll); break;
        default: break;
    }
    return GainToQ14(gain);
}

int DriverCallbackSourceInterface::GetDirectionalGain() {
    double inner = m_3d.m_innerCone;
    double outer = m_3d.m_outerCone;
    Vec3 direction = ToVec(m_3d.m_direction);
    if (inner >= 360.0 || Length(direction) == 0.0) return kQ14One;
    Vec3 toListener = ToListener(m_3d);
    double lengths = Dot(toListener, toListener) * Dot(direction, direction);
    // A listener at the emitter is inside any cone.
    if (!(lengths > 0.0)) return kQ14One;
    double along = Dot(direction, toListener);
    // Squaring drops the sign of the cosine, so acos yields 0 to 90 degrees and the next line
    // mirrors the angle when the listener is behind. Direction (1,0,0) with the listener towards
    // (-1,1,0) gives sqrt(1 / 2), 45 degrees, then 135.
    double angle = std::acos(ClampUnit(std::sqrt(along * along / lengths))) * 180.0 / kPi;
    if (along < 0.0) angle = 180.0 - angle;

    // The cones are full opening angles, but the angle is measured from the axis, so they are
    // halved.
    double halfInner = inner / 2.0;
    double halfOuter = outer / 2.0;
    double outerGain = m_3d.m_outerConeGain;
    if (angle <= halfInner) return kQ14One;
    if (angle >= halfOuter) return GainToQ14(outerGain);
    double span = halfOuter - halfInner;
    if (!(span > 0.0)) return kQ14One;
    // Blends linearly from 1 at the inner edge to the outer gain at the outer edge. For cones of
    // 60 and 120 degrees, outer gain 0.5 and angle 45: (60 - 45 + 0.5 * 15) / 30 = 0.75.
    return GainToQ14((halfOuter - angle + outerGain * (angle - halfInner)) / span);
}

void DriverCallbackSourceInterface::GetStereoPanning(int& left, int& right) {
    // The emitter direction's share along the listener's right, from -1 to 1. It stays 0, the
    // centre, when the emitter is at the listener or front and up span no plane.
    double a = 0.0;
    Vec3 position = ToVec(m_3d.m_position);
    if (m_3d.m_relative) {
        double length = Length(position);
        if (length > 0.0) a = position.x / length;
    } else {
        const ListenerParameters& listener = s_listenerParameters;
        Vec3 toEmitter = Sub(position, ToVec(listener.m_position));
        Vec3 rightAxis = Cross(ToVec(listener.m_front), ToVec(listener.m_up));
        double lengths = Length(toEmitter) * Length(rightAxis);
        if (lengths > 0.0) a = Dot(toEmitter, rightAxis) / lengths;
    }
    // The squares of both gains add up to 1 before truncation, which keeps the power constant
    // across the pan. At a = 0 both are sqrt(0.5), or 11585 in Q14; at a = 1 right is 16384 and
    // left 0.
    double b = std::sqrt(ClampUnit(a) * 0.5 + 0.5);
    double rest = 1.0 - b * b;
    left = static_cast<int>(std::sqrt(rest > 0.0 ? rest : 0.0) * kQ14One);
    right = static_cast<int>(b * kQ14One);
}

float DriverCallbackSourceInterface::GetDopplerPitch() {
    if (!(s_dopplerFactor > 0.0f)) return 1.0f;
    Vec3 toListener = ToListener(m_3d);
    double listenerSpeed = m_3d.m_relative ? 0.0 : Dot(ToVec(s_listenerParameters.m_velocity), toListener);
    double emitterSpeed = Dot(ToVec(m_3d.m_velocity), toListener);
    // Both speeds are projected on the vector to the listener without normalising it, so they
    // carry the distance as a factor. Scaling the speed of sound by the same distance lets it
    // cancel in the ratio.
    double w = Length(toListener) * s_alteredSpeedOfSound;
    // Catches zero distance and an emitter approaching at or above the speed of sound, where the
    // ratio has no usable value.
    if (!(w - emitterSpeed > 0.0)) return 1.0f;
    // An emitter approaching at 34 over distance 10 with speed 340 gives 3400 / (3400 - 340),
    // about 1.11. A listener receding faster than sound is capped at w, so the numerator does not
    // go below 0.
    double factor = (w - (listenerSpeed < w ? listenerSpeed : w)) / (w - emitterSpeed);
    if (!(factor > 0.001)) factor = 0.001;
    // Init divides the pitch limit by the same 2.9, so a voice at its highest pitch and strongest
    // Doppler still stays within m_maxStep. Change both together.
    if (factor > 2.9) factor = 2.9;
    return static_cast<float>(factor);
}

void DriverCallbackSourceInterface::GetNormalizedPosition(float& x, float& y, float& z) {
    // Set first, so that the early returns below leave a zero position.
    x = y = z = 0.0f;
    Vec3 position = ToVec(m_3d.m_position);
    Vec3 result = {0.0, 0.0, 0.0};
    if (m_3d.m_relative) {
        double length = Length(position);
        if (length == 0.0) return;
        result = {position.x / length, position.y / length, position.z / length};
    } else {
        const ListenerParameters& listener = s_listenerParameters;
        Vec3 toEmitter = Sub(position, ToVec(listener.m_position));
        Vec3 front = ToVec(listener.m_front);
        Vec3 up = ToVec(listener.m_up);
        Vec3 side = Cross(front, up);
        double distance = Length(toEmitter);
        double frontLength = Length(front);
        double upLength = Length(up);
        double sideLength = Length(side);
        if (distance == 0.0 || frontLength == 0.0 || upLength == 0.0 || sideLength == 0.0) return;
        // Each component is the cosine between the emitter direction and one listener axis: right,
        // up, front. Dividing by the axis lengths means the listener's vectors need not be unit
        // length.
        result = {Dot(toEmitter, side) / (sideLength * distance), Dot(toEmitter, up) / (upLength * distance),
                  Dot(toEmitter, front) / (frontLength * distance)};
    }
    x = static_cast<float>(result.x);
    y = static_cast<float>(result.y);
    z = static_cast<float>(result.z);
}

}  // namespace zun

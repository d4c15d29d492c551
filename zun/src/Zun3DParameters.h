#pragma once
// The values 3D placement is computed from: the listener, the engine-wide settings and
// each emitter's own settings, with the numbering Set3DParameter uses for them.

#include <cfloat>
#include <cstdint>

namespace zun {

// Set3DParameter types of the driver (general and listener values).
enum Zun3DGeneralParameterId : int {
    ZUN_3D_DOPPLER_FACTOR = 0,    // float
    ZUN_3D_SPEED_OF_SOUND = 1,    // float
    ZUN_3D_DISTANCE_MODEL = 2,    // int
    ZUN_3D_SIMULATION = 3,        // int
    ZUN_3D_LISTENER_POSITION = 4, // 3 floats
    ZUN_3D_LISTENER_VELOCITY = 5, // 3 floats
    ZUN_3D_LISTENER_ORIENTATION = 6,  // front then up, 6 floats
    ZUN_3D_FIRST_TWEAK = 7,       // floats 7 to 24
    ZUN_3D_LAST_TWEAK = 24,
};

// Set3DParameter types of a voice (emitter values).
enum Zun3DEmitterParameterId : int {
    ZUN_3D_RELATIVE = 0,          // int: the position is relative to the listener
    ZUN_3D_MAX_DISTANCE = 1,
    ZUN_3D_REFERENCE_DISTANCE = 2,
    ZUN_3D_ROLLOFF = 3,
    ZUN_3D_INNER_CONE = 4,        // degrees
    ZUN_3D_OUTER_CONE = 5,        // degrees
    ZUN_3D_OUTER_CONE_GAIN = 6,
    ZUN_3D_POSITION = 8,          // 3 floats
    ZUN_3D_VELOCITY = 9,          // 3 floats
    ZUN_3D_DIRECTION = 10,        // 3 floats
};

constexpr int kZun3DTweakCount = 18;

struct ListenerParameters {
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    float m_velocity[3] = {0.0f, 0.0f, 0.0f};
    float m_front[3] = {0.0f, 0.0f, 0.0f};
    float m_up[3] = {0.0f, 0.0f, 0.0f};
};

// The 22 general values in their order: ids 0 to 3, then the tuning values 7 to 24 (stored
// and handed on; no mixing step reads them, nor the simulation switch).
struct Zun3DGeneralParameters {
    float m_dopplerFactor = 1.0f;
    float m_speedOfSound = 343.3f;
    int32_t m_distanceModel = 2;
    int32_t m_enable3dSimulation = 0;
    float m_tweak[kZun3DTweakCount] = {0.96f, 0.355f, 0.555f, 40.0f, -0.5f, -0.1f, 0.0f, 0.025f, 5.0f,
                                       1.0f,  0.0f,   3.0f,   12.0f, 6.0f,  0.0f,  0.2f, 1500.0f, 1.0f};
};

struct Zun3DEmitterParameters {
    int32_t m_relative = 0;
    float m_maxDistance = FLT_MAX;
    float m_referenceDistance = 1.0f;
    float m_rolloff = 1.0f;
    float m_innerCone = 360.0f;
    float m_outerCone = 360.0f;
    float m_outerConeGain = 0.0f;
    // Kept with the others; nothing sets or reads it.
    float m_spare = FLT_MAX;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    float m_velocity[3] = {0.0f, 0.0f, 0.0f};
    float m_direction[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace zun

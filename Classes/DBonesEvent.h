#pragma once
// The animation events an armature queues for Lua. Each carries its numeric type; only the
// type reaches the Lua handlers. An event is created only when its armature has a
// listener for the type.

namespace dbones {

class AnimationState;
class Bone;

class EventEx {
public:
    enum Type : short {
        FADE_IN = 101,
        FADE_OUT = 102,
        START = 103,
        COMPLETE = 104,
        LOOP_COMPLETE = 105,
        FADE_IN_COMPLETE = 106,
        FADE_OUT_COMPLETE = 107,
        Z_ORDER_UPDATED = 200,
        ANIMATION_FRAME_EVENT = 301,
        BONE_FRAME_EVENT = 302,
    };

    explicit EventEx(short type) : m_type(type) {}
    virtual ~EventEx() = default;
    short getType() const { return m_type; }

    // The runtime's name of a type ("fadeIn", ... "boneFrameEvent"); "" for another number.
    static const char* typeName(short type);

private:
    short m_type;
};

// 101 to 107: a change of an animation state.
class AnimationEventEx : public EventEx {
public:
    AnimationEventEx(short type, AnimationState* state) : EventEx(type), m_state(state) {}
    AnimationState* getAnimationState() const { return m_state; }

private:
    AnimationState* m_state;
};

// 200: the slots were sorted again.
class ArmatureEventEx : public EventEx {
public:
    explicit ArmatureEventEx(short type) : EventEx(type) {}
};

// 301 and 302: a frame with an event code was reached (302: on the timeline of bone).
class FrameEventEx : public EventEx {
public:
    FrameEventEx(short type, int frameEventCode, AnimationState* state, Bone* bone)
        : EventEx(type), m_frameEventCode(frameEventCode), m_state(state), m_bone(bone) {}
    int getFrameEventCode() const { return m_frameEventCode; }
    AnimationState* getAnimationState() const { return m_state; }
    Bone* getBone() const { return m_bone; }

private:
    int m_frameEventCode;
    AnimationState* m_state;
    Bone* m_bone;
};

}  // namespace dbones

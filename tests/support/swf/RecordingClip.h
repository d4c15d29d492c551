#pragma once
// A movie clip for interpreter tests: a real sprite (its own script environment, display
// properties, children) whose timeline operations are recorded instead of run. It has a
// current frame and the frame labels a test gives it, so that goto actions can succeed
// or miss.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "swf/core/ASValue.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/ActionBuffer.h"

namespace swftest {

class RecordingClip : public swf::SpriteInstance {
public:
    explicit RecordingClip(swf::Player* player, swf::Character* parent = nullptr, int id = -1)
        : swf::SpriteInstance(player, parent ? parent->getRootMovie() : nullptr, parent, id) {}

    // What the timeline was asked, one line per operation: "gotoFrame 3", "play", "stop",
    // "gotoLabel intro", "gotoLabel nowhere (missing)", "callFrame 2", "clone copy 5",
    // "remove child", "startDrag lock bounded 1 2 3 4", "stopDrag".
    std::vector<std::string> calls;
    int currentFrame = 0;
    // Label (compared without regard to case) to frame.
    std::map<std::string, int> labels;

    // Every request is recorded; like a real timeline (at most 65,535 frames), the clip
    // only moves to a frame it could have.
    bool gotoFrame(int frame) override {
        calls.push_back("gotoFrame " + std::to_string(frame));
        if (frame < 0 || frame > 0xFFFF) return false;
        currentFrame = frame;
        return true;
    }
    int getCurrentFrame() const override { return currentFrame; }
    void setPlayState(PlayState state) override { calls.push_back(state == PLAY ? "play" : "stop"); }
    bool gotoLabeledFrame(const swf::StringI& label) override {
        for (const auto& entry : labels) {
            if (!(label == entry.first.c_str())) continue;
            calls.push_back("gotoLabel " + std::string(label.c_str()));
            currentFrame = entry.second;
            return true;
        }
        calls.push_back("gotoLabel " + std::string(label.c_str()) + " (missing)");
        return false;
    }
    void callFrameActions(const swf::ASValue& frame) override {
        swf::String buffer;
        calls.push_back("callFrame " + std::string(frame.toString(buffer).c_str()));
    }
    swf::Character* cloneDisplayObject(const swf::String& name, int depth) override {
        calls.push_back("clone " + std::string(name.c_str()) + " " + std::to_string(depth));
        return nullptr;
    }
    void removeDisplayObject(swf::Character* child) override {
        calls.push_back("remove " + std::string(child->getName().c_str()));
    }
    void setDragState(const DragState& state) override {
        std::string line = "startDrag";
        line += state.m_lockCenter ? " lock" : " free";
        if (state.m_bounded) {
            line += " bounded";
            for (float bound : {state.m_xMin, state.m_yMin, state.m_xMax, state.m_yMax}) {
                char number[32];
                std::snprintf(number, sizeof number, " %g", double(bound));
                line += number;
            }
        }
        calls.push_back(line);
    }
    void stopDrag() override { calls.push_back("stopDrag"); }
    // A frame's action block runs at once, in the clip's environment.
    void addActionBuffer(swf::ActionBuffer* buffer) override {
        if (buffer) buffer->execute(getEnvironment());
    }
};

}  // namespace swftest

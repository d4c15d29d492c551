/*
 * Plays nothing: it turns what the player asks for into data a test can read. Creation calls copy
 * their bytes and settings into one list, while the other commands become text lines in a second
 * list, in call order. A handle links the two, being 100 plus the sound's index. The activity and
 * position queries leave no line.
 */
#pragma once
// A sound handler for tests: installed through set_sound_handler for its lifetime (and
// removed again when it goes), it keeps a copy of every sound the player creates and
// records every other call as a line of text.

#include <cstdint>
#include <string>
#include <vector>

#include "swf/core/SoundHandler.h"

namespace swftest {

class RecordingSoundHandler : public swf::SoundHandler {
public:
    struct Sound {
        std::vector<uint8_t> data;
        int sampleCount = 0;
        int format = 0;
        int sampleRate = 0;
        bool stereo = false;
        // The handle createSound gave it.
        int handle = 0;
    };

    RecordingSoundHandler() { swf::set_sound_handler(this); }
    ~RecordingSoundHandler() override { swf::set_sound_handler(nullptr); }
    // Copying is ruled out because the registered pointer is this object's own address, and a
    // copy's destructor would clear that registration.
    RecordingSoundHandler(const RecordingSoundHandler&) = delete;
    RecordingSoundHandler& operator=(const RecordingSoundHandler&) = delete;

    // Handles start at 100.
    int createSound(const void* data, int byteCount, int sampleCount, int format, int sampleRate,
                    bool stereo) override {
        Sound sound;
        // Null data or a count of zero or less leaves the bytes empty, but the sound is still
        // listed and gets a handle.
        if (data && byteCount > 0) sound.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + byteCount);
        sound.sampleCount = sampleCount;
        sound.format = format;
        sound.sampleRate = sampleRate;
        sound.stereo = stereo;
        // Taken before the push, so the first sound gets 100 and the second 101; deleteSound
        // removes no entry, so it frees no handle for reuse.
        sound.handle = 100 + static_cast<int>(sounds.size());
        sounds.push_back(sound);
        return sound.handle;
    }
    int loadSound(const char* path, int) override {
        calls.push_back(std::string("load ") + (path ? path : ""));
        return -1;
    }
    void appendSound(int handle, const void*, int byteCount) override {
        calls.push_back("append " + std::to_string(handle) + " " + std::to_string(byteCount));
    }
    void playSound(int handle, int loopCount) override {
        calls.push_back("play " + std::to_string(handle) + " " + std::to_string(loopCount));
    }
    void setSoundVolume(int handle, int volume) override {
        calls.push_back("volume " + std::to_string(handle) + " " + std::to_string(volume));
    }
    void stopSound(int handle) override { calls.push_back("stop " + std::to_string(handle)); }
    void stopAllSounds() override { calls.push_back("stopAll"); }
    void deleteSound(int handle) override { calls.push_back("delete " + std::to_string(handle)); }
    bool isActive() override { return active; }
    void pauseSound(int handle, bool paused) override {
        calls.push_back("pause " + std::to_string(handle) + (paused ? " on" : " off"));
    }
    int getSoundPosition(int) override { return 0; }

    // The created sound's samples as 16-bit values (format 7).
    std::vector<int16_t> samples(int index) const {
        // The index is the position in sounds, not the handle (handle 101 is index 1); at throws
        // when it is out of range.
        const Sound& sound = sounds.at(index);
        // Samples are low byte first: 0x34 0x12 gives 0x1234. The division drops an odd last byte.
        std::vector<int16_t> values(sound.data.size() / 2);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<int16_t>(sound.data[2 * i] | (sound.data[2 * i + 1] << 8));
        return values;
    }

    std::vector<Sound> sounds;
    std::vector<std::string> calls;
    bool active = true;
};

}  // namespace swftest

/*
 * Keeps the installed handler's pointer without owning it, and turns rate codes into hertz.
 */
#include "swf/core/SoundHandler.h"

namespace swf {

namespace {

SoundHandler* g_soundHandler = nullptr;

}  // namespace

void set_sound_handler(SoundHandler* handler) { g_soundHandler = handler; }

// Readiness is asked on each call, so a result kept for later may be out of date.
SoundHandler* getSoundHandler() { return g_soundHandler && g_soundHandler->isActive() ? g_soundHandler : nullptr; }

SoundHandler* getInstalledSoundHandler() { return g_soundHandler; }

int get_sample_rate(int index) {
    static const int kRates[4] = {5512, 11025, 22050, 44100};
    return index >= 0 && index < 4 ? kRates[index] : 0;
}

}  // namespace swf

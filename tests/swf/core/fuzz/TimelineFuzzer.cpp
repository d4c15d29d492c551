// Fuzzes the timeline tags over outside input: the input's first byte picks the SWF
// version and whether a sound handler is installed, the rest is the tag stream of a
// movie. The movie is read with every tag loader; then its timeline and the timelines of
// its sprites run forward and back over their first frames, and every button placed gets
// the mouse and key events.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "swf/core/ButtonCharacterInstance.h"
#include "swf/core/Library.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/SoundHandler.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/File.h"
#include "swf/runtime/Player.h"
#include "swf/vm/EventId.h"
#include "tests/support/swf/TimelineDriver.h"

using namespace swf;

namespace {

constexpr int kFramesRun = 8;

// Takes every sound and hands out handles.
class NullSoundHandler : public SoundHandler {
public:
    int createSound(const void*, int, int, int, int, bool) override { return ++m_handles; }
    int loadSound(const char*, int) override { return -1; }
    void appendSound(int, const void*, int) override {}
    void playSound(int, int) override {}
    void setSoundVolume(int, int) override {}
    void stopSound(int) override {}
    void stopAllSounds() override {}
    void deleteSound(int) override {}
    bool isActive() override { return true; }
    void pauseSound(int, bool) override {}
    int getSoundPosition(int) override { return 0; }

private:
    int m_handles = 0;
};

std::vector<uint8_t> movieBytes(int version, const uint8_t* tags, size_t size) {
    // Header, an empty RECT (one byte), rate 24 and one frame.
    std::vector<uint8_t> file = {'F', 'W', 'S', static_cast<uint8_t>(version), 0, 0, 0, 0, 0, 0, 24, 1, 0};
    file.insert(file.end(), tags, tags + size);
    const uint32_t length = static_cast<uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    return file;
}

void pressButtons(swftest::TimelineDriver* driver) {
    DisplayList& list = driver->getDisplayList();
    for (int i = 0; i < list.size(); ++i) {
        auto* button = dynamic_cast<button_character_instance*>(list.getCharacter(i));
        if (!button) continue;
        smart_ptr<Character> hold(button);
        for (int id = EventId::PRESS; id <= EventId::DRAG_OUT; ++id) button->onEvent(EventId(id));
        for (int keyCode : {13, 37, 65}) {
            EventId key(EventId::KEY_PRESS);
            key.m_keyCode = static_cast<uint8_t>(keyCode);
            button->onEvent(key);
        }
        Rect bound;
        button->getBound(&bound);
        button->getTopmostMouseEntity(1, 1);
        button->advance(0.0f);
        // Scripts may have changed the list.
        if (i >= list.size()) break;
    }
}

void runTimeline(Player* player, MovieDefinitionSub* timeline) {
    smart_ptr<swftest::TimelineDriver> driver = new swftest::TimelineDriver(player, timeline);
    const int frames = timeline->getFrameCount() < kFramesRun ? timeline->getFrameCount() : kFramesRun;
    driver->enterFrame(0);
    pressButtons(driver.get_ptr());
    if (frames > 1) {
        driver->gotoFrame(frames - 1);
        pressButtons(driver.get_ptr());
        for (int frame = frames - 2; frame >= 0; --frame) driver->gotoFrame(frame);
    }
    driver->getDisplayList().clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        initialize(InitializationParameters());
        ensureLoadersRegistered();
        return true;
    }();
    (void)started;
    if (size < 1) return 0;

    NullSoundHandler handler;
    if (data[0] & 0x10) set_sound_handler(&handler);
    std::vector<uint8_t> bytes = movieBytes(1 + (data[0] & 0x0F), data + 1, size - 1);
    {
        smart_ptr<Player> player = new Player();
        smart_ptr<MovieDefImpl> movie = new MovieDefImpl(player.get_ptr(), 0, 0, String("fuzz.swf"));
        movie->read(new File(fmemopen(bytes.data(), bytes.size(), "rb")));
        runTimeline(player.get_ptr(), movie.get_ptr());
        for (auto it = movie->getCharacters().begin(); it != movie->getCharacters().end(); ++it) {
            CharacterDef* def = it->second.get_ptr();
            if (def && def->is(AS_SPRITE_DEF)) runTimeline(player.get_ptr(), static_cast<MovieDefinitionSub*>(def));
        }
        player->clearHeap();
        movie = nullptr;
    }
    set_sound_handler(nullptr);
    return 0;
}

// Music-state requests queued from another thread while the cursor decodes.

#include <gtest/gtest.h>

#include <thread>

#include "tests/zun/src/NativeMusic.h"

using zuntest::NativeMusic;
using zuntest::NativePlayer;

TEST(DecoderNativeCursorThreads, RequestsFromAnotherThread) {
    NativeMusic music;
    for (const char* name : {"calm", "battle", "fight"}) music.State(name, {music.Tone(400, 8000)}, 0, -1);
    music.AllowAll(music.Rule(zuntest::NativeWriter::Rule{}));
    NativePlayer player(music);
    std::thread requester([&] {
        for (int i = 0; i < 200; ++i) player.Request(i % 2 ? "battle" : "fight");
    });
    for (int i = 0; i < 200; ++i) player.Take(20);
    requester.join();
    // The newest request is never lost.
    while (player->GetPendingCount() > 0) player.Take(20);
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 1);
}

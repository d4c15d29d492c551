// The ActionScript 2 Sound class in a test-written movie that exports a sound: with a
// recording sound handler its requests reach the handler under the exported sound's id;
// without one only attachSound's bookkeeping happens.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASSound.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RecordingSoundHandler.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/support/swf/ScriptLines.h"

using namespace swf;
using namespace testsupport;
using namespace swftest::script;

namespace {


// Sound 2 exported as "snd" and sprite 1 as "clipSym", the sprite placed as "mc"; frame 1
// runs the script.
std::vector<uint8_t> movieBytes(const std::vector<uint8_t>& script) {
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagDefineSound, defineSoundBody(2, 3, 0, true, false, 1, Bytes{0, 0}));
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    movie.addTag(kTagExportAssets, exportBody({{2, "snd"}, {1, "clipSym"}}));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 1, "mc"));
    movie.addTag(kTagDoAction, doActionBody(script));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class SoundClass : public swftest::RuntimeFixture {
protected:
    void runLines(const std::vector<ScriptLine>& lines) {
        std::vector<std::string> expected;
        ASSERT_NE(nullptr, loadRoot(movieBytes(scriptOf(lines, &expected))));
        m_root->advance(1.0f / 24.0f, false);
        EXPECT_EQ(expected, takeTraces());
    }
    ASSound* sound(const char* name) {
        ASObject* found = swftest::get(rootMovie(), name).toObject();
        return found && found->is(AS_SOUND) ? static_cast<ASSound*>(found) : nullptr;
    }
};

}  // namespace

TEST_F(SoundClass, RequestsReachTheHandlerUnderTheExportedSoundsId) {
    swftest::RecordingSoundHandler handler;
    // loadSound names files from the movie's directory.
    player()->setWorkdir((m_host.directory() + "/").c_str());
    const As2Expr s = var("s");
    runLines({
        {all({setVar("s", as2New("Sound", {var("mc")})), run(call(s, "attachSound", {str("snd")})),
              run(call(s, "start", {num(0), num(3)})), run(call(s, "start")), run(call(s, "setVolume", {num(101)})),
              run(call(s, "setVolume", {num(-1)})), run(call(s, "setVolume", {num(50)})), run(call(s, "setVolume")),
              run(call(s, "stop"))}),
         member(s, "position"), "0"},
        // A name exported as a clip is logged; one not exported changes nothing.
        {all({run(call(s, "attachSound", {str("clipSym")})), run(call(s, "attachSound", {str("none")})),
              run(call(s, "attachSound")), run(call(s, "loadSound", {str("voice.mp3"), as2Null()}))}),
         as2TypeOf(member(s, "start")), "function"},
        // Without a target the current target's movie supplies the sound.
        {all({setVar("t", as2New("Sound", {})), run(call(var("t"), "attachSound", {str("snd")})),
              run(call(var("t"), "start", {num(0), num(2)}))}),
         as2TypeOf(var("t")), "object"},
    });
    ASSERT_EQ(1u, handler.sounds.size());
    EXPECT_EQ(100, handler.sounds[0].handle);
    const std::string load = "load " + m_host.directory() + "/voice.mp3";
    EXPECT_EQ((std::vector<std::string>{"play 100 3", "play 100 0", "volume 100 50", "stop 100", load, "play 100 2"}),
              handler.calls);
    EXPECT_TRUE(logged("set volume of sound needs one argument"));
    EXPECT_TRUE(logged("sound sample is NULL"));
    EXPECT_TRUE(logged("attach sound needs one argument"));
    ASSERT_NE(nullptr, sound("s"));
    EXPECT_EQ(100, sound("s")->getSoundId());
    EXPECT_FALSE(sound("s")->isOwned());  // the handler could not load the file
}

TEST_F(SoundClass, WithoutAHandlerOnlyAttachSoundHasAnEffect) {
    const As2Expr s = var("s");
    runLines({
        {all({setVar("s", as2New("Sound", {var("mc")})), run(call(s, "attachSound", {str("snd")})),
              run(call(s, "start", {num(0), num(3)}))}),
         as2TypeOf(member(s, "position")), "undefined"},
    });
    ASSERT_NE(nullptr, sound("s"));
    // No handler held the samples: the sample's id is -1, and the Sound names it.
    EXPECT_EQ(-1, sound("s")->getSoundId());
    EXPECT_FALSE(logged("sound sample is NULL"));
}

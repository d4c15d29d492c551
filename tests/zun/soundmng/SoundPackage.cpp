/*
 * Makes the sound files with outside tools, copies their bytes into a package under sounds/, then
 * builds and installs it and opens a store over it. Build() must succeed before the sounds are
 * used; it stops at the first tool that fails, leaving store null. The files stay in the temporary
 * directory as well, because later commands read earlier ones.
 */
#include "tests/zun/soundmng/SoundPackage.h"

#include <gtest/gtest.h>

#include "Classes/FileUtilsPackage.h"
#include "tests/support/Files.h"
#include "tests/zun/src/NativeMusic.h"
#include "tests/zun/src/ZunTestSupport.h"

namespace zuntest {

namespace {

// States are numbered in the order they are added, so the transition from 0 to 1 leads from calm
// to battle.
std::vector<uint8_t> Theme() {
    NativeMusic music(2, 44100);
    music.State("calm", {music.Tone(SoundPackage::kCalmHz, 44100)}, 0, -1);
    music.State("battle", {music.Tone(SoundPackage::kBattleHz, 44100)}, 0, -1);
    music.writer.Transition(0, 1, music.Rule(NativeWriter::Rule{}));
    return music.writer.Bytes();
}

}  // namespace

// Only the last part of the path is kept, so a file beep.wav in the temporary directory becomes
// sounds/beep.wav.
bool SoundPackage::Add(const std::string& path, const std::string& command) {
    bool made = Run(command);
    EXPECT_TRUE(made) << command;
    if (!made) return false;
    std::vector<uint8_t> bytes = testsupport::readFile(path);
    package.add("sounds/" + path.substr(path.rfind('/') + 1), std::string(bytes.begin(), bytes.end()));
    return true;
}

bool SoundPackage::Build() {
    auto sox = [&](const std::string& name, int rate, int channels, const std::string& synth) {
        std::string path = dir.file(name);
        return Add(path, "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 " +
                             Quote(path) + " synth " + synth);
    };
    std::string tone = dir.file("tone.wav");
    std::string ogg = dir.file("tone.ogg");
    std::string mpc = dir.file("tone.mpc");
    // The order matters: tone.wav must exist before oggenc and mpcenc read it, and && skips the
    // encoders if it could not be made.
    bool made = sox("beep.wav", 22050, 1, "0.25 sine 880 vol 0.5") &&
                sox("long.wav", 44100, 2, "3 sine 200-3000 vol 0.5") &&
                sox("music.wav", 44100, 2, "2 sine 440 vol 0.5") && sox("music2.wav", 44100, 2, "2 sine 660 vol 0.5") &&
                sox("tone.wav", 44100, 2, "1 sine 440 vol 0.5") &&
                Add(ogg, "oggenc -Q -o " + Quote(ogg) + " " + Quote(tone)) &&
                Add(mpc, "mpcenc --silent --overwrite " + Quote(tone) + " " + Quote(mpc));
    for (int rate : kRates) {
        made = made && sox("rate" + std::to_string(rate) + ".wav", rate, 1, "0.3 sine 1000 vol 0.5");
    }
    if (!made) return false;
    std::vector<uint8_t> rateMax =
        testsupport::readFile(testsupport::sourceDir() + "/tests/zun/src/fuzz/wav_corpus/wav-rate-max.wav");
    EXPECT_FALSE(rateMax.empty());
    package.add("sounds/rate-max.wav", std::string(rateMax.begin(), rateMax.end()));
    std::vector<uint8_t> theme = Theme();
    package.add("sounds/theme.zna", std::string(theme.begin(), theme.end()));
    package.buildApk();
    package.install();
    // Opened last, once the package holding all the sounds is installed.
    store = new FileUtilsPackage;
    return true;
}

// Runs before the members are destroyed, so the store goes while the package and its directory
// still exist.
SoundPackage::~SoundPackage() { delete store; }

}  // namespace zuntest

#pragma once
// A game package of sounds made at test time with sox, oggenc and mpcenc, installed as
// the resource store the sound manager's file hooks read from:
//   beep.wav   0.25 s of 880 Hz, mono 22050 Hz
//   long.wav   3 s sweep over noise, stereo 44100 Hz
//   music.wav, music2.wav   2 s of 440 and 660 Hz, stereo 44100 Hz
//   tone.ogg, tone.mpc      1 s of 440 Hz, stereo 44100 Hz
//   theme.zna   interactive music, stereo 44100 Hz: "calm" (state 0) an endless 1 s
//               tone of 520 Hz, "battle" one of 780 Hz, calm turning into battle at once
//   rate<N>.wav for N in kRates: 0.3 s of 1000 Hz, mono N Hz
//   rate-max.wav  16-bit mono PCM whose header claims 2,147,483,647 Hz (a reproducer)

#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/package/TestPackage.h"

class FileUtilsPackage;

namespace zuntest {

class SoundPackage {
public:
    static constexpr double kBeepHz = 880.0;
    static constexpr double kCalmHz = 520.0;
    static constexpr double kBattleHz = 780.0;
    static constexpr double kRateToneHz = 1000.0;
    static constexpr int kRates[] = {8000, 11025, 22050, 44100, 48000};

    // False (with a test failure) when a peer could not make a file.
    bool Build();
    ~SoundPackage();

    testsupport::TempDir dir;
    testsupport::TestPackage package;
    FileUtilsPackage* store = nullptr;

private:
    // Runs the peer command that writes path and puts the file in the package.
    bool Add(const std::string& path, const std::string& command);
};

}  // namespace zuntest

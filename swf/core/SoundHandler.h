#pragma once
// The hook through which the player would hand movie sounds to an audio back end: one
// process-wide SoundHandler, null until set_sound_handler installs one. The player calls
// the interface and never implements it. This system installs none (the game's sound goes
// through its own audio engine), so every sound path takes its branch for a missing
// handler and movies play silently.
//
// Sound definitions, StartSound and the sample destructor use the installed pointer as it
// is; everything else (button sounds, the script Sound class, sprite play state, stream
// sound heads) asks getSoundHandler, which also wants the handler to be ready.

namespace swf {

class SoundHandler {
public:
    // The formats createSound is given: the SWF format code of the sound, except that
    // ADPCM is decoded first and 16-bit little-endian samples are both passed as
    // FORMAT_NATIVE16 (interleaved signed 16-bit samples).
    enum Format {
        FORMAT_RAW = 0,
        FORMAT_ADPCM = 1,
        FORMAT_MP3 = 2,
        FORMAT_UNCOMPRESSED = 3,
        FORMAT_NELLYMOSER = 6,
        FORMAT_NATIVE16 = 7,
    };

    virtual ~SoundHandler() = default;

    // data may be null (a stream sound head); returns the handle of the new sound.
    virtual int createSound(const void* data, int byteCount, int sampleCount, int format, int sampleRate,
                            bool stereo) = 0;
    // A sound file; negative on failure.
    virtual int loadSound(const char* path, int streaming) = 0;
    virtual void appendSound(int handle, const void* data, int byteCount) = 0;
    virtual void playSound(int handle, int loopCount) = 0;
    virtual void setSoundVolume(int handle, int volume) = 0;
    virtual void stopSound(int handle) = 0;
    virtual void stopAllSounds() = 0;
    virtual void deleteSound(int handle) = 0;
    // Whether the handler can be used now.
    virtual bool isActive() = 0;
    virtual void pauseSound(int handle, bool paused) = 0;
    virtual int getSoundPosition(int handle) = 0;
};

// Null removes the handler. The handler stays the caller's.
void set_sound_handler(SoundHandler* handler);
// The installed handler when it is ready (isActive), else null.
SoundHandler* getSoundHandler();
// The installed handler, ready or not.
SoundHandler* getInstalledSoundHandler();

// The SWF 2-bit rate field in Hz: 5512, 11025, 22050, 44100; 0 outside 0 to 3.
int get_sample_rate(int index);

}  // namespace swf

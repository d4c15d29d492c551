#pragma once
// The calls the Android driver makes of the platform's audio track: the class's two
// statics, the thread hooks of the writer, and one streaming track (16-bit stereo at the
// device's native rate). The product goes through JNI (AudioTrackSinkJni); tests record.
//
// Threads: Open and the statics on the initialising thread; AttachWriter, CreateTrack,
// Write, DestroyTrack and DetachWriter on the writer thread; Play, Pause and GetPlayState
// on either.

#include <cstdint>

namespace zun {

class AudioTrackSink {
public:
    virtual ~AudioTrackSink() = default;

    // Whether the track class can be reached at all (a Java VM, the class and its methods).
    virtual bool Open() = 0;
    // The device's native output rate; 0 or less when it cannot be had.
    virtual int GetNativeOutputSampleRate() = 0;
    // The track's minimum buffer in bytes for 16-bit stereo at rate; negative on error.
    virtual int GetMinBufferSize(int rate) = 0;

    // Makes the calling thread able to call the track; false when it cannot.
    virtual bool AttachWriter() = 0;
    virtual void DetachWriter() = 0;
    // A streaming track at rate with a buffer of bufferBytes, and room to write that many
    // bytes at a time; false when either cannot be made (nothing is left behind).
    virtual bool CreateTrack(int rate, int bufferBytes) = 0;
    // Forgets the track (after Stop and Release).
    virtual void DestroyTrack() = 0;
    // Bytes written, or negative on error.
    virtual int Write(const int16_t* frames, int bytes) = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Release() = 0;
    virtual int GetPlayState() = 0;
};

}  // namespace zun

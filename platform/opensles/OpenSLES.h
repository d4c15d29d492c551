#pragma once
// Stand-in of the platform's OpenSL ES: the calls the audio engine's output driver makes
// and nothing more. Objects are created unrealized, realized synchronously, and hand out
// interfaces; an interface is a pointer to a pointer to a table of functions, each taking
// the interface itself first. The values of the constants are this stand-in's own.
//
// What is here: the engine object with its engine interface (output mixes and audio
// players), the output mix, and the audio player whose source is a buffer queue of 16-bit
// PCM and whose sink is an output mix, with its play and buffer-queue interfaces. A
// thread of each realized player consumes the queued buffers at the format's rate while
// the player plays and calls the queue's callback after each one (OpenSLESStandIn.h says
// how tests steer it).

#include <cstdint>

extern "C" {

typedef uint8_t SLuint8;
typedef int16_t SLint16;
typedef uint16_t SLuint16;
typedef int32_t SLint32;
typedef uint32_t SLuint32;
typedef SLuint32 SLboolean;
typedef SLuint32 SLresult;
typedef SLuint32 SLmilliHertz;

#define SL_BOOLEAN_FALSE ((SLboolean)0)
#define SL_BOOLEAN_TRUE ((SLboolean)1)

#define SL_RESULT_SUCCESS ((SLresult)0)
#define SL_RESULT_PRECONDITIONS_VIOLATED ((SLresult)1)
#define SL_RESULT_PARAMETER_INVALID ((SLresult)2)
#define SL_RESULT_MEMORY_FAILURE ((SLresult)3)
#define SL_RESULT_RESOURCE_ERROR ((SLresult)4)
#define SL_RESULT_BUFFER_INSUFFICIENT ((SLresult)5)
#define SL_RESULT_CONTENT_UNSUPPORTED ((SLresult)6)
#define SL_RESULT_FEATURE_UNSUPPORTED ((SLresult)7)

// Object states.
#define SL_OBJECT_STATE_UNREALIZED ((SLuint32)1)
#define SL_OBJECT_STATE_REALIZED ((SLuint32)2)

// Play states.
#define SL_PLAYSTATE_STOPPED ((SLuint32)1)
#define SL_PLAYSTATE_PAUSED ((SLuint32)2)
#define SL_PLAYSTATE_PLAYING ((SLuint32)3)

// Data locators and formats.
#define SL_DATALOCATOR_BUFFERQUEUE ((SLuint32)1)
#define SL_DATALOCATOR_OUTPUTMIX ((SLuint32)2)
#define SL_DATAFORMAT_PCM ((SLuint32)1)
#define SL_SAMPLINGRATE_44_1 ((SLmilliHertz)44100000)
#define SL_PCMSAMPLEFORMAT_FIXED_16 ((SLuint32)16)
#define SL_SPEAKER_FRONT_LEFT ((SLuint32)1)
#define SL_SPEAKER_FRONT_RIGHT ((SLuint32)2)
#define SL_BYTEORDER_LITTLEENDIAN ((SLuint32)1)

// Interfaces are named by the address of a record of this stand-in.
struct SLInterfaceID_ {
    const char* name;
};
typedef const struct SLInterfaceID_* SLInterfaceID;

extern const SLInterfaceID SL_IID_ENGINE;
extern const SLInterfaceID SL_IID_PLAY;
extern const SLInterfaceID SL_IID_BUFFERQUEUE;

struct SLObjectItf_;
typedef const struct SLObjectItf_* const* SLObjectItf;
struct SLObjectItf_ {
    // Only synchronous realization (async false) is supported.
    SLresult (*Realize)(SLObjectItf self, SLboolean async);
    SLresult (*GetState)(SLObjectItf self, SLuint32* state);
    // pInterface points to the interface variable of the kind iid names.
    SLresult (*GetInterface)(SLObjectItf self, const SLInterfaceID iid, void* pInterface);
    // Ends the object and every interface it handed out; a player's thread is joined.
    void (*Destroy)(SLObjectItf self);
};

struct SLDataLocator_BufferQueue {
    SLuint32 locatorType;
    SLuint32 numBuffers;
};

struct SLDataLocator_OutputMix {
    SLuint32 locatorType;
    SLObjectItf outputMix;
};

struct SLDataFormat_PCM {
    SLuint32 formatType;
    SLuint32 numChannels;
    SLmilliHertz samplesPerSec;
    SLuint32 bitsPerSample;
    SLuint32 containerSize;
    SLuint32 channelMask;
    SLuint32 endianness;
};

struct SLDataSource {
    void* pLocator;
    void* pFormat;
};

struct SLDataSink {
    void* pLocator;
    void* pFormat;
};

struct SLEngineOption {
    SLuint32 feature;
    SLuint32 data;
};

struct SLEngineItf_;
typedef const struct SLEngineItf_* const* SLEngineItf;
struct SLEngineItf_ {
    // Source: a buffer-queue locator and a PCM format; sink: an output-mix locator naming a
    // realized mix. The interfaces asked for may be SL_IID_PLAY and SL_IID_BUFFERQUEUE.
    SLresult (*CreateAudioPlayer)(SLEngineItf self, SLObjectItf* pPlayer, SLDataSource* pAudioSrc,
                                  SLDataSink* pAudioSnk, SLuint32 numInterfaces, const SLInterfaceID* pInterfaceIds,
                                  const SLboolean* pInterfaceRequired);
    // No interface can be asked for.
    SLresult (*CreateOutputMix)(SLEngineItf self, SLObjectItf* pMix, SLuint32 numInterfaces,
                                const SLInterfaceID* pInterfaceIds, const SLboolean* pInterfaceRequired);
};

struct SLPlayItf_;
typedef const struct SLPlayItf_* const* SLPlayItf;
struct SLPlayItf_ {
    // Stopping also empties the buffer queue (no callback is made for what it drops).
    SLresult (*SetPlayState)(SLPlayItf self, SLuint32 state);
    SLresult (*GetPlayState)(SLPlayItf self, SLuint32* pState);
};

struct SLBufferQueueState {
    // Buffers queued, the one playing included.
    SLuint32 count;
    // Buffers played since the player was made.
    SLuint32 playIndex;
};

struct SLBufferQueueItf_;
typedef const struct SLBufferQueueItf_* const* SLBufferQueueItf;
// Called on the player's thread after each buffer has played, with no lock of the stand-in
// held.
typedef void (*slBufferQueueCallback)(SLBufferQueueItf caller, void* pContext);
struct SLBufferQueueItf_ {
    // The buffer stays the caller's and must stay untouched until its callback; a full
    // queue answers SL_RESULT_BUFFER_INSUFFICIENT.
    SLresult (*Enqueue)(SLBufferQueueItf self, const void* pBuffer, SLuint32 size);
    SLresult (*Clear)(SLBufferQueueItf self);
    SLresult (*GetState)(SLBufferQueueItf self, SLBufferQueueState* pState);
    SLresult (*RegisterCallback)(SLBufferQueueItf self, slBufferQueueCallback callback, void* pContext);
};

// A new engine object (unrealized). No option and no interface can be asked for.
SLresult slCreateEngine(SLObjectItf* pEngine, SLuint32 numOptions, const SLEngineOption* pEngineOptions,
                        SLuint32 numInterfaces, const SLInterfaceID* pInterfaceIds,
                        const SLboolean* pInterfaceRequired);

}  // extern "C"

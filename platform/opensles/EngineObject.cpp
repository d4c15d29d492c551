/*
 * Creates the engine, and through the engine's interface the output mixes and audio players. Each
 * creating function checks its arguments, takes the shared mutex, asks Fails whether this step is
 * to fail, then allocates and counts the object and hands out its handle. Objects start unrealized
 * and live until the caller destroys them through that handle. A player needs a realized mix of
 * the same engine, so the order is: realize the engine, get its interface, create and realize a
 * mix, then create the player.
 */
#include "platform/opensles/EngineObject.h"

#include <new>

#include "platform/opensles/AudioPlayer.h"
#include "platform/opensles/OutputMix.h"

namespace {
// Interface ids are compared by address, not by name, so each needs exactly one record in the
// program.
const SLInterfaceID_ kEngineId = {"engine"};
const SLInterfaceID_ kPlayId = {"play"};
const SLInterfaceID_ kBufferQueueId = {"buffer queue"};
}  // namespace

extern "C" {
// A const at namespace scope would have internal linkage; the extern declarations in the included
// header make these visible to other files.
const SLInterfaceID SL_IID_ENGINE = &kEngineId;
const SLInterfaceID SL_IID_PLAY = &kPlayId;
const SLInterfaceID SL_IID_BUFFERQUEUE = &kBufferQueueId;
}

namespace opensles {

namespace {

// The player's source must be a queue of 16-bit (or 8-bit) little-endian PCM of one or two
// channels, its sink a realized output mix of the same engine.
SLresult CheckPlayerRoute(EngineObject* engine, const SLDataSource* source, const SLDataSink* sink,
                          PlayerFormat& format) {
    if (!source || !source->pLocator || !source->pFormat || !sink || !sink->pLocator) {
        return SL_RESULT_PARAMETER_INVALID;
    }
    // The type is read through this struct before the locator's kind is known. That works because
    // both locator structs begin with locatorType, which must stay their first member.
    const auto* queue = static_cast<const SLDataLocator_BufferQueue*>(source->pLocator);
    if (queue->locatorType != SL_DATALOCATOR_BUFFERQUEUE || queue->numBuffers < 1) return SL_RESULT_PARAMETER_INVALID;
    const auto* pcm = static_cast<const SLDataFormat_PCM*>(source->pFormat);
    if (pcm->formatType != SL_DATAFORMAT_PCM) return SL_RESULT_CONTENT_UNSUPPORTED;
    bool stereo = pcm->numChannels == 2 && pcm->channelMask == (SL_SPEAKER_FRONT_LEFT | SL_SPEAKER_FRONT_RIGHT);
    // Mono may leave the channel mask at 0, while stereo must name both front speakers.
    bool mono = pcm->numChannels == 1 && (pcm->channelMask == 0 || pcm->channelMask == SL_SPEAKER_FRONT_LEFT);
    // Samples must fill their container: 16 bits in a 32-bit container are refused, so frame sizes
    // can be computed from bitsPerSample alone.
    bool bits = (pcm->bitsPerSample == 16 || pcm->bitsPerSample == 8) && pcm->containerSize == pcm->bitsPerSample;
    // The rate is in millihertz. At least 1000 is required so that the division below gives 1 Hz
    // or more, as AudioPlayer::LetPlay divides by it.
    if (!(stereo || mono) || !bits || pcm->endianness != SL_BYTEORDER_LITTLEENDIAN || pcm->samplesPerSec < 1000) {
        return SL_RESULT_CONTENT_UNSUPPORTED;
    }
    const auto* out = static_cast<const SLDataLocator_OutputMix*>(sink->pLocator);
    if (out->locatorType != SL_DATALOCATOR_OUTPUTMIX) return SL_RESULT_PARAMETER_INVALID;
    Object* mix = Object::From(out->outputMix);
    // The kind is tested before the cast to OutputMix, and IsRealized relies on the shared mutex
    // that CreateAudioPlayer holds.
    if (!mix || mix->GetKind() != Object::Kind::kOutputMix || !mix->IsRealized() ||
        static_cast<OutputMix*>(mix)->GetEngine() != engine) {
        return SL_RESULT_PARAMETER_INVALID;
    }
    format.channels = static_cast<int>(pcm->numChannels);
    // Millihertz to hertz, dropping any fraction: 44100000 becomes 44100.
    format.rate = static_cast<int>(pcm->samplesPerSec / 1000);
    format.bits = static_cast<int>(pcm->bitsPerSample);
    format.buffers = static_cast<int>(queue->numBuffers);
    return SL_RESULT_SUCCESS;
}

// Only the play and buffer-queue interfaces exist; asking for another is refused when it
// is required.
SLresult CheckInterfaces(SLuint32 count, const SLInterfaceID* ids, const SLboolean* required) {
    if (count > 0 && !ids) return SL_RESULT_PARAMETER_INVALID;
    for (SLuint32 i = 0; i < count; ++i) {
        bool known = ids[i] == SL_IID_PLAY || ids[i] == SL_IID_BUFFERQUEUE;
        // Without a required array every id counts as required. An unknown id marked as not
        // required is passed over here, and asking the player for it later returns
        // SL_RESULT_FEATURE_UNSUPPORTED.
        bool needed = !required || required[i] != SL_BOOLEAN_FALSE;
        if (!known && needed) return SL_RESULT_FEATURE_UNSUPPORTED;
    }
    return SL_RESULT_SUCCESS;
}

}  // namespace

const SLEngineItf_ EngineObject::kEngineTable = {&EngineObject::CreateAudioPlayer, &EngineObject::CreateOutputMix};

EngineObject::EngineObject() : Object(Kind::kEngine), m_engine{&kEngineTable, this} {}

SLresult EngineObject::OnGetInterface(Shared& shared, SLInterfaceID iid, void* out) {
    // Object::GetInterface has already checked that the engine is realized and holds the shared
    // mutex.
    if (iid != SL_IID_ENGINE) return SL_RESULT_FEATURE_UNSUPPORTED;
    if (Fails(shared, Step::kEngineInterface)) return SL_RESULT_RESOURCE_ERROR;
    *static_cast<SLEngineItf*>(out) = m_engine.Handle();
    return SL_RESULT_SUCCESS;
}

SLresult EngineObject::CreateAudioPlayer(SLEngineItf self, SLObjectItf* player, SLDataSource* source, SLDataSink* sink,
                                         SLuint32 count, const SLInterfaceID* ids, const SLboolean* required) {
    EngineObject* engine = InterfaceSlot<SLEngineItf_, EngineObject>::OwnerOf(self);
    if (!engine || !player) return SL_RESULT_PARAMETER_INVALID;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    PlayerFormat format;
    SLresult result = CheckPlayerRoute(engine, source, sink, format);
    if (result == SL_RESULT_SUCCESS) result = CheckInterfaces(count, ids, required);
    if (result != SL_RESULT_SUCCESS) return result;
    // Asked only after the arguments have passed, so a call with a bad route or interface list
    // returns its own error and never reaches this step.
    if (Fails(shared, Step::kCreatePlayer)) return SL_RESULT_MEMORY_FAILURE;
    // The nothrow form gives null when memory runs out, which becomes a result code. The caller's
    // handle is written only on success.
    auto* made = new (std::nothrow) AudioPlayer(format);
    if (!made) return SL_RESULT_MEMORY_FAILURE;
    NoteCreated(shared, Kind::kPlayer);
    *player = made->Handle();
    return SL_RESULT_SUCCESS;
}

SLresult EngineObject::CreateOutputMix(SLEngineItf self, SLObjectItf* mix, SLuint32 count, const SLInterfaceID*,
                                       const SLboolean*) {
    EngineObject* engine = InterfaceSlot<SLEngineItf_, EngineObject>::OwnerOf(self);
    if (!engine || !mix) return SL_RESULT_PARAMETER_INVALID;
    if (count > 0) return SL_RESULT_FEATURE_UNSUPPORTED;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (Fails(shared, Step::kCreateOutputMix)) return SL_RESULT_MEMORY_FAILURE;
    // The mix is given its engine so that CheckPlayerRoute can refuse a mix that belongs to
    // another one.
    auto* made = new (std::nothrow) OutputMix(engine);
    if (!made) return SL_RESULT_MEMORY_FAILURE;
    NoteCreated(shared, Kind::kOutputMix);
    *mix = made->Handle();
    return SL_RESULT_SUCCESS;
}

}  // namespace opensles

extern "C" SLresult slCreateEngine(SLObjectItf* engine, SLuint32 numOptions, const SLEngineOption*,
                                   SLuint32 numInterfaces, const SLInterfaceID*, const SLboolean*) {
    using namespace opensles;
    if (!engine) return SL_RESULT_PARAMETER_INVALID;
    // The option and interface arrays are never read; any nonzero count is refused.
    if (numOptions > 0 || numInterfaces > 0) return SL_RESULT_FEATURE_UNSUPPORTED;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (Fails(shared, Step::kCreateEngine)) return SL_RESULT_MEMORY_FAILURE;
    auto* made = new (std::nothrow) EngineObject();
    if (!made) return SL_RESULT_MEMORY_FAILURE;
    Object::NoteCreated(shared, Object::Kind::kEngine);
    *engine = made->Handle();
    return SL_RESULT_SUCCESS;
}

// DefineSound (14) and StartSound (15). Both only do their work while a sound handler is
// installed: without one a DefineSound keeps nothing and a StartSound finds no sample, so
// the tag is dropped without a word.

#include <cstring>

#include "swf/core/AdpcmDecoder.h"
#include "swf/core/Log.h"
#include "swf/core/MemBuf.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/SoundHandler.h"
#include "swf/core/SoundSample.h"
#include "swf/core/StartSoundTag.h"
#include "swf/core/Stream.h"
#include "swf/core/TimelineTagLoaders.h"
#include "swf/runtime/File.h"

namespace swf {

namespace {

// The samples the rest of the tag can code: a declared count beyond that would decode the
// following tags' bytes as sound.
int adpcmSampleCount(Stream* in, uint32_t declared, int channels, int id) {
    // The data still unread in this tag, in bits; 64-bit arithmetic keeps the multiplication by 8
    // from overflowing.
    const int64_t bits = int64_t(in->getTagEndPosition() - in->getPosition()) * 8;
    const int64_t most = maxAdpcmSamples(bits, channels);
    if (int64_t(declared) <= most) return static_cast<int>(declared);
    logError("define_sound_loader: sound %d declares %u samples, its data codes at most %lld\n", id, declared,
             static_cast<long long>(most));
    return static_cast<int>(most);
}

}  // namespace

void define_sound_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    // These four fields fill exactly one byte: 0x2F reads as format 2, rate index 3, sixteen bits,
    // stereo.
    const int format = in->readUInt(4);
    const int rateIndex = in->readUInt(2);
    const bool sixteenBits = in->readUInt(1) != 0;
    const bool stereo = in->readUInt(1) != 0;
    const uint32_t declared = static_cast<uint32_t>(in->readU32());

    SoundHandler* handler = getInstalledSoundHandler();
    if (!handler) return;

    const int channels = stereo ? 2 : 1;
    MemBuf data;
    // The handler takes the count as an int, so a larger declared count is held at INT32_MAX.
    int sampleCount = declared > INT32_MAX ? INT32_MAX : static_cast<int>(declared);
    int passedFormat = format;
    if (format == SoundHandler::FORMAT_ADPCM) {
        sampleCount = adpcmSampleCount(in, declared, channels, id);
        // Decoded samples take two bytes per channel: 1000 stereo samples need 4000 bytes.
        const int64_t bytes = int64_t(sampleCount) * channels * 2;
        if (!data.resize(static_cast<int>(bytes))) {
            logError("define_sound_loader: no memory for the %lld bytes of sound %d\n", static_cast<long long>(bytes),
                     id);
            return;
        }
        decodeSwfAdpcm(in, sampleCount, channels, reinterpret_cast<int16_t*>(data.data()));
        passedFormat = SoundHandler::FORMAT_NATIVE16;
    } else {
        // The header ends on a byte boundary, so the rest of the tag can be read straight from the
        // file behind the stream. With nothing left, data stays empty and createSound gets a null
        // pointer.
        const int bytes = in->getTagEndPosition() - in->getPosition();
        if (bytes > 0 && data.resize(bytes)) {
            const int got = in->getFile()->read(data.data(), bytes);
            // Clears what the file could not deliver, counting a negative result as 0: with 100
            // bytes wanted and 60 read, the last 40 become zeros.
            if (got < bytes) std::memset(data.data() + (got > 0 ? got : 0), 0, bytes - (got > 0 ? got : 0));
        }
        // Format 0 keeps its code even at sixteen bits, as does 8-bit data in format 3.
        if (format == SoundHandler::FORMAT_UNCOMPRESSED && sixteenBits) passedFormat = SoundHandler::FORMAT_NATIVE16;
    }

    const int handle = handler->createSound(data.size() > 0 ? data.data() : nullptr, data.size(), sampleCount,
                                            passedFormat, get_sample_rate(rateIndex), stereo);
    // The new sample has no reference yet and is handed over here. A sprite refuses it and frees
    // it, and its destructor then deletes the handler's sound.
    movie->addSoundSample(id, new SoundSample(movie->getPlayer(), handle));
}

void start_sound_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    // A sprite passes this lookup to its parent, so a StartSound inside a sprite finds sounds
    // defined outside it.
    SoundSample* sample = movie->getSoundSample(id);
    if (!sample) {
        if (getInstalledSoundHandler()) logError("start_sound_loader: sound_id %d is not defined\n", id);
        return;
    }
    start_sound_tag* tag = new start_sound_tag();
    tag->read(in, tagType, movie, sample);
    // The tag is handed over and must not be used afterwards: a sprite deletes it at once when it
    // cannot store it.
    movie->addExecuteTag(tag);
}

}  // namespace swf

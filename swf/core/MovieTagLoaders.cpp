// The tags about the movie itself and its timeline's names: End and Protect, FrameLabel,
// DefineSceneAndFrameLabelData, FileAttributes, DebugID, EnableDebugger, Metadata,
// SetTabIndex, and the stream-sound tags, which only a sound handler would take.

#include "swf/core/Log.h"
#include "swf/core/MemBuf.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/SoundHandler.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaders.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/File.h"
#include "swf/runtime/Player.h"

namespace swf {

namespace {

enum FileAttributeBits { HAS_METADATA = 0x10, ACTIONSCRIPT_3 = 0x08 };

constexpr int kMp3Format = 2;

bool moreEntries(Stream* in, int done, int count) {
    return done < count && in->getPosition() < in->getTagEndPosition();
}

// An encoded count; outside data, so the loops that use it also stop at the tag's end.
int readCount(Stream* in) {
    const int count = in->readVU32();
    return count < 0 ? INT32_MAX : count;
}

}  // namespace

void end_loader(Stream*, int, MovieDefinitionSub*) {}

void null_loader(Stream*, int, MovieDefinitionSub*) {}

void frame_label_loader(Stream* in, int, MovieDefinitionSub* movie) {
    String label;
    in->readString(&label);
    movie->addFrameName(label.c_str());
}

void define_scene_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int scenes = readCount(in);
    for (int i = 0; moreEntries(in, i, scenes); ++i) {
        const int offset = in->readVU32();
        String name;
        in->readString(&name);
        movie->addScene(offset, name);
    }
    const int labels = readCount(in);
    for (int i = 0; moreEntries(in, i, labels); ++i) {
        const int frame = in->readVU32();
        String label;
        in->readString(&label);
        movie->addFrameLabel(frame, label);
    }
}

void define_file_attribute_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int flags = in->readU8();
    in->readUInt(24);
    const bool as3 = (flags & ACTIONSCRIPT_3) != 0;
    movie->setFileAttributes((flags & HAS_METADATA) != 0, as3);
    if (!as3) return;
    if (Player* player = movie->getPlayer()) player->setAS3(true);
}

void define_debug_id_loader(Stream* in, int, MovieDefinitionSub* movie) {
    if (!movie->is(AS_MOVIE_DEF)) return;
    unsigned char id[16];
    for (unsigned char& byte : id) byte = static_cast<unsigned char>(in->readU8());
    static_cast<MovieDefImpl*>(movie)->setDebugId(id);
}

void define_enable_debugger_loader(Stream* in, int tagType, MovieDefinitionSub*) {
    if (tagType == 64) in->readU16();
    String password;
    in->readString(&password);
}

void define_metadata_loader(Stream* in, int, MovieDefinitionSub*) {
    String metadata;
    in->readString(&metadata);
}

void define_tabindex_loader(Stream* in, int, MovieDefinitionSub*) {
    in->readU16();
    in->readU16();
}

void sound_stream_head_loader(Stream* in, int, MovieDefinitionSub* movie) {
    in->readU8();  // playback settings
    const int format = in->readUInt(4);
    const int rateIndex = in->readUInt(2);
    in->readUInt(1);  // sample size
    const bool stereo = in->readUInt(1) != 0;
    const int sampleCount = in->readU16();
    if (format == kMp3Format) in->readS16();  // latency seek
    SoundHandler* handler = getSoundHandler();
    if (!handler) return;
    const int id = handler->createSound(nullptr, 0, sampleCount, format, get_sample_rate(rateIndex), stereo);
    movie->setStreamSound(id, format);
}

void sound_stream_block_loader(Stream* in, int, MovieDefinitionSub* movie) {
    // Blocks belong to the stream sound that the sound handler made for the head.
    const int id = movie->getStreamSoundId();
    if (id < 0) return;
    if (movie->getStreamSoundFirstFrame() < 0) movie->setStreamSoundFirstFrame(movie->getLoadingFrame());
    if (movie->getStreamSoundFormat() == kMp3Format) {
        in->readU16();  // samples in the block
        in->readS16();  // seek
    }
    const int bytes = in->getTagEndPosition() - in->getPosition();
    MemBuf block;
    if (bytes <= 0 || !block.resize(bytes)) return;
    const int got = in->getFile()->read(block.data(), bytes);
    if (SoundHandler* handler = getSoundHandler()) handler->appendSound(id, block.data(), got > 0 ? got : 0);
}

}  // namespace swf

// The tags about the movie itself and its timeline's names: End and Protect, FrameLabel,
// DefineSceneAndFrameLabelData, FileAttributes, DebugID, EnableDebugger, Metadata,
// SetTabIndex, and the stream-sound tags, which are read past.

#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaders.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"

namespace swf {

namespace {

enum FileAttributeBits { HAS_METADATA = 0x10, ACTIONSCRIPT_3 = 0x08 };

constexpr int kAdpcmFormat = 2;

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

void sound_stream_head_loader(Stream* in, int, MovieDefinitionSub*) {
    in->readU8();  // playback settings
    const int format = in->readUInt(4);
    in->readUInt(2);  // rate
    in->readUInt(1);  // sample size
    in->readUInt(1);  // stereo
    in->readU16();    // samples per block
    if (format == kAdpcmFormat) in->readS16();  // latency seek
    // The samples would be made by the sound handler, and none is installed: the
    // movie keeps no stream sound.
}

void sound_stream_block_loader(Stream*, int, MovieDefinitionSub* movie) {
    // Blocks belong to the stream sound that the sound handler made for the head.
    if (movie->getStreamSoundId() < 0) return;
    if (movie->getStreamSoundFirstFrame() < 0) movie->setStreamSoundFirstFrame(movie->getLoadingFrame());
}

}  // namespace swf

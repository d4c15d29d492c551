// DefineVideoStream (60) and VideoFrame (61).

#include "swf/core/CharacterDef.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Stream.h"
#include "swf/core/TimelineTagLoaders.h"
#include "swf/core/TypeIds.h"
#include "swf/core/VideoStreamDefinition.h"

namespace swf {

// Registers video streams and passes later frame tags to them. Each loader takes the leading
// character id off the tag and leaves the rest to the definition's read. A stream must be added
// before its frames arrive, since they find it by that id.
void define_video_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    VideoStreamDefinition* video = new VideoStreamDefinition(movie->getPlayer());
    video->read(in, tagType, movie);
    movie->addCharacter(id, video);
}

void video_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    CharacterDef* def = movie->getCharacterDef(id);
    // The id may belong to another kind of character, and the cast below relies on this test.
    if (!def || !def->is(AS_VIDEO_DEF)) {
        logError("video_loader: character %d is not a video stream; VideoFrame ignored\n", id);
        return;
    }
    static_cast<VideoStreamDefinition*>(def)->read(in, tagType, movie);
}

}  // namespace swf

// The display-list tags of a timeline: PlaceObject (4), PlaceObject2 (26), PlaceObject3
// (70), RemoveObject (5), RemoveObject2 (28) and SetBackgroundColor (9).

#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/PlaceObject2.h"
#include "swf/core/RemoveObject2.h"
#include "swf/core/SetBackgroundColor.h"
#include "swf/core/Stream.h"
#include "swf/core/TimelineTagLoaders.h"

namespace swf {

namespace {

constexpr int kRemoveObject = 5;

}  // namespace

void place_object_2_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    // The tag type and the movie's version go along because both decide the layout that read()
    // expects.
    movie->addExecuteTag(PlaceObject2::read(movie->getPlayer(), in, tagType, movie->getVersion(), movie));
}

void remove_object_2_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    // Only code 5 stores a character id, and it stands before the depth; for code 28 the id stays
    // -1.
    int id = -1;
    if (tagType == kRemoveObject) id = in->readU16();
    const int depth = in->readU16();
    movie->addExecuteTag(new remove_object_2(depth, id));
}

void set_background_color_loader(Stream* in, int, MovieDefinitionSub* movie) {
    // The tag holds just red, green and blue, so the alpha of 255 has to be set beforehand.
    Color color(255, 255, 255, 255);
    color.read_rgb(in);
    movie->addExecuteTag(new set_background_color(color));
}

}  // namespace swf

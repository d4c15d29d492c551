#pragma once
// The loaders of the tags a timeline runs or places: place and remove tags, the
// background colour, sprites, buttons and their sounds, movie sounds and StartSound,
// video streams and their frames. Each reads the rest of one tag into the definition
// being loaded (a movie or a sprite); problems are lines of the player log.

namespace swf {

class MovieDefinitionSub;
class Stream;

// PlaceObject (4), PlaceObject2 (26), PlaceObject3 (70).
void place_object_2_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
// RemoveObject (5), RemoveObject2 (28).
void remove_object_2_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
// SetBackgroundColor (9).
void set_background_color_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
// DefineSprite (39).
void sprite_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
// DefineButton (7), DefineButton2 (34).
void button_character_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
// DefineButtonSound (17).
void button_sound_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
// DefineSound (14), StartSound (15).
void define_sound_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void start_sound_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
// DefineVideoStream (60), VideoFrame (61).
void define_video_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void video_loader(Stream* in, int tagType, MovieDefinitionSub* movie);

}  // namespace swf

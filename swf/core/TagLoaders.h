#pragma once
// The tag loaders of the shape, morph-shape, font (with its info, align zones and name),
// text, edit-text, bitmap, export, import, symbol-class, bytecode, label, scene,
// file-attribute, metadata and stream-sound tags, and of this system's own native image
// tag (200). Each reads the rest of one tag from the stream and adds what it
// found to the definition; it may read less than its tag holds (the tag loop moves to
// the tag's end afterwards). Problems are lines of the player log.

namespace swf {

class BitmapCharacterDef;
class MovieDefinitionSub;
class Stream;
class String;

// Codes that carry nothing for the player: End (0), Protect (24).
void end_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void null_loader(Stream* in, int tagType, MovieDefinitionSub* movie);

// Shapes, fonts, static and edit texts and morph shapes: each reads its definition and
// adds it to the movie's dictionary.
void define_shape_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_font_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_text_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_edit_text_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_shape_morph_loader(Stream* in, int tagType, MovieDefinitionSub* movie);

// Fonts and text settings.
void define_font_info_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_font_alignzones(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_font_name(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_csm_textsetting_loader(Stream* in, int tagType, MovieDefinitionSub* movie);

// Bitmaps.
void define_bits_jpeg_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void jpeg_tables_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_bits_jpeg2_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_bits_jpeg3_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_bits_lossless_2_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_native_image_loader(Stream* in, int tagType, MovieDefinitionSub* movie);

// Exports, imports and ActionScript 3 classes.
void export_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void import_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void symbol_class_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_abc_loader(Stream* in, int tagType, MovieDefinitionSub* movie);

// Labels, scenes and the movie's own attributes.
void frame_label_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_scene_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_file_attribute_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_debug_id_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_enable_debugger_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_metadata_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void define_tabindex_loader(Stream* in, int tagType, MovieDefinitionSub* movie);

// Stream sound (18, 45, 19): read past; the sound handler would take the blocks.
void sound_stream_head_loader(Stream* in, int tagType, MovieDefinitionSub* movie);
void sound_stream_block_loader(Stream* in, int tagType, MovieDefinitionSub* movie);

// Lets the host replace an exported or class-bound bitmap by a texture of that name.
void substitute_bitmap_character(const String& name, BitmapCharacterDef* bitmap, MovieDefinitionSub* movie);

}  // namespace swf

/*
 * Maps tag codes to loader functions through one heap-allocated hash table that is created when
 * first written or sized. ensureLoadersRegistered fills an empty table from a constant list;
 * further registrations add entries or replace them, and a lookup never creates the table. After
 * clearsTagLoaders the next registration starts again from an empty table.
 */
#include "swf/core/TagLoaderRegistry.h"

#include "swf/core/Hash.h"
#include "swf/core/TagLoaders.h"
#include "swf/vm/DoAction.h"

namespace swf {

namespace {

// A lower bound for sizing, not a limit on the number of loaders.
constexpr int kRegistrySize = 96;

hash<int, TagLoader>* g_loaders = nullptr;

hash<int, TagLoader>& loaders() {
    if (!g_loaders) g_loaders = new (malloc_internal(sizeof(hash<int, TagLoader>), MemHint_None)) hash<int, TagLoader>();
    return *g_loaders;
}

struct Registration {
    int code;
    TagLoader loader;
};

// The loaders of the movie-loading tags and of the action blocks. The other timeline tags
// (place, remove, background colour, sprites, buttons, sounds and video) register with
// their readers.
const Registration kLoaders[] = {
    {0, end_loader},
    {2, define_shape_loader},
    {22, define_shape_loader},
    {32, define_shape_loader},
    {83, define_shape_loader},
    {6, define_bits_jpeg_loader},
    {8, jpeg_tables_loader},
    {10, define_font_loader},
    {48, define_font_loader},
    {75, define_font_loader},
    {11, define_text_loader},
    {12, do_action_loader},
    {33, define_text_loader},
    {13, define_font_info_loader},
    {62, define_font_info_loader},
    {18, sound_stream_head_loader},
    {45, sound_stream_head_loader},
    {19, sound_stream_block_loader},
    {20, define_bits_lossless_2_loader},
    {36, define_bits_lossless_2_loader},
    {21, define_bits_jpeg2_loader},
    {24, null_loader},
    {35, define_bits_jpeg3_loader},
    {37, define_edit_text_loader},
    {43, frame_label_loader},
    {46, define_shape_morph_loader},
    {84, define_shape_morph_loader},
    {56, export_loader},
    {57, import_loader},
    {58, define_enable_debugger_loader},
    {59, do_init_action_loader},
    {64, define_enable_debugger_loader},
    {63, define_debug_id_loader},
    {66, define_tabindex_loader},
    {69, define_file_attribute_loader},
    {73, define_font_alignzones},
    {74, define_csm_textsetting_loader},
    {76, symbol_class_loader},
    {77, define_metadata_loader},
    {82, define_abc_loader},
    {86, define_scene_loader},
    {88, define_font_name},
    {200, define_native_image_loader},
};

}  // namespace

void register_tag_loader(int code, TagLoader loader) {
    // Null loaders are dropped here, so a code found in the table has a non-null function behind
    // it.
    if (!loader) return;
    loaders()[code] = loader;
}

bool getTagLoader(int code, TagLoader* out) {
    // Tests the pointer directly instead of calling loaders(), so a lookup before registration or
    // after clearing allocates nothing and leaves *out untouched.
    if (!g_loaders) return false;
    return g_loaders->get(code, out);
}

bool isTagLoadersInitialized() {
    hash<int, TagLoader>& table = loaders();
    const int count = table.size() > kRegistrySize ? table.size() : kRegistrySize;
    // Asks for one and a half times the larger of 96 and the current size: 144 for an empty table,
    // 150 for 100 entries. This runs on every call, and the call creates the table even when the
    // answer is false.
    table.set_raw_capacity(count * 3 / 2);
    return table.size() > 0;
}

void ensureLoadersRegistered() {
    // A single entry already in the table counts as initialized and skips the whole list.
    if (isTagLoadersInitialized()) return;
    for (const Registration& entry : kLoaders) register_tag_loader(entry.code, entry.loader);
}

void clearsTagLoaders() {
    destruct(g_loaders);
    // With the pointer null, getTagLoader answers false and loaders() builds a new table instead
    // of using the destroyed one.
    g_loaders = nullptr;
}

}  // namespace swf

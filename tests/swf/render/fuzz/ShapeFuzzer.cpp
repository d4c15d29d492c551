// Fuzzes the shape reader and the tessellator over outside input: the first byte picks
// the tag (its low three bits: DefineShape, DefineShape2, DefineShape3, DefineShape4,
// DefineMorphShape, DefineMorphShape2) and edge anti-aliasing (0x08); the rest is the
// tag's body after the character id. The record is read into its definition, tested
// for hits and tessellated at three scales; a morph is first taken to another ratio.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "swf/core/Character.h"
#include "swf/core/Library.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Stream.h"
#include "swf/render/MeshSet.h"
#include "swf/render/Morph2CharacterDef.h"
#include "swf/render/TessellationSettings.h"
#include "swf/runtime/File.h"
#include "swf/runtime/Player.h"

using namespace swf;

namespace {

constexpr int kTagTypes[8] = {2, 22, 32, 83, 46, 84, 32, 84};

void exercise(ShapeCharacterDef& shape) {
    for (const float x : {0.0f, 1.0f, 50.0f}) shape.pointTestLocal(x, x);
    // The tolerances of a screen pixel at scales 1/50, 1 and 50.
    for (const float tolerance : {0.75f * 50, 0.75f, 0.75f / 50}) {
        MeshSet set(shape, tolerance);
        (void)set.getLayerCount();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        initialize(InitializationParameters());
        return true;
    }();
    (void)started;
    if (size < 1) return 0;
    const int tagType = kTagTypes[data[0] & 0x07];
    setEdgeAntiAliasingEnabled((data[0] & 0x08) != 0);
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (bytes.empty()) bytes.push_back(0);
    {
        smart_ptr<Player> player = new Player();
        smart_ptr<MovieDefImpl> movie = new MovieDefImpl(player.get_ptr(), 0, 0, String("fuzz.swf"));
        File file(fmemopen(bytes.data(), bytes.size(), "rb"));
        Stream in(&file, false);
        if (tagType == 46 || tagType == 84) {
            smart_ptr<Morph2CharacterDef> morph = new Morph2CharacterDef(player.get_ptr());
            morph->read(&in, tagType, true, movie.get_ptr());
            smart_ptr<Character> instance = morph->createCharacterInstance(nullptr, 1);
            instance->setRatio(0.5f);
            morph->display(instance.get_ptr());
            exercise(*morph);
        } else {
            smart_ptr<ShapeCharacterDef> shape = new ShapeCharacterDef(player.get_ptr());
            shape->read(&in, tagType, true, movie.get_ptr());
            exercise(*shape);
        }
        player->clearHeap();
    }
    return 0;
}

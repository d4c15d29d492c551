#pragma once
// Conversion of the skeletal runtime's XML data (data version "2.3") to the binary forms
// CBinDataParser reads. The first element of the document is converted.
//
// Skeleton: the root's "version", "name" and "frameRate"; its "armature" elements with
// their "bone", "skin" (of "slot" of "display") and "animation" (of main "frame" and
// "timeline" of "frame") children; "transform" and "colorTransform" children carry poses
// and colours. Atlas: the root's "name" and "imagePath" and its "SubTexture" regions.
//
// Every armature, bone, skin, slot, display, animation, timeline and sub-texture needs a
// "name", and every slot a "parent": without one the conversion stops with a reason, as
// it does for a document that does not parse, has no element, or has more displays in a
// slot or animations in an armature than the form can count.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dbonesxml {

bool convertSkeleton(const char* xml, size_t size, std::vector<uint8_t>& out, std::string& failure);
bool convertTextureAtlas(const char* xml, size_t size, std::vector<uint8_t>& out, std::string& failure);

// The code of an event text in the frames: "fadeIn" 101 to "fadeOutComplete" 107, any
// other text 0xFFFF (no event).
uint16_t eventCode(const char* text);

}  // namespace dbonesxml

#pragma once
// Installs the device-font provider (FreeType with its glyph atlas) and the ".fnt"
// bitmap-font provider in the library services, so that every player context made from
// then on has them. Only the glyph-provider services change (making and ending each
// provider, and finding its atlas): the render back end and the other services stay as
// they were installed.

namespace swf {

void installGlyphProviders();

}  // namespace swf

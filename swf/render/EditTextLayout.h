#pragma once
// What the edit field's layout shares beyond the field: a glyph that no font has is
// logged the first ten times in the life of the process.

namespace swf {

// Counts the warnings from the start again (for tests).
void resetMissingGlyphWarnings();

}  // namespace swf

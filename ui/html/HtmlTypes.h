#pragma once
// The rich text's shared conventions: alignments, width units and colours. Rich-text
// coordinates are integers in points, x to the right and y downwards, each cell's
// position relative to its parent.

#include "platform/engine/Geometry.h"

enum HAlign { HALIGN_LEFT = 0, HALIGN_RIGHT = 1, HALIGN_CENTER = 2, HALIGN_JUSTIFY = 3 };

enum VAlign { VALIGN_TOP = 0, VALIGN_BOTTOM = 1, VALIGN_MIDDLE = 2 };

enum HtmlUnit { HTML_UNIT_PIXELS = 0, HTML_UNIT_PERCENT = 1 };

// Colours of the markup: red, green, blue and alpha bytes.
typedef engine::Color4B HtmlColor;

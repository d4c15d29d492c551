#pragma once
// Movies and tag bodies that ask the player for as much work or memory as their bytes
// allow, written for tests at a small size and at full size for measuring swfrun: shapes
// of deep curves, a self-crossing star, many one-edge runs and many style groups, a
// script drawing random lines, many instances of one morph at different ratios, huge
// bitmaps from tiny zlib streams and fonts whose glyph offsets all name one shape. The
// stage of each movie is 400 x 400 pixels; random points come from a fixed seed.

#include <cstdint>
#include <vector>

namespace testsupport {

typedef std::vector<uint8_t> Bytes;

// DefineShape3 bodies with one red fill (and, for the curves, a black line).
// A closed path of curves whose control points lie about 60,000 twips off their chords.
Bytes deepCurvesShape(int id, int curves);
// One polygon of an odd number of points, each edge joining points half way round.
Bytes starShape(int id, int points);
// One path through `points` random points of the stage (as a script's lineTo calls draw it).
Bytes scribbleShape(int id, int points);
// `runs` paths of one straight edge each between random points, all of fill style 1.
Bytes manyRunsShape(int id, int runs);
// `groups` new-styles records, each bringing one fill and followed by a square in it.
Bytes manyGroupsShape(int id, int groups);

// A movie that places the shape (a body of the tag type) at depth 1, scaled by `scale`
// (below 32,768) about the stage's top left corner.
Bytes shapeMovie(int tagType, const Bytes& shapeBody, double scale = 1.0);
// An ActionScript 2 movie whose first frame draws a fill of `lines` lineTo calls to
// random points of the stage into an empty clip.
Bytes scriptedLinesMovie(int lines);
// A morph from a circle of curves to a square, placed `instances` times in a grid, each
// at its own ratio.
Bytes morphInstancesMovie(int instances);
// `count` DefineBitsLossless2 tags of side x side pixels whose zlib stream is its two
// header bytes, each placed once.
Bytes hugeBitmapsMovie(int count, int side);

// A glyph outline (a SHAPE record) of `edges` straight edges.
Bytes longGlyph(int edges);
// DefineFont and DefineFont2 (wide offsets) bodies of `glyphs` glyphs whose offsets all
// name the one glyph outline after the table.
Bytes oneShapeFontBody(int id, int glyphs, const Bytes& glyph);
Bytes oneShapeFont2Body(int id, int glyphs, const Bytes& glyph);
// DefineFont2 whose offsets name glyphs one byte apart inside one run of 0xFF bytes,
// which reads as straight edges from every byte.
Bytes overlappingGlyphsFont2Body(int id, int glyphs, int runBytes);
// A movie holding the font tag (code and body) and nothing else.
Bytes fontMovie(int tagCode, const Bytes& fontBody);

}  // namespace testsupport

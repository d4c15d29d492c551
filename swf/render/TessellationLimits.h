#pragma once
// What one tessellation of one shape may cost, so that any outline a movie or a script
// gives is drawn within a frame: the points its curves flatten into (the tolerance is
// coarsened until they fit), and for each fill handed to the GLU tesselator the records
// of one run (the points fed and the vertices its crossings make), the crossings of all
// runs together and the edge pairs the sweep over them meets. Outlines past these limits
// are drawn with fewer points. Process-wide, like the other switches of shape drawing;
// tests set smaller limits to build small hostile shapes.

namespace swf {

struct TessellationLimits {
    // Flattened points of all the styles of one shape.
    int m_flattenedPoints = 1 << 16;
    // Records of one tesselator run: every point fed and every vertex a crossing makes.
    int m_runRecords = 8192;
    // Crossings of the edges of all the fills of one shape.
    int m_crossings = 1 << 14;
    // Pairs of edges that overlap along x, over all the fills of one shape: what the
    // tesselator's sweep costs beyond its points.
    long long m_sweepPairs = 1LL << 24;
};

const TessellationLimits& getTessellationLimits();
// Limits below 1 are taken as 1.
void setTessellationLimits(const TessellationLimits& limits);

}  // namespace swf

/*
 * Reads glyph outlines by stream position, remembers each with the position where its record
 * ended, and counts edges until a limit fixed at construction is passed.
 */
#include "swf/render/GlyphReader.h"

#include "swf/core/Log.h"
#include "swf/core/Stream.h"
#include "swf/render/ShapeCharacterDef.h"

namespace swf {

namespace {

int g_edgeLimit = GlyphReader::kDefaultEdgeLimit;

long long edgesOf(const ShapeCharacterDef& glyph) {
    long long edges = 0;
    for (const Path& path : glyph.getPaths()) edges += path.m_edges.size();
    return edges;
}

}  // namespace

int GlyphReader::getEdgeLimit() { return g_edgeLimit; }

void GlyphReader::setEdgeLimit(int limit) { g_edgeLimit = limit > 0 ? limit : 1; }

GlyphReader::GlyphReader(Player* player, Stream* in, int end, int shapeTag, MovieDefinitionSub* movie)
    : m_player(player), m_in(in), m_end(end), m_shapeTag(shapeTag), m_movie(movie), m_limit(g_edgeLimit) {}

smart_ptr<ShapeCharacterDef> GlyphReader::read(int position) {
    if (position < 0 || position >= m_end || isExhausted()) return new ShapeCharacterDef(m_player);
    ReadGlyph known;
    if (m_read.get(position, &known)) {
        // The stream has to move even though nothing is read, since a caller may go on from the
        // end of the outline.
        m_in->setPosition(known.m_end);
        return known.m_glyph;
    }
    ShapeCharacterDef* glyph = new ShapeCharacterDef(m_player);
    m_in->setPosition(position);
    glyph->read(m_in, m_shapeTag, false, m_movie);
    known.m_glyph = glyph;
    known.m_end = m_in->getPosition();
    m_read.add(position, known);
    // Counted after the whole outline is read, so the one that crosses the limit is kept: with a
    // limit of 100, outlines of 60 and 50 edges both come back whole.
    m_edges += edgesOf(*glyph);
    if (isExhausted())
        logError("error: a font's glyphs pass %d edges; the glyphs after them are empty\n", m_limit);
    return known.m_glyph;
}

}  // namespace swf

#pragma once
// Reads the glyph outlines of one font tag. A font's offsets may all name one outline: an
// outline read once is shared by every glyph whose offset names it (the stream is left
// where reading it ended, as if it had been read again), and the edges read for one font
// are bounded: once they pass the limit, the glyphs still to come are empty (logged once).

#include "swf/core/Hash.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class MovieDefinitionSub;
class Player;
class ShapeCharacterDef;
class Stream;

class GlyphReader {
public:
    // Two million edges: some 32 MB of outlines.
    static constexpr int kDefaultEdgeLimit = 1 << 21;
    static int getEdgeLimit();
    // Below 1 is taken as 1; tests set small limits.
    static void setEdgeLimit(int limit);

    // The outlines lie in the stream before `end` and are read as SHAPE records of the tag
    // type `shapeTag`.
    GlyphReader(Player* player, Stream* in, int end, int shapeTag, MovieDefinitionSub* movie);

    // The outline at the position: an empty one when the position lies outside the tag or
    // the limit was passed.
    smart_ptr<ShapeCharacterDef> read(int position);
    bool isExhausted() const { return m_edges > m_limit; }

private:
    struct ReadGlyph {
        smart_ptr<ShapeCharacterDef> m_glyph;
        int m_end = 0;
    };

    Player* m_player;
    Stream* m_in;
    int m_end;
    int m_shapeTag;
    MovieDefinitionSub* m_movie;
    int m_limit;
    long long m_edges = 0;
    hash<int, ReadGlyph> m_read;
};

}  // namespace swf

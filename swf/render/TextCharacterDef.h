#pragma once
// The definition of static text (DefineText, DefineText2): glyph runs laid out by the
// authoring tool. Positions, heights and advances are kept in pixels (the tag's twips
// divided by 20), the units the glyph drawing works in. Its instances are generic display
// objects that the definition draws.

#include "swf/core/Array.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/Matrix.h"
#include "swf/core/Rect.h"
#include "swf/core/WeakPtr.h"
#include "swf/render/CsmTextSettings.h"
#include "swf/render/TextGlyphRecord.h"

namespace swf {

class MovieDefinitionSub;

class TextCharacterDef : public CharacterDef {
public:
    TextCharacterDef(Player* player, MovieDefinitionSub* movie);
    ~TextCharacterDef() override;

    // The record after the character id; tag 11 gives RGB colours, 33 RGBA.
    void read(Stream* in, int tagType);
    void csmTextSetting(Stream* in, int tagType) override;
    void display(Character* instance) override;
    void getBound(Rect* bound) override;

    MovieDefinitionSub* getMovie() const { return m_movie.get_ptr(); }
    const Rect& getBounds() const { return m_bounds; }
    // As read; the drawing does not apply it.
    const Matrix& getTextMatrix() const { return m_matrix; }
    const array<TextGlyphRecord>& getRecords() const { return m_records; }
    const CsmTextSettings& getCsmTextSettings() const { return m_csm; }

private:
    weak_ptr<MovieDefinitionSub> m_movie;
    Rect m_bounds;
    Matrix m_matrix;
    array<TextGlyphRecord> m_records;
    CsmTextSettings m_csm;
};

}  // namespace swf

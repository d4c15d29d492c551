/*
 * A found font is kept and not looked up again; after a miss the next call searches and logs
 * again.
 */
#include "swf/render/TextGlyphRecord.h"

#include "swf/core/Log.h"
#include "swf/core/MovieDefinitionSub.h"

namespace swf {

void TextStyle::resolveFont(MovieDefinitionSub* movie) {
    if (m_font || !m_fontLookup || !movie) return;
    m_font = movie->getFont(m_fontId);
    if (!m_font) logError("error: text style with undefined font; font_id = %d\n", m_fontId);
}

}  // namespace swf

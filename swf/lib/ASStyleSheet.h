#pragma once
// StyleSheet of both script languages: named class styles parsed from CSS text (see
// CSSReader), which the HTML reader of text fields looks up by the class attribute of its
// p and span elements. Style and property names compare without regard to case.

#include "swf/core/ASObject.h"
#include "swf/core/StringHash.h"

namespace swf {

class ASStyleSheet : public ASObject {
public:
    // Files read by "load" are refused beyond this size.
    static constexpr int kMaxFileSize = 1 << 20;

    struct Style {
        stringi_hash<String> m_properties;
    };
    typedef stringi_hash<Style> StyleTable;

    // An empty sheet whose constructor is ASStyleSheet::ctor.
    explicit ASStyleSheet(Player* player);
    ~ASStyleSheet() override;

    bool is(int typeId) const override;
    // "[object StyleSheet]".
    const char* toString() override;

    StyleTable& getStyles() { return m_styles; }
    const StyleTable& getStyles() const { return m_styles; }
    // The style of that class name, or null.
    const Style* findStyle(const StringI& name) const;

    // The ActionScript 2 constructor (TextField.StyleSheet): a new sheet with init run on
    // it; the sheet is the result.
    static void ctor(const FunctionCall& call);
    // The ActionScript 3 allocator and constructor: init gives this sheet the natives
    // "load" and "parseCSS" (not enumerable).
    static ASObject* newOp(Player* player);
    static void init(const FunctionCall& call);
    // parseCSS(text): parses the text a string argument holds into this sheet; true in
    // every case.
    static void parseCSS(const FunctionCall& call);
    // load(path): reads the CSS file of the package path (as it is, not relative to the
    // movie) and parses it; true when that was done. False for a path outside the
    // package (logged), a missing file or one beyond kMaxFileSize (logged); the sheet
    // keeps its styles then.
    static void load(const FunctionCall& call);

private:
    StyleTable m_styles;
};

}  // namespace swf

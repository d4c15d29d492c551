#include "ui/html/HtmlRenderInterface.h"

namespace {

bool isAsciiLetter(unsigned short unit) { return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z'); }
bool isHighSurrogate(unsigned short unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(unsigned short unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// A binary search over prefix widths: the longest prefix not wider than maxWidth (one
// that measures exactly maxWidth ends the search), always shorter than the whole text.
// Then a prefix ending inside a word of ASCII letters is cut back to just after the last
// unit that is no letter (to nothing when the word starts the text), and one ending
// between the two halves of a surrogate pair loses the first half.
void HtmlRenderInterface::getFitLenght(const engine::FontDefinition& font, const Utf16String& text, int maxWidth,
                                       int& count) {
    size_t lo = 0, hi = text.size(), n = 0;
    for (;;) {
        if (hi - lo <= 1) {
            n = lo;
            break;
        }
        size_t mid = (lo + hi) / 2;
        int width = 0, height = 0;
        getTextExtent(font, text.substr(0, mid), width, height);
        if (width > maxWidth) {
            hi = mid;
        } else if (width < maxWidth) {
            lo = mid;
        } else {
            n = mid;
            break;
        }
    }
    if (n > 0 && isAsciiLetter(text[n]) && isAsciiLetter(text[n - 1])) {
        while (n > 0 && isAsciiLetter(text[n - 1])) --n;
    }
    if (n > 0 && isLowSurrogate(text[n]) && isHighSurrogate(text[n - 1])) --n;
    count = static_cast<int>(n);
}

void HtmlRenderInterface::drawRect(int, int, int, int, const HtmlColor&) {}

void HtmlRenderInterface::drawLine(int, int, int, int, const HtmlColor&) {}

const HtmlColor& HtmlRenderInterface::getHerfPushedColor() {
    static const HtmlColor white(255, 255, 255, 255);
    return white;
}

const HtmlColor& HtmlRenderInterface::getHerfHoverColor() {
    static const HtmlColor white(255, 255, 255, 255);
    return white;
}

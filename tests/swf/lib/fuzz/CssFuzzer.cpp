// Fuzzes the style sheets' CSS reader over outside input: the bytes (up to a first zero)
// are parsed into a sheet, twice so that a parse replaces what one read before, and every
// style read is looked up again by its name.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "swf/core/Library.h"
#include "swf/lib/ASStyleSheet.h"
#include "swf/lib/CSSReader.h"

using namespace swf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A sheet of no player: it lives by its reference count alone.
    static const bool started = [] {
        initialize(InitializationParameters());
        return true;
    }();
    (void)started;
    std::vector<char> text(data, data + size);
    text.push_back(0);
    smart_ptr<ASStyleSheet> sheet = new ASStyleSheet(nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        CSSReader::parse(*sheet, text.data());
        for (auto it = sheet->getStyles().begin(); it != sheet->getStyles().end(); ++it) {
            const ASStyleSheet::Style* style = sheet->findStyle(it->first);
            if (!style) __builtin_trap();
        }
    }
    return 0;
}

// Rich-text markup from outside (chat, server messages) is parsed, laid out at several
// widths, drawn and hit-tested on the fake renderer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/ui/HtmlTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::ScopedHtmlSystem* system = new testsupport::ScopedHtmlSystem;
    (void)system;
    testsupport::FakePage fake;
    fake.renderer.images["a.png"] = {30, 20};
    std::string markup(reinterpret_cast<const char*>(data), size);
    fake.show(markup, 300);
    fake.page.draw(0, 2147483647);
    std::string href, value;
    int id = 0;
    fake.page.getHerf(5, 5, href, value, id);
    fake.page.setPageWidth(37);
    fake.page.layout(true);
    fake.page.setPageWidth(0);
    fake.page.layout(false);
    fake.page.setMask(1);
    fake.page.setPageWidth(1000);
    fake.page.layout(true);
    fake.page.draw(10, 50);
    return 0;
}

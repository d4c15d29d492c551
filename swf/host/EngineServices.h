#pragma once
// What the application shell installs in the player library before its first start: the
// GLES2 render back end as the library's renderer factory, and the device-font and
// bitmap-font glyph providers.

namespace swf {

void installEngineServices();

}  // namespace swf

/*
 * Takes a copy of the library's service table, sets the renderer factory in it and writes it back,
 * so other services keep their values.
 */
#include "swf/host/EngineServices.h"

#include "swf/core/LibraryServices.h"
#include "swf/render/GlyphProviders.h"
#include "swf/render/RenderHandlerGles2.h"

namespace swf {

void installEngineServices() {
    LibraryServices services = getLibraryServices();
    services.createRenderHandler = &createRenderHandler;
    setLibraryServices(services);
    installGlyphProviders();
}

}  // namespace swf

/*
 * Holds the process-wide state of the player library, sets it up and tears it down.
 * setLibraryServices must come before initialize, which takes the render handler factory from the
 * stored services. initialize opens the renderer, registers the built-in methods and creates the
 * default context last; finalize destroys that context first, while the renderer and the method
 * tables still exist.
 */
#include "swf/core/Library.h"

#include "swf/runtime/BuiltinMethods.h"
#include "swf/vm/EventId.h"
#include "swf/core/HostInterface.h"
#include "swf/core/LibraryServices.h"
#include "swf/core/Log.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/lib/ASSprite.h"
#include "swf/lib/ASTextField.h"
#include "swf/lib/LanguageMethods.h"
#include "swf/lib/SharedMethods.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/StandardMember.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASScriptFunction.h"

namespace swf {

namespace {

HostInterface* g_host = nullptr;
PlayerContext* g_defaultContext = nullptr;
RenderHandler* g_renderHandler = nullptr;
LibraryServices g_services;

// The player log's lines go to the host as finished text.
void logToHost(bool error, const char* text, void*) {
    if (g_host) g_host->logMessage(error, text);
}

}  // namespace

RenderHandler* getRenderHandler() { return g_renderHandler; }

void setLibraryServices(const LibraryServices& services) { g_services = services; }

const LibraryServices& getLibraryServices() { return g_services; }

void initialize(const InitializationParameters& params) {
    // The default context doubles as the mark of an initialised library, so a repeated call
    // changes nothing until finalize clears it.
    if (g_defaultContext) return;
    // Set before the log sink, so lines logged during the rest of the start-up reach the host.
    g_host = params.m_hostInterface;
    setLogSink(&logToHost, nullptr);
    if (g_services.createRenderHandler) g_renderHandler = g_services.createRenderHandler(params);
    if (g_renderHandler) g_renderHandler->open();
    registerSpriteMethods();
    registerTextFieldMethods();
    registerAS3FunctionMethods();
    registerScriptFunctionMethods();
    registerLanguageMethods();
    standardMethodMapInit();
    standardPropertyMapInit();
    g_defaultContext = createContext(params);
}

void finalize() {
    destroyContext(g_defaultContext);
    g_defaultContext = nullptr;
    delete g_renderHandler;
    g_renderHandler = nullptr;
    clearsTagLoaders();
    clearStandardFNames();
    clearSharedMethods();
    clearStandardMethodMap();
    clearStandardPropertyMap();
    if (g_services.clearDisasm) g_services.clearDisasm();
}

PlayerContext* createContext(const InitializationParameters& params) {
    return new (MemHint_None) PlayerContext(params);
}

void destroyContext(PlayerContext* context) {
    if (!context) return;
    // Counterpart of the new expression in createContext: the destructor is called by hand, then
    // the memory goes back through free_internal with its size.
    context->~PlayerContext();
    free_internal(context, sizeof(PlayerContext));
}

// Null before initialize and after finalize.
PlayerContext* getDefaultContext() { return g_defaultContext; }

HostInterface* getHostInterface() { return g_host; }

const char* getSwfVersion() { return "UNKNOWN"; }

}  // namespace swf

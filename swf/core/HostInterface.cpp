/*
 * Default answers for a host that overrides nothing: no fonts or textures, discarded log lines,
 * and paths returned unchanged whatever the mode.
 */
#include "swf/core/HostInterface.h"

namespace swf {

HostInterface::~HostInterface() = default;

bool HostInterface::getFont(const FontDescriptor&, FontInfos&) { return false; }

TextureHandle HostInterface::getTexture(const char* name, TextureInfos& out) {
    return getTexture(name, static_cast<Size&>(out));
}

TextureHandle HostInterface::getTexture(const char*, Size&) { return nullptr; }

TextureHandle HostInterface::getTexture(void*) { return nullptr; }

// A null path comes back as an empty string.
String HostInterface::getFile(const char* path, const char*) { return String(path ? path : ""); }

void HostInterface::logMessage(bool, const char*) {}

}  // namespace swf

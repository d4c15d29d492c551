#include "swf/lib/ASLoader.h"

#include "swf/core/Library.h"
#include "swf/core/Size.h"
#include "swf/core/TypeIds.h"

namespace swf {

ASLoader::ASLoader(Player* player) : ASDisplayObjectContainer(player, nullptr, -1, AS_LOADER) {}

ASLoader::~ASLoader() = default;

bool ASLoader::is(int typeId) const { return typeId == AS_LOADER || ASDisplayObjectContainer::is(typeId); }

void ASLoader::loadComplete(TextureHandle texture) {
    HostInterface* host = getHostInterface();
    if (texture && host) host->removeTexture(texture);
}

ASObject* ASLoader::newOp(Player* player) { return new ASLoader(player); }

TextureHandle loadTexture(Player* player, const char* name) {
    HostInterface* host = getHostInterface();
    if (!player || !host || !name) return nullptr;
    Size size;
    return host->getTexture(name, size);
}

}  // namespace swf

#pragma once
// The display object a script loads another movie or a picture into (class Loader):
// a container whose loads are completed through the root's loader manager on the next
// advance. This part gives it its class id and the completion the manager calls.

#include "swf/core/HostInterface.h"
#include "swf/lib/ASDisplayObjectContainer.h"

namespace swf {

class ASLoader : public ASDisplayObjectContainer {
public:
    explicit ASLoader(Player* player);
    ~ASLoader() override;

    bool is(int typeId) const override;

    // The end of a load, with the texture its request fetched (null when there was
    // none). The loader holds no bitmap content yet, so the texture is given back.
    virtual void loadComplete(TextureHandle texture);

    static ASObject* newOp(Player* player);
};

// The host's texture of that file name with one reference for the caller, or null.
TextureHandle loadTexture(Player* player, const char* name);

}  // namespace swf

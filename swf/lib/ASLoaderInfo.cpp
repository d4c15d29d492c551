/*
 * Answers a script's reads of the loader and its content, and leaves events and other members to
 * the dispatcher base. Nothing is cached: each read goes through the weak loader pointer, which is
 * null until setLoader is called.
 */
#include "swf/lib/ASLoaderInfo.h"

#include "swf/core/TypeIds.h"
#include "swf/lib/ASLoader.h"

namespace swf {

ASLoaderInfo::ASLoaderInfo(Player* player) : ASEventDispatcher(player) {}

ASLoaderInfo::~ASLoaderInfo() = default;

bool ASLoaderInfo::is(int typeId) const { return typeId == AS_LOADER_INFO || ASEventDispatcher::is(typeId); }

bool ASLoaderInfo::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_CONTENT: {
            ASLoader* loader = getLoader();
            // Asked of the loader each time, so a later load or unload shows at once.
            result->setObject(loader ? loader->getContent() : nullptr);
            return true;
        }
        case M_LOADER:
            result->setObject(getLoader());
            return true;
        default:
            return ASEventDispatcher::getStandardMember(member, result);
    }
}

ASObject* ASLoaderInfo::newOp(Player* player) { return new ASLoaderInfo(player); }

void ASLoaderInfo::init(const FunctionCall&) {}

}  // namespace swf

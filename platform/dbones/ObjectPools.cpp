// The four pools of the runtime are built when the library loads and last until the
// process exits.

#include "Classes/ObjectPool.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/DisplayNode.h"
#include "platform/dbones/NodeDisplayBridge.h"
#include "platform/dbones/Slot.h"

namespace {

const bool s_poolsBuilt = [] {
    CObjectPool<dbones::Bone>::shardeInstance();
    CObjectPool<dbones::Slot>::shardeInstance();
    CObjectPool<dbones::NodeDisplayBridge>::shardeInstance();
    CObjectPool<dbones::DisplayNode>::shardeInstance();
    return true;
}();

}  // namespace

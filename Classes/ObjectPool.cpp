/*
 * Logs refused pool releases, printing only the pointer's address and never dereferencing it.
 */
#include "Classes/ObjectPool.h"

#include "platform/engine/Log.h"

namespace objectpool {

void reportBadRelease(const void* object) {
    engine::printLog("CObjectPool: %p is no live object of the pool, release refused", object);
}

}  // namespace objectpool

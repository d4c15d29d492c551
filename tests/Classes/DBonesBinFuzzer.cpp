// Feeds arbitrary bytes to both binary readers of the skeletal runtime; a skeleton that
// reads is built into armatures that play each animation for a few steps.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Classes/BinDataParser.h"
#include "platform/dbones/Animation.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/NodeFactory.h"
#include "platform/dbones/SkeletonData.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"

namespace {

// The log keeps its lines until it writes them out; emptied after every input, what one
// input allocates it also frees, and the leak check stays quiet and quick. The lines go
// nowhere: no files directory can be made under /dev/null.
void drainLog() {
    static const bool nowhere = [] {
        engine::Platform::setFilesDir("/dev/null");
        return true;
    }();
    (void)nowhere;
    engine::flushLogBuffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBinDataParser::parseTextureAtlasData(data, size, 1);
    CBinDataParser::parseTextureAtlasData(data, size, 0.5f);
    std::unique_ptr<dbones::SkeletonData> skeleton = CBinDataParser::parseSkeletonData(data, size);
    if (!skeleton) {
        drainLog();
        return 0;
    }

    dbones::NodeFactory* factory = dbones::NodeFactory::create();
    std::shared_ptr<dbones::SkeletonData> shared(std::move(skeleton));
    StringFindKey name("fuzz");
    factory->addSkeletonData(shared, name);
    size_t built = 0;
    for (const auto& armatureData : shared->armatures) {
        if (++built > 4) break;
        dbones::Armature* armature = factory->buildArmature(armatureData->name, StringFindKey(), name);
        if (!armature) continue;
        size_t played = 0;
        for (const auto& animation : armatureData->animations) {
            if (++played > 4) break;
            armature->getAnimation()->gotoAndPlay(animation->name, 0.05f, -1, 2, played % 2);
            for (int step = 0; step < 3; ++step) armature->advanceTime(1 / 24.0f);
        }
    }
    engine::AutoreleasePool::getInstance()->clear();
    drainLog();
    return 0;
}

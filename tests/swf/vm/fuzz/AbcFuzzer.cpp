// Fuzzes the bytecode block reader: any bytes are read as a block of a fresh player; a
// block that is accepted then has every class it defines instantiated (initialisation,
// slot maps, trait values) and its entry script called.

#include <cstddef>
#include <cstdint>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Library.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASClassManager.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ActionRunState.h"

namespace {

// Drops the log and has no textures.
class SilentHost : public swf::HostInterface {
public:
    void removeTexture(const char*) override {}
    void removeTexture(swf::TextureHandle) override {}
    void logMessage(bool, const char*) override {}
};

SilentHost g_host;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    swf::InitializationParameters params;
    params.m_hostInterface = &g_host;
    swf::initialize(params);
    // Entry scripts and static initialisers run: loops must end quickly.
    swf::ActionRunState::current().setInstructionBudget(20000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    swf::smart_ptr<swf::Player> player = new swf::Player();
    swf::smart_ptr<swf::abc_def> block = new swf::abc_def(player.get_ptr(), swf::String("fuzz"));
    if (!block->read(data, static_cast<int>(size), player.get_ptr())) return 0;

    swf::ASClassManager& manager = player->getAS3Engine();
    for (int i = 0; i < block->getInstanceCount(); ++i) {
        const int name = block->getInstanceInfo(i)->m_name;
        const swf::String package = block->getMultiNamespace(name);
        manager.createObject(package, block->getMultinameName(name));
    }
    if (swf::AS3Function* entry = block->getEntryScript()) {
        swf::ASEnvironment env(player.get_ptr(), 0);
        // As a movie runs it: on the entry record's global.
        swf::call_method(swf::ASValue(entry), &env, swf::ASValue(block->getEntryGlobal()), 0, 0, "<Entry Script>");
    }
    return 0;
}

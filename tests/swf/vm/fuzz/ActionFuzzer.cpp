// Fuzzes ActionScript 2 action blocks: the bytes are a DoAction body, read as a tag and
// run twice (the second run sees the rewritten literals and the decoded pool) in the
// environment of a root clip with a child, with a small instruction budget so that loops
// end quickly. Functions the block defines are called by the block itself.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "swf/core/Library.h"
#include "swf/core/Stream.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/ActionRunState.h"
#include "tests/support/swf/RecordingClip.h"
#include "tests/support/swf/SwfBytes.h"

using namespace swf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        initialize(InitializationParameters());
        ActionRunState::current().setInstructionBudget(20000);
        return true;
    }();
    (void)started;

    // A DoAction tag (code 12) with a long header around the bytes.
    std::vector<uint8_t> tag = {0x3F, 0x03};
    const uint32_t length = static_cast<uint32_t>(size);
    for (int i = 0; i < 4; ++i) tag.push_back(static_cast<uint8_t>(length >> (8 * i)));
    tag.insert(tag.end(), data, data + size);

    smart_ptr<Player> player = new Player();
    smart_ptr<Root> root = new Root(player);
    smart_ptr<swftest::RecordingClip> movie = new swftest::RecordingClip(player);
    root->setRootMovie(movie);
    smart_ptr<swftest::RecordingClip> child = new swftest::RecordingClip(player, movie);
    child->setDepth(16385);
    movie->setMember(StringI("child"), ASValue(child.get_ptr()));

    {
        swftest::MemoryFile file(tag);
        Stream in(file.get(), false);
        in.openTag();
        ActionBuffer buffer;
        buffer.read(&in);
        in.closeTag();
        buffer.execute(movie->getEnvironment());
        buffer.execute(movie->getEnvironment());
    }
    return 0;
}

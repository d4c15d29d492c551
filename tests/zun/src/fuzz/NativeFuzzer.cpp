// libFuzzer target: interactive-music containers through the cursor of decoder type 4
// (parse, decode, state requests, rewinds, emulation, reset), with a second cursor using
// what the first parsed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zun/src/DecoderNative.h"
#include "zun/src/DecoderNativeCursor.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"
#include "zun/src/ZunNativeSubDecoder.h"

namespace {

// Needs a non-empty input, because the choice bytes are picked modulo size. The names borrow their
// text from the container's keys, so its state names must stay unchanged during the run.
void Play(zun::DecoderNativeCursor* cursor, const zun::NativeContainer& container, const uint8_t* data, size_t size) {
    if (cursor->GetTrackParams().m_channels <= 0) return;
    std::vector<const char*> names;
    for (const auto& entry : container.m_stateNames) {
        if (names.size() == 6) break;
        names.push_back(entry.first.c_str());
    }
    // Holds the largest request below: 1000 + 255 * 16 = 5080 bytes.
    std::vector<uint8_t> buffer(1000 + (255 << 4));
    for (int call = 0; call < 24 && cursor->HasData(); ++call) {
        // One input byte steers each round. With six names, 36 requests the first state, rewinds
        // by a third of the limit plus one, decodes 1576 bytes, and carries on even if nothing was
        // decoded, since bit 32 is set.
        uint8_t choice = data[(static_cast<size_t>(call) * 131) % size];
        if (!names.empty() && (choice & 3) == 0) {
            const char* name = names[choice % names.size()];
            if (cursor->IsStateChangeValid(name)) cursor->SetInteractiveMusicState(name);
        }
        if ((choice & 12) == 4) {
            int limit = cursor->GetRewindLimit();
            cursor->Rewind(choice & 16 ? limit : limit / 3 + 1);
        }
        int bytes = 1000 + (choice << 4);
        if (cursor->Decode(buffer.data(), bytes) <= 0 && !(choice & 32)) break;
    }
    cursor->Rewind(1 << 30);
    cursor->Seek(1000);
    cursor->Reset();
    cursor->Decode(buffer.data(), 4096);
    cursor->GetSequencer()->EmulateDecode(3000);
    cursor->Decode(buffer.data(), 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    zun::StreamMemoryBufferParams params;
    params.m_buffer = const_cast<uint8_t*>(data);
    params.m_size = static_cast<int>(size);
    zun::StreamMemoryBuffer stream(&params);
    // Outlives both passes, so the second cursor meets the container that the first one filled,
    // although each pass has a new stream cursor.
    zun::DecoderNative decoder;
    for (int pass = 0; pass < 2; ++pass) {
        zun::StreamCursorInterface* streamCursor = stream.CreateNewCursor();
        if (!streamCursor) return 0;
        auto* cursor = static_cast<zun::DecoderNativeCursor*>(decoder.CreateNewCursor(streamCursor));
        Play(cursor, decoder.GetContainer(), data, size);
        decoder.DestroyCursor(cursor);
        stream.DestroyCursor(streamCursor);
    }
    // Runs once per input, after both cursors are gone.
    zun::ZunNativeSubDecoder::Clean();
    return 0;
}

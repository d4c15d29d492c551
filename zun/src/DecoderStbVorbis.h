#pragma once
// Decoder type 2: Ogg Vorbis through stb_vorbis. Keeps no decoding state of its own.

#include "zun/src/DecoderInterface.h"

namespace zun {

class DecoderStbVorbis : public DecoderInterface {
public:
    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return TYPE_VORBIS; }
    void* GetParam() override { return nullptr; }
};

// The registered factory; the parameter is not used.
DecoderInterface* DecoderStbVorbisFactory(void* params);

}  // namespace zun

#pragma once
// Decoder type 4: the native interactive-music container ("ZunN" files, extension "zna").
// The decoder holds the container's tables, parsed by its first cursor (the engine's
// load-time one) and shared read-only by every later cursor of the data source.

#include "zun/src/DecoderInterface.h"
#include "zun/src/NativeContainer.h"

namespace zun {

class DecoderNative : public DecoderInterface {
public:
    DecoderNative() = default;

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return TYPE_NATIVE; }
    void* GetParam() override { return nullptr; }

    const NativeContainer& GetContainer() const { return m_container; }

private:
    NativeContainer m_container;
};

// The registered factory; the parameter is not used.
DecoderInterface* DecoderNativeFactory(void* params);

}  // namespace zun

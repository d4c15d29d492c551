#pragma once
// The decoder of type 4 for the tests and the fuzz target: the container, parsed by the
// first cursor and shared by the later ones.

#include "zun/src/DecoderInterface.h"
#include "zun/src/DecoderNativeCursor.h"
#include "zun/src/NativeContainer.h"

namespace zuntest {

class NativeTestDecoder : public zun::DecoderInterface {
public:
    zun::DecoderCursorInterface* CreateNewCursor(zun::StreamCursorInterface* stream) override {
        return new zun::DecoderNativeCursor(this, &m_container, stream);
    }
    void DestroyCursor(zun::DecoderCursorInterface* cursor) override { delete cursor; }
    int GetType() override { return TYPE_NATIVE; }
    void* GetParam() override { return nullptr; }

    const zun::NativeContainer& GetContainer() const { return m_container; }

private:
    zun::NativeContainer m_container;
};

}  // namespace zuntest

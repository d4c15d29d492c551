#pragma once
// The bitmap the GLES2 back end makes: its pixels are copied into an engine image at
// construction (or, from a deferred pixel source, decoded into one at the first layout),
// and the first layout uploads them as an engine texture through the host
// (CTextureManager), after which the CPU copy is dropped unless the bitmap is writable.
// A writable bitmap keeps its image: lock exposes the pixels, unlock uploads them again as
// a new texture. Native pixel buffers (kind 5) are kept as they are. A render target (kind
// 6, BitmapData) has no image: its pixels are what the back end draws into its
// framebuffer's texture.

#include "swf/core/SmartPtr.h"
#include "swf/runtime/BitmapInfo.h"

namespace engine {
class Texture2D;
}

namespace swf {

class ImageForSwf;
class MemBuf;
class RenderTarget;
class PixelSource;

// The texture unit that layout and activate of every bitmap bind to (0 unless the back end
// is setting up a further sampler).
void selectTextureUnit(unsigned unit);

class TextureBitmapInfo : public BitmapInfo {
public:
    explicit TextureBitmapInfo(const BitmapInfo::Params& params);
    ~TextureBitmapInfo() override;

    // Binds the texture; without one, makes it from the image (decoded first from the
    // pixel source; dropped unless writable) and binds it.
    void layout() override;
    // Gives back the texture and drops the image, the native buffer and the pixels drawn
    // into a render target.
    void unlayout() override;
    void activate() override;
    // Whether the bitmap has a texture, so that layout bound its pixels.
    bool isLayout() const override;
    void setWritable(int writable) override;
    unsigned char* lock() override;
    // Replaces the texture by one made from the current pixels, and binds it.
    void unlock() override;
    // Takes over the caller's reference to an engine texture (null only drops the own).
    void setTexture(void* texture) override;
    bool hasPremultipliedAlpha() const override { return m_premultiplied; }
    void setPremultipliedAlpha(bool premultiplied) override;

    engine::Texture2D* getTexture() const { return m_texture; }
    ImageForSwf* getImage() const { return m_image; }
    MemBuf* getData() const { return m_data; }
    // The framebuffer of a render target, or null for every other kind.
    RenderTarget* getRenderTarget() const { return m_target; }

private:
    void releaseTexture();
    // The texture to bind: the engine texture, else the render target's, else 0.
    unsigned textureName() const;
    // The image from the deferred pixels, which are let go.
    void decodeSource();

    engine::Texture2D* m_texture = nullptr;
    ImageForSwf* m_image = nullptr;
    MemBuf* m_data = nullptr;
    RenderTarget* m_target = nullptr;
    smart_ptr<PixelSource> m_source;
    int m_writable = 0;
    bool m_premultiplied = false;
};

}  // namespace swf

/*
 * Carries a bitmap's pixels from a deferred source or a CPU image to a GL texture and binds it.
 * The pixels move one way, source to image to texture, and each step lets go of the one before,
 * except that a writable bitmap keeps its image. textureName decides whether there is something to
 * bind, so layout uploads only when it returns 0. All bitmaps bind to the one unit set by
 * selectTextureUnit, which stays in force until the next call.
 */
#include "swf/host/TextureBitmapInfo.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/GLStateCache.h"
#include "platform/engine/Texture2D.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Image.h"
#include "swf/core/Library.h"
#include "swf/core/MemBuf.h"
#include "swf/host/ImageForSwf.h"
#include "swf/render/RenderTarget.h"
#include "swf/runtime/PixelSource.h"

namespace swf {

namespace {

unsigned s_textureUnit = 0;

// An engine image of the format holding the pixels (size bytes of them at most; the rest
// stays zero).
ImageForSwf* makeImage(int width, int height, engine::Image::Format format, const uint8_t* pixels, size_t size) {
    ImageForSwf* image = new ImageForSwf();
    if (!image->initWithRawData(nullptr, width, height, format)) {
        // The new image carries its own reference, which has to be given back when initialization
        // fails.
        image->release();
        return nullptr;
    }
    // The factors are widened before multiplying, and the smaller of both sizes is copied. A 4 x 4
    // RGBA image has room for 64 bytes: 48 given bytes fill the first 48, and 80 are cut at 64.
    const size_t room = size_t(width) * size_t(height) * size_t(image->getBytesPerPixel());
    if (pixels) std::memcpy(image->getMutableData(), pixels, std::min(room, size));
    return image;
}

// The engine image of an RGB or RGBA image's pixels.
ImageForSwf* imageOf(const ImageBase* source, int kind) {
    return makeImage(source->m_width, source->m_height,
                     kind == BitmapInfo::KIND_RGB ? engine::Image::Format::RGB : engine::Image::Format::RGBA,
                     source->m_data, size_t(source->m_height) * size_t(source->m_pitch));
}

HostInterface* host() { return getHostInterface(); }

}  // namespace

void selectTextureUnit(unsigned unit) { s_textureUnit = unit; }

TextureBitmapInfo::TextureBitmapInfo(const BitmapInfo::Params& params)
    : BitmapInfo(params.m_kind, params.m_width, params.m_height, params.m_name.c_str()) {
    switch (params.m_kind) {
    case KIND_ALPHA:
        m_image = makeImage(params.m_imageWidth, params.m_imageHeight, engine::Image::Format::Alpha, params.m_alpha,
                            size_t(std::max(0, params.m_imageWidth)) * size_t(std::max(0, params.m_imageHeight)));
        break;
    case KIND_RGB:
    case KIND_RGBA:
        // A ready image is copied now; only without one is the source kept for decodeSource.
        if (const ImageBase* source = params.m_image)
            m_image = imageOf(source, params.m_kind);
        else
            m_source = params.m_source;
        break;
    case KIND_NATIVE:
        // The bitmap takes over the buffer: unlayout destroys it.
        m_data = params.m_buffer;
        break;
    case KIND_TARGET:
        if (params.m_width > 0 && params.m_height > 0) m_target = new RenderTarget(params.m_width, params.m_height);
        break;
    default:
        break;
    }
}

TextureBitmapInfo::~TextureBitmapInfo() {
    // unlayout empties the render target but keeps the object, so the delete has to follow.
    unlayout();
    delete m_target;
}

unsigned TextureBitmapInfo::textureName() const {
    if (m_texture) return m_texture->getName();
    return m_target ? m_target->getTexture() : 0;
}

void TextureBitmapInfo::releaseTexture() {
    if (!m_texture) return;
    engine::Texture2D* texture = m_texture;
    // Cleared before the host is called, so a nested call finds no texture to release twice.
    m_texture = nullptr;
    if (HostInterface* h = host()) h->removeTexture(static_cast<TextureHandle>(texture));
}

void TextureBitmapInfo::decodeSource() {
    if (m_image || !m_source) return;
    ImageBase* decoded = m_source->decode();
    // The source is let go even when decoding gave nothing, so a failed decode is not repeated at
    // every layout.
    m_source = nullptr;
    if (!decoded) return;
    m_image = imageOf(decoded, getKind());
    delete decoded;
    // The flag may have been set while there was no image yet, so it is handed on here.
    if (m_image) m_image->setPremultiplied(m_premultiplied);
}

void TextureBitmapInfo::layout() {
    if (const unsigned name = textureName()) {
        engine::gl::bindTexture2DN(s_textureUnit, name);
        return;
    }
    decodeSource();
    if (!m_image) return;
    HostInterface* h = host();
    m_texture = h ? static_cast<engine::Texture2D*>(h->getTexture(static_cast<void*>(m_image))) : nullptr;
    // Without a texture the pixels stay, for the next try.
    if (!m_texture) return;
    // Once the pixels are dropped they cannot be had back, so setWritable has to come before the
    // first upload if lock is to be used later.
    if (!m_writable) engine::safeRelease(m_image);
    engine::gl::bindTexture2DN(s_textureUnit, m_texture->getName());
}

void TextureBitmapInfo::unlayout() {
    releaseTexture();
    engine::safeRelease(m_image);
    m_source = nullptr;
    if (m_data) {
        destruct(m_data);
        m_data = nullptr;
    }
    if (m_target) m_target->release();
}

void TextureBitmapInfo::activate() {
    if (const unsigned name = textureName()) engine::gl::bindTexture2DN(s_textureUnit, name);
}

bool TextureBitmapInfo::isLayout() const { return textureName() != 0; }

void TextureBitmapInfo::setWritable(int) { m_writable = 1; }

unsigned char* TextureBitmapInfo::lock() {
    // Before the first upload the deferred pixels are decoded here, so they can be changed without
    // a layout. The result is null when there is no image.
    if (!m_texture) decodeSource();
    return m_image ? m_image->getMutableData() : nullptr;
}

void TextureBitmapInfo::unlock() {
    // The old texture has to go first: layout returns early while one exists and would go on
    // binding the old pixels.
    releaseTexture();
    layout();
    activate();
}

void TextureBitmapInfo::setTexture(void* texture) {
    releaseTexture();
    if (texture) m_texture = static_cast<engine::Texture2D*>(texture);
}

void TextureBitmapInfo::setPremultipliedAlpha(bool premultiplied) {
    // Remembered as well as applied, for an image that decodeSource makes later.
    m_premultiplied = premultiplied;
    if (m_image) m_image->setPremultiplied(premultiplied);
}

}  // namespace swf

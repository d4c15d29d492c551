/*
 * Turns each kind of pixel input into a filled parameter record and passes it through one
 * function, make, which picks between the render handler and the dummy. The RGB and RGBA images
 * share a further helper, as they differ only in kind. The handler is looked up again at every
 * call, so a bitmap made before there is one stays a dummy. The native path also checks for the
 * handler itself, because it has a buffer to dispose of.
 */
#include "swf/runtime/BitmapInfoFactory.h"

#include "swf/core/Image.h"
#include "swf/core/MemBuf.h"
#include "swf/runtime/DummyBitmapInfo.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {
namespace render {

namespace {

BitmapInfo* make(const BitmapInfo::Params& params) {
    RenderHandler* handler = getRenderHandler();
    if (!handler) return new DummyBitmapInfo();
    return handler->createBitmapInfo(params);
}

BitmapInfo* fromImage(int kind, const ImageBase* image, const char* name) {
    BitmapInfo::Params params;
    params.m_kind = kind;
    // A null image still leads to a request: the size keeps the record's defaults and m_image is
    // null.
    if (image) {
        params.m_width = image->m_width;
        params.m_height = image->m_height;
    }
    params.m_image = image;
    params.m_name = name ? name : "";
    return make(params);
}

}  // namespace

BitmapInfo* createBitmapInfo(const BitmapInfo::Params& params) { return make(params); }

BitmapInfo* createBitmapInfoEmpty(int width, int height) {
    uint8_t block[8 * 8] = {255};
    BitmapInfo::Params params;
    params.m_kind = BitmapInfo::KIND_ALPHA;
    params.m_width = width;
    params.m_height = height;
    // The nominal size and the size of the alpha data are separate: a 256 x 64 request still
    // describes 8 x 8 bytes of data.
    params.m_imageWidth = 8;
    params.m_imageHeight = 8;
    params.m_alpha = block;
    return make(params);
}

BitmapInfo* createBitmapInfoAlpha(int width, int height, uint8_t* data, const char*) {
    BitmapInfo::Params params;
    params.m_kind = BitmapInfo::KIND_ALPHA;
    params.m_width = width;
    params.m_height = height;
    params.m_imageWidth = width;
    params.m_imageHeight = height;
    params.m_alpha = data;
    return make(params);
}

BitmapInfo* createBitmapInfoRGB(ImageRGB* image, const char* name) { return fromImage(BitmapInfo::KIND_RGB, image, name); }

BitmapInfo* createBitmapInfoRGBA(ImageRGBA* image, const char* name) {
    return fromImage(BitmapInfo::KIND_RGBA, image, name);
}

BitmapInfo* createBitmapInfoDeferred(int kind, int width, int height, PixelSource* source, const char* name) {
    BitmapInfo::Params params;
    params.m_kind = kind;
    params.m_width = width;
    params.m_height = height;
    params.m_source = source;
    params.m_name = name ? name : "";
    return make(params);
}

BitmapInfo* createBitmapInfoNative(int width, int height, MemBuf* data, const char* name) {
    // Tested before the record is filled, because make would return the dummy without touching the
    // buffer, which would then have no owner to free it.
    if (!getRenderHandler()) {
        destruct(data);
        return new DummyBitmapInfo();
    }
    BitmapInfo::Params params;
    params.m_kind = BitmapInfo::KIND_NATIVE;
    params.m_width = width;
    params.m_height = height;
    params.m_buffer = data;
    params.m_name = name ? name : "";
    return make(params);
}

}  // namespace render
}  // namespace swf

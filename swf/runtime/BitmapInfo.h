#pragma once
// A bitmap the render back end can draw: its kind, its size in pixels, the fraction of its
// texture that it uses and its name. The base class keeps the record; the operations that
// upload and bind pixels do nothing here and are given by the back end's bitmaps.

#include <cstdint>

#include "swf/core/RefCounted.h"
#include "swf/core/String.h"

namespace swf {

class ImageBase;
class MemBuf;
class PixelSource;

class BitmapInfo : public RefCounted {
public:
    enum Kind { KIND_NONE = 0, KIND_ALPHA = 1, KIND_RGB = 2, KIND_RGBA = 3, KIND_TEXTURE = 4, KIND_NATIVE = 5,
                KIND_TARGET = 6 };

    // What a bitmap is made from (the render handler's createBitmapInfo). The pixel
    // sources stay the caller's, except the native buffer, which the made bitmap owns; a
    // bitmap that keeps the deferred pixel source takes a reference to it.
    struct Params {
        int m_kind = KIND_NONE;
        int m_width = 0;
        int m_height = 0;
        // Alpha pixels: the size of the block at m_alpha.
        int m_imageWidth = 0;
        int m_imageHeight = 0;
        const uint8_t* m_alpha = nullptr;
        // RGB or RGBA pixels, or where they are decoded from when first needed.
        const ImageBase* m_image = nullptr;
        PixelSource* m_source = nullptr;
        // Native pixels, opaque to the player (kind 5).
        MemBuf* m_buffer = nullptr;
        String m_name;
    };

    BitmapInfo(int kind, int width, int height, const char* name);
    ~BitmapInfo() override;

    virtual void layout();
    virtual void unlayout();
    virtual void activate();
    virtual void setWritable(int writable);
    // The pixels for writing, or null.
    virtual unsigned char* lock();
    virtual void unlock();
    // The host's texture object for the bitmap's pixels.
    virtual void setTexture(void* texture);
    virtual void setMinFilter(int filter);
    virtual void setMagFilter(int filter);
    virtual bool isLayout() const;
    virtual int getInternalWidth() const;
    virtual int getInternalHeight() const;
    virtual bool hasPremultipliedAlpha() const;
    virtual void setPremultipliedAlpha(bool premultiplied);

    int getKind() const { return m_kind; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // A host texture replacing the bitmap brings its own size.
    void setSize(int width, int height) {
        m_width = width;
        m_height = height;
    }
    const String& getName() const { return m_name; }
    // The share of the texture the image covers (1 when they have one size).
    float getScaleU() const { return m_scaleU; }
    float getScaleV() const { return m_scaleV; }
    void setScale(float u, float v) {
        m_scaleU = u;
        m_scaleV = v;
    }

private:
    int m_kind;
    int m_width;
    int m_height;
    float m_scaleU = 1.0f;
    float m_scaleV = 1.0f;
    String m_name;
};

}  // namespace swf

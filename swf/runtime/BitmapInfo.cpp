/*
 * Supplies the defaults for bitmaps without a back end: operations do nothing, queries give false,
 * and a null name is stored as an empty one.
 */
#include "swf/runtime/BitmapInfo.h"

namespace swf {

BitmapInfo::BitmapInfo(int kind, int width, int height, const char* name)
    : m_kind(kind), m_width(width), m_height(height), m_name(name ? name : "") {}

BitmapInfo::~BitmapInfo() = default;

void BitmapInfo::layout() {}

void BitmapInfo::unlayout() {}

void BitmapInfo::activate() {}

void BitmapInfo::setWritable(int) {}

// TextureCache::lock passes this null on and skips its clearing.
unsigned char* BitmapInfo::lock() { return nullptr; }

void BitmapInfo::unlock() {}

void BitmapInfo::setTexture(void*) {}

void BitmapInfo::setMinFilter(int) {}

void BitmapInfo::setMagFilter(int) {}

bool BitmapInfo::isLayout() const { return false; }

// Follows the bitmap's own size, so setSize changes this too.
int BitmapInfo::getInternalWidth() const { return m_width; }

int BitmapInfo::getInternalHeight() const { return m_height; }

bool BitmapInfo::hasPremultipliedAlpha() const { return false; }

void BitmapInfo::setPremultipliedAlpha(bool) {}

}  // namespace swf

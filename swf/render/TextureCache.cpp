/*
 * Hands out rectangles of one bitmap and tracks them as pointers into a grid of cell records. A
 * region is taken from the free list or, failing that, from the used table, and is cut to size on
 * the way out; it belongs to neither until the caller enters it under a key. Drawing goes through
 * the pointer that lock keeps until unlock. A use counter supplies the stamps that order regions
 * by age, and a reset or a reclaim moves the reset stamp up to it.
 */
#include "swf/render/TextureCache.h"

#include <cstring>

#include "swf/core/Image.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/Rect.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

namespace {

// Multiplies and adds modulo 2^32, starting at the last byte: bytes 1, 2 with h = 0 give 2, then 2
// * 65599 + 1 = 131199.
uint32_t foldBytes(uint32_t h, const void* data, size_t count) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = count; i > 0; --i) h = h * 65599u + bytes[i - 1];
    return h;
}

// One byte per pixel takes precedence over renderTarget. Null is returned without a handler or
// when the RGBA image cannot be had, and the atlas then works without pixels.
BitmapInfo* makeBitmap(int width, int height, int bytesPerPixel, bool renderTarget) {
    RenderHandler* handler = getRenderHandler();
    if (!handler) return nullptr;
    BitmapInfo::Params params;
    params.m_width = width;
    params.m_height = height;
    if (bytesPerPixel == 1) {
        params.m_kind = BitmapInfo::KIND_ALPHA;
        params.m_imageWidth = width;
        params.m_imageHeight = height;
        params.m_name = "TextureCacheAlpha";
        return handler->createBitmapInfo(params);
    }
    if (renderTarget) {
        params.m_kind = BitmapInfo::KIND_TARGET;
        params.m_name = "TextureCacheTarget";
        return handler->createBitmapInfo(params);
    }
    ImageRGBA* image = createRGBA(width, height);
    if (!image) return nullptr;
    // Clears by pitch rather than width, so any padding at the row ends is zeroed too.
    std::memset(image->m_data, 0, size_t(image->m_pitch) * size_t(height));
    params.m_kind = BitmapInfo::KIND_RGBA;
    params.m_image = image;
    params.m_name = "TextureCacheRGBA";
    BitmapInfo* bitmap = handler->createBitmapInfo(params);
    // The image remains the caller's after createBitmapInfo, so it is freed here whether or not a
    // bitmap came back.
    delete image;
    return bitmap;
}

void unlockAtlas(TextureCache* atlas) {
    if (!atlas || !atlas->isLocked()) return;
    atlas->unlock();
}

}  // namespace

uint32_t TextureCache::key_hash::operator()(const key& k) const {
    // The fields from the last to the first, each from its last byte.
    uint32_t h = 5381;
    h = foldBytes(h, &k.m_reserved, sizeof k.m_reserved);
    h = foldBytes(h, &k.m_filter, sizeof k.m_filter);
    h = foldBytes(h, &k.m_code, sizeof k.m_code);
    h = foldBytes(h, &k.m_entity, sizeof k.m_entity);
    return h;
}

TextureCache::TextureCache(int width, int height, int bytesPerPixel, bool renderTarget, const char*)
    : m_bytesPerPixel(bytesPerPixel == 1 ? 1 : 4) {
    // Rounds the two parameters in place, so the members, the bitmap and the cell grid all use the
    // same size: 500 x 300 becomes 512 x 304.
    getRegionSizeRequirement(width, height);
    m_width = width;
    m_height = height;
    m_bitmap = makeBitmap(width, height, m_bytesPerPixel, renderTarget);
    if (m_bitmap) m_bitmap->setWritable(1);
    reset();
}

TextureCache::~TextureCache() {
    // The bitmap must be unlocked while the reference to it is still held.
    if (m_lockedPixels && m_bitmap) m_bitmap->unlock();
    m_lockedPixels = nullptr;
    m_bitmap = nullptr;
}

void TextureCache::getRegionSizeRequirement(int& width, int& height) {
    // The first test also turns zero and negative sizes into one cell; above that, 17 gives (17 +
    // 15) / 16 * 16 = 32.
    width = width <= kCellSize ? kCellSize : (width + kCellSize - 1) / kCellSize * kCellSize;
    height = height <= kCellSize ? kCellSize : (height + kCellSize - 1) / kCellSize * kCellSize;
}

void TextureCache::reset() {
    // Both lists point into m_cells, so they are emptied before the cells are resized and
    // overwritten. Region pointers a caller still holds no longer describe its regions afterwards.
    m_usedRegions.clear();
    m_freeRegions.resize(0);
    ++m_useCounter;
    // Stamps taken before the reset are below this value, and the next one taken equals it.
    m_resetStamp = m_useCounter;
    // When the atlas is not locked, the clearing is left to the next lock, which does it if the
    // used table is still empty.
    if (m_lockedPixels) std::memset(m_lockedPixels, 0, size_t(pitch()) * size_t(m_height));
    const int columns = m_width / kCellSize;
    const int rows = m_height / kCellSize;
    // Without cells the free list stays empty, so both searches give null.
    if (!m_cells.resize(columns * rows) || m_cells.size() == 0) return;
    for (region& cell : m_cells) cell = region();
    m_cells[0].m_width = columns;
    m_cells[0].m_height = rows;
    m_freeRegions.push_back(&m_cells[0]);
}

TextureCache::region* TextureCache::findAvailableRegion(int width, int height) {
    const int cw = width / kCellSize;
    const int ch = height / kCellSize;
    int choice = -1;
    for (int i = 0; i < m_freeRegions.size(); ++i) {
        const region* r = m_freeRegions[i];
        if (r->m_width < cw || r->m_height < ch) continue;
        // A later candidate wins if it is narrower or lower than the current choice, even when
        // larger the other way, so the result depends on list order. For a 1 x 1 request, 5 x 1
        // followed by 2 x 9 picks 2 x 9.
        if (choice < 0 || r->m_width < m_freeRegions[choice]->m_width ||
            r->m_height < m_freeRegions[choice]->m_height)
            choice = i;
    }
    if (choice < 0) return nullptr;
    region* r = m_freeRegions[choice];
    m_freeRegions.remove(choice);
    if (r->m_width > cw || r->m_height > ch) subdivideRegion(r, cw, ch);
    return r;
}

TextureCache::region* TextureCache::findUsedRegion(int width, int height) {
    const int cw = width / kCellSize;
    const int ch = height / kCellSize;
    auto choice = m_usedRegions.end();
    for (auto it = m_usedRegions.begin(); it != m_usedRegions.end(); ++it) {
        const region* r = it->second;
        if (r->m_width < cw || r->m_height < ch) continue;
        // Age alone decides among the regions that fit, not how closely they fit; on equal stamps
        // the first one met stays.
        if (choice == m_usedRegions.end() || r->m_stamp < choice->second->m_stamp) choice = it;
    }
    if (choice == m_usedRegions.end()) return nullptr;
    // The region is read out before the erase, which invalidates the iterator.
    region* r = choice->second;
    m_usedRegions.erase(choice);
    // The old image is given up as a whole, and cells beyond the request go to the free list.
    if (r->m_width > cw || r->m_height > ch) subdivideRegion(r, cw, ch);
    // The stamps handed out so far are now below the reset stamp, as after a reset, though the
    // counter itself does not move.
    m_resetStamp = m_useCounter;
    return r;
}

// Needs a request no larger than the region. With 32 columns, a 10 x 8 region at cell 0 cut to 3 x
// 2 leaves 7 x 2 at cell 3 and 10 x 6 at cell 64. The three parts cover the old area without
// overlap.
void TextureCache::subdivideRegion(region* r, int widthCells, int heightCells) {
    const int columns = getColumns();
    const int index = getCellIndex(r);
    const int width = r->m_width;
    const int height = r->m_height;
    if (width - widthCells > 0) {
        region& right = m_cells[index + widthCells];
        right = region();
        right.m_width = width - widthCells;
        right.m_height = heightCells;
        m_freeRegions.push_back(&right);
    }
    if (height - heightCells > 0) {
        region& below = m_cells[index + heightCells * columns];
        below = region();
        below.m_width = width;
        below.m_height = height - heightCells;
        m_freeRegions.push_back(&below);
    }
    r->m_width = widthCells;
    r->m_height = heightCells;
}

uint8_t* TextureCache::lock() {
    if (m_lockedPixels || !m_bitmap) return m_lockedPixels;
    m_lockedPixels = m_bitmap->lock();
    // With regions in use their pixels must survive, so the clearing happens only while the table
    // is empty.
    if (m_lockedPixels && m_usedRegions.isEmpty())
        std::memset(m_lockedPixels, 0, size_t(pitch()) * size_t(m_height));
    return m_lockedPixels;
}

void TextureCache::unlock() {
    if (!m_lockedPixels) return;
    // Pointers obtained from lock or regionPixels must not be used after this; drawing needs a new
    // lock.
    m_lockedPixels = nullptr;
    if (m_bitmap) m_bitmap->unlock();
}

void TextureCache::unlockAll(PlayerContext* context) {
    if (!context) return;
    unlockAtlas(context->getGlyphAtlas());
    unlockAtlas(context->getBitmapGlyphAtlas());
}

// The cell index gives the position: with 32 columns, cell 70 is column 6, row 2, so a 2 x 1
// region spans x 96 to 128 and y 32 to 48.
void TextureCache::getRegionBounds(const region* r, Rect& out) const {
    const int columns = getColumns();
    const int index = getCellIndex(r);
    const float x = float(index % columns * kCellSize);
    const float y = float(index / columns * kCellSize);
    out = Rect(x, x + float(r->m_width * kCellSize), y, y + float(r->m_height * kCellSize));
}

uint8_t* TextureCache::regionPixels(const region* r) const {
    if (!m_lockedPixels) return nullptr;
    const int columns = getColumns();
    const int index = getCellIndex(r);
    const size_t x = size_t(index % columns) * kCellSize;
    const size_t y = size_t(index / columns) * kCellSize;
    // For cell 70 of a 512-pixel-wide atlas with 4 bytes per pixel this is 32 * 2048 + 96 * 4 =
    // 65920 bytes in.
    return m_lockedPixels + y * size_t(pitch()) + x * size_t(m_bytesPerPixel);
}

void TextureCache::clearRegion(const region* r) {
    uint8_t* pixels = regionPixels(r);
    if (!pixels) return;
    const size_t rowBytes = size_t(r->m_width) * kCellSize * size_t(m_bytesPerPixel);
    // Goes row by row because the bytes between two rows of the region belong to its neighbours.
    for (int row = 0; row < r->m_height * kCellSize; ++row) std::memset(pixels + size_t(row) * pitch(), 0, rowBytes);
}

TextureCache::region* TextureCache::findRegion(const key& k) const {
    region* r = nullptr;
    return m_usedRegions.get(k, &r) ? r : nullptr;
}

// Marks the cells of each listed region and fails on a cell marked twice. Cells that nobody claims
// do not fail it, so a region taken but not yet entered under a key passes. It also gives false
// when the marking array cannot be had.
bool TextureCache::verifyIntegrity() const {
    const int columns = getColumns();
    const int rows = columns > 0 ? m_cells.size() / columns : 0;
    array<uint8_t> owner;
    if (!owner.resize(m_cells.size())) return false;
    for (uint8_t& cell : owner) cell = 0;
    auto claim = [&](const region* r) {
        const int index = getCellIndex(r);
        if (index < 0 || index >= m_cells.size() || r->m_width <= 0 || r->m_height <= 0) return false;
        const int column = index % columns;
        const int row = index / columns;
        // Without the column test a region too wide for its row would run on into the next row's
        // cells.
        if (column + r->m_width > columns || row + r->m_height > rows) return false;
        for (int y = row; y < row + r->m_height; ++y) {
            for (int x = column; x < column + r->m_width; ++x) {
                if (owner[x + y * columns]) return false;
                owner[x + y * columns] = 1;
            }
        }
        return true;
    };
    for (const region* r : m_freeRegions)
        if (!claim(r)) return false;
    for (auto it = m_usedRegions.begin(); it != m_usedRegions.end(); ++it)
        if (!claim(it->second)) return false;
    return true;
}

}  // namespace swf

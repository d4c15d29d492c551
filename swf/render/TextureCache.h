#pragma once
// An atlas allocator: one bitmap of the render back end cut into 16 x 16-pixel cells, out
// of which rectangular regions are handed to users that draw small images into them (the
// glyphs of the device-font and bitmap-font atlases). Users find their regions by a key;
// when no free space is left the region filled longest ago that is large enough is taken
// back, and when that fails too the whole atlas is reset.
//
// A region is described by the cell at its top-left corner. Free regions are never merged
// again: only reset gives back one region covering the whole atlas.
//
// The users' protocol: look the key up; on a miss round the size up, take
// findAvailableRegion, stamp the region (takeStamp), enter key -> region, clear the
// region and draw into the locked pixels. When no free region fits, flush the render
// handler's batch and take findUsedRegion; when that fails too, reset and try the free
// list once more. A hit does not refresh the stamp.
//
// Without a render handler the atlas has no bitmap: lock gives null and users fill
// nothing.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Hash.h"
#include "swf/core/Memory.h"
#include "swf/core/SmartPtr.h"
#include "swf/runtime/BitmapInfo.h"

namespace swf {

class PlayerContext;
struct Rect;

class TextureCache {
public:
    SWF_PLAYER_ALLOCATED

    static constexpr int kCellSize = 16;

    // What a user looks its regions up by: the face or bitmap-font entity, the code with
    // the pixel size (modulo 256), the filter bytes of the glyph atlas (0 otherwise) and
    // a word that is always 0. Compared and hashed field by field.
    struct key {
        const void* m_entity = nullptr;
        uint32_t m_code = 0;
        uint32_t m_filter = 0;
        uint32_t m_reserved = 0;

        key() = default;
        key(const void* entity, uint32_t code, uint32_t filter) : m_entity(entity), m_code(code), m_filter(filter) {}
        bool operator==(const key& other) const {
            return m_entity == other.m_entity && m_code == other.m_code && m_filter == other.m_filter &&
                   m_reserved == other.m_reserved;
        }
    };
    // sdbm over the key's bytes, last to first, without the padding after the words.
    struct key_hash {
        uint32_t operator()(const key& k) const;
    };

    // One per cell; a region's record is the one of its top-left cell. Sizes in cells.
    struct region {
        uint64_t m_stamp = 0;
        int m_width = 0;
        int m_height = 0;
    };

    // Width and height are rounded up as region sizes are. The bitmap: an alpha bitmap
    // ("TextureCacheAlpha") with 1 byte per pixel; otherwise a render target
    // ("TextureCacheTarget") or an RGBA bitmap ("TextureCacheRGBA") cleared to 0. The name
    // is not used.
    TextureCache(int width, int height, int bytesPerPixel, bool renderTarget, const char* name);
    // Unlocks and releases the bitmap.
    virtual ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Rounds both up to a multiple of 16, at least 16.
    static void getRegionSizeRequirement(int& width, int& height);

    // No key, one free region covering the atlas; the pixels are cleared when locked.
    void reset();
    // Sizes in pixels, already rounded. A region of exactly that size in cells, or null.
    region* findAvailableRegion(int width, int height);
    // Takes back the used region with the oldest stamp that fits (its key leaves the
    // table); it keeps its stamp until the user stamps it.
    region* findUsedRegion(int width, int height);
    // Cuts a region down to cw x ch cells: the rest to its right (ch high) and below it
    // (its whole width) become free regions.
    void subdivideRegion(region* r, int widthCells, int heightCells);

    // The pixels for writing: the bitmap is locked on first use, its pixels cleared when
    // no region is in use. Null without a bitmap.
    uint8_t* lock();
    bool isLocked() const { return m_lockedPixels != nullptr; }
    uint8_t* getLockedPixels() const { return m_lockedPixels; }
    // Unlocks the bitmap (uploading what was written) when it is locked.
    void unlock();
    // For each atlas of the context locked since the last call: unlocks its bitmap (which
    // uploads the changed pixels). Nothing for a null context.
    static void unlockAll(PlayerContext* context);

    // The region's rectangle in atlas pixels {x0, x1, y0, y1}.
    void getRegionBounds(const region* r, Rect& out) const;
    // The region's top-left pixel in the locked pixels.
    uint8_t* regionPixels(const region* r) const;
    // Zeroes the region's pixels (locked pixels only).
    void clearRegion(const region* r);

    // The region of a key, or null.
    region* findRegion(const key& k) const;
    void addRegion(const key& k, region* r) { m_usedRegions.add(k, r); }
    // The next stamp for a region being filled.
    uint64_t takeStamp() { return m_useCounter++; }

    // Whether every free and used region lies inside the grid and none overlaps another.
    bool verifyIntegrity() const;

    BitmapInfo* getBitmap() const { return m_bitmap.get_ptr(); }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getBytesPerPixel() const { return m_bytesPerPixel; }
    int getColumns() const { return m_width / kCellSize; }
    uint64_t getUseCounter() const { return m_useCounter; }
    uint64_t getResetStamp() const { return m_resetStamp; }
    int getCellIndex(const region* r) const { return static_cast<int>(r - m_cells.data()); }
    const array<region*>& getFreeRegions() const { return m_freeRegions; }
    int getUsedRegionCount() const { return m_usedRegions.size(); }

protected:
    // What a user's attempt to fill a region gave: a region; nothing to put there (also
    // an image larger than the whole atlas, which never finds room, so no flush or reset
    // is worth it); or no room at present.
    enum FillResult { FILLED, NOTHING_TO_FILL, NO_ROOM };

    // The bytes of one row of the atlas.
    int pitch() const { return m_width * m_bytesPerPixel; }

private:

    uint64_t m_useCounter = 0;
    uint64_t m_resetStamp = 0;
    array<region> m_cells;
    array<region*> m_freeRegions;
    hash<key, region*, key_hash> m_usedRegions;
    smart_ptr<BitmapInfo> m_bitmap;
    int m_bytesPerPixel = 1;
    uint8_t* m_lockedPixels = nullptr;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace swf

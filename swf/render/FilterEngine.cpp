/*
 * Runs a filter over pixel rasters in software. apply picks the operation by the filter's kind; a
 * blur is two one-dimensional passes, each building a kernel and handing its rows or columns to
 * blurLine. Between passes the two rasters of params trade places, so the result has to be read
 * through p.destination afterwards. The buffers of a blur must not overlap, because a pass still
 * reads neighbours of pixels it has written.
 */
#include "swf/render/FilterEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace swf {

namespace {

// The pass radius of a blur amount: truncated, and no larger than the kernel holds.
int radiusOf(float blur) {
    // The negated test makes NaN give 0 as well; a blur of 2.9 gives 2.
    if (!(blur > 0)) return 0;
    if (blur >= float(FilterEngine::kMaxBlurRadius)) return FilterEngine::kMaxBlurRadius;
    return static_cast<int>(blur);
}

uint8_t toByte(float value) {
    if (!(value > 0)) return 0;
    return value < 255.0f ? static_cast<uint8_t>(value) : 255;
}

// One pass along `count` pixels `step` bytes apart, from src to dst.
void blurLine(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int count, int bytesPerPixel,
              const float* kernel, int r) {
    for (int i = 0; i < count; ++i) {
        // The kernel is cut where it would reach outside the line. With radius 1 the weights are
        // about 0.107, 0.787 and 0.107, so in a line of 200s an inner pixel stays near 200 and an
        // end pixel drops to 178.
        const int first = std::max(-r, -i);
        const int last = std::min(r, count - 1 - i);
        uint8_t* out = dst + size_t(i) * size_t(dstStep);
        if (bytesPerPixel == 1) {
            float sum = 0;
            for (int k = first; k <= last; ++k) sum += kernel[k + r] * src[(i + k) * srcStep];
            out[0] = toByte(sum);
            continue;
        }
        float alpha = 0;
        float colour[3] = {0, 0, 0};
        for (int k = first; k <= last; ++k) {
            const uint8_t* pixel = src + (i + k) * srcStep;
            // Colour is weighted by alpha as well as by the kernel, so a transparent pixel adds
            // none of its hidden colour to its neighbours.
            const float w = kernel[k + r] * pixel[3];
            alpha += w;
            for (int c = 0; c < 3; ++c) colour[c] += pixel[c] * w / 255.0f;
        }
        for (int c = 0; c < 3; ++c) out[c] = toByte(colour[c]);
        out[3] = toByte(alpha);
    }
}

uint8_t* pixelAt(const FilterEngine::Raster& raster, int column, int row) {
    return raster.data + raster.x + size_t(raster.pitch) * size_t(raster.y + row) +
           size_t(column) * size_t(raster.bytesPerPixel);
}

}  // namespace

// The radius must be at least 1, since 0 makes sigma zero and the weights undefined, and kernel
// needs room for 2 * radius + 1 floats. The final division makes the weights sum to 1, so a flat
// area keeps its level.
void gaussian_kernel(float* kernel, int radius) {
    const float sigma = radius * 0.5f;
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const float weight = std::exp(-float(i * i) / (2 * sigma * sigma)) / (sigma * 2.5066283f);
        kernel[i + radius] = weight;
        sum += weight;
    }
    for (int i = 0; i <= 2 * radius; ++i) kernel[i] /= sum;
}

void swap(FilterEngine::Raster* a, FilterEngine::Raster* b) { std::swap(*a, *b); }

// Row count and row size come from the source alone, so the target must have room for them.
void FilterEngine::copy(const Raster& from, Raster& to) {
    if (!from.data || !to.data) return;
    const size_t bytes = size_t(from.width) * size_t(from.bytesPerPixel);
    for (int row = 0; row < from.height; ++row) {
        const uint8_t* source = from.data + from.x + size_t(from.pitch) * size_t(from.y + row);
        uint8_t* target = to.data + to.x + size_t(to.pitch) * size_t(to.y + row);
        std::memmove(target, source, bytes);
    }
}

void FilterEngine::clear(Raster& raster) {
    if (!raster.data || raster.height <= 0 || raster.pitch <= 0) return;
    std::memset(raster.data, 0, size_t(raster.height) * size_t(raster.pitch));
}

namespace {

// One pass of the blur along rows or columns.
void blurPass(FilterEngine::params& p, bool alongRows) {
    if (!p.source.data || !p.destination.data) return;
    const float amount = p.filter ? (alongRows ? p.filter->m_blurX : p.filter->m_blurY) : 0;
    const int r = radiusOf(amount);
    // A pass that blurs nothing still leaves its result where the next step reads it.
    if (r < 1) {
        FilterEngine::copy(p.source, p.destination);
        return;
    }
    float kernel[2 * FilterEngine::kMaxBlurRadius + 1];
    gaussian_kernel(kernel, r);
    const int bpp = p.source.bytesPerPixel;
    const int lines = alongRows ? p.source.height : p.source.width;
    const int length = alongRows ? p.source.width : p.source.height;
    const int sourceStep = alongRows ? bpp : p.source.pitch;
    const int targetStep = alongRows ? p.destination.bytesPerPixel : p.destination.pitch;
    for (int line = 0; line < lines; ++line) {
        const int column = alongRows ? 0 : line;
        const int row = alongRows ? line : 0;
        blurLine(pixelAt(p.source, column, row), sourceStep, pixelAt(p.destination, column, row), targetStep, length,
                 bpp, kernel, r);
    }
}

}  // namespace

void FilterEngine::applyBlurH(params& p) { blurPass(p, true); }

void FilterEngine::applyBlurV(params& p) { blurPass(p, false); }

void FilterEngine::apply(params& p) {
    if (!p.filter) return;
    switch (p.filter->m_kind) {
    case Filter::BLUR:
        if (p.filter->m_blurX > 0) {
            applyBlurH(p);
            swap(&p.source, &p.destination);
        }
        if (p.filter->m_blurY > 0) {
            applyBlurV(p);
            swap(&p.source, &p.destination);
        }
        // After its swap each pass has its result in the source; this last swap brings it back to
        // the destination. With buffers A and B and both passes, A is blurred into B, then B into
        // A, and the destination ends as A. With one pass it ends as B, and with none as A, the
        // unchanged image.
        swap(&p.source, &p.destination);
        break;
    case Filter::DROP_SHADOW:
        copy(p.source, p.destination);
        break;
    case Filter::GLOW:
        // The raster glow draws nothing: the result is an empty destination.
        swap(&p.source, &p.destination);
        clear(p.destination);
        break;
    default:
        break;
    }
}

}  // namespace swf

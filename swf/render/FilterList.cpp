/*
 * Decodes a list of filter records into an effect. readFilterList takes the id of each record and
 * either lets the reader for that kind fill a fresh Filter or steps over the bytes of a kind that
 * is not kept. Records carry no length, so each branch must consume exactly its own bytes, or the
 * records after it are read from the wrong place.
 */
#include "swf/render/FilterList.h"

#include "swf/core/Stream.h"
#include "swf/render/Effect.h"

namespace swf {

namespace {

// The id goes unchanged into Filter::m_kind, so the kinds that are kept must have the same values
// as in Filter::Kind.
enum FilterId {
    DROP_SHADOW = 0,
    BLUR = 1,
    GLOW = 2,
    BEVEL = 3,
    GRADIENT_GLOW = 4,
    CONVOLUTION = 5,
    COLOR_MATRIX = 6,
    GRADIENT_BEVEL = 7,
};

float readFixed8(Stream* in) { return static_cast<float>(in->readS16()) / 256.0f; }

// RGBA as stored in the filter records: blue, green, red, alpha.
void readColor(Stream* in, uint8_t* color) {
    const uint8_t r = static_cast<uint8_t>(in->readU8());
    const uint8_t g = static_cast<uint8_t>(in->readU8());
    const uint8_t b = static_cast<uint8_t>(in->readU8());
    const uint8_t a = static_cast<uint8_t>(in->readU8());
    color[0] = b;
    color[1] = g;
    color[2] = r;
    color[3] = a;
}

void skip(Stream* in, int bytes) {
    for (int i = 0; i < bytes; ++i) in->readU8();
}

bool insideTag(Stream* in) {
    const int end = in->getTagEndPosition();
    return end < 0 || in->getPosition() < end;
}

void readDropShadow(Stream* in, Filter& filter) {
    Filter::Shadow& shadow = filter.m_shadow;
    readColor(in, shadow.color);
    filter.m_blurX = in->readFixed();
    filter.m_blurY = in->readFixed();
    shadow.angle = in->readFixed();
    shadow.distance = in->readFixed();
    shadow.strength = readFixed8(in);
    // For example, 0xA1 sets inner and compositeSource and gives 1 pass.
    const int flags = in->readU8();
    shadow.flags = flags;
    shadow.inner = (flags & 0x80) != 0;
    shadow.knockout = (flags & 0x40) != 0;
    shadow.compositeSource = (flags & 0x20) != 0;
    shadow.passes = flags & 0x1F;
}

void readBlur(Stream* in, Filter& filter) {
    filter.m_blurX = in->readFixed();
    filter.m_blurY = in->readFixed();
    // Five bits and the three reserved ones make a whole byte, so the next record starts on a byte
    // boundary.
    filter.m_blurPasses = in->readUInt(5);
    in->readUInt(3);  // reserved
}

void readGlow(Stream* in, Filter& filter) {
    Filter::Glow& glow = filter.m_glow;
    readColor(in, glow.color);
    filter.m_blurX = in->readFixed();
    filter.m_blurY = in->readFixed();
    filter.m_blurPasses = 1;
    glow.strength = readFixed8(in);
    const int flags = in->readU8();
    glow.inner = (flags & 0x80) != 0;
    glow.knockout = (flags & 0x40) != 0;
    glow.compositeSource = (flags & 0x20) != 0;
    glow.passes = flags & 0x1F;
}

void readColorMatrix(Stream* in, Filter& filter) {
    Filter::ColorMatrix& matrix = filter.m_colorMatrix;
    for (int output = 0; output < 4; ++output) {
        // The stream holds four multipliers and an offset for each output, while the array is
        // grouped by input. The second value read, input 1 for output 0, therefore lands at index
        // 4.
        for (int input = 0; input < 4; ++input) matrix.multipliers[input * 4 + output] = in->readFloat();
        matrix.offsets[output] = in->readFloat() / 256.0f;
    }
}

// Gradient glow and gradient bevel: colours and ratios, four fixed values, strength and flags.
void skipGradientFilter(Stream* in) {
    const int colors = in->readU8();
    // Each colour takes 4 bytes and its ratio 1, so 3 colours skip 15 + 19 = 34 bytes.
    skip(in, colors * 5 + 16 + 2 + 1);
}

void skipConvolution(Stream* in) {
    const int width = in->readU8();
    const int height = in->readU8();
    skip(in, 8);  // divisor, bias
    // The two size bytes can ask for up to 65025 floats, so the tag's end is checked before each
    // one.
    for (int i = 0; i < width * height && insideTag(in); ++i) in->readFloat();
    skip(in, 4 + 1);  // default colour, flags
}

}  // namespace

void readFilterList(Stream* in, Effect& effect) {
    const int count = in->readU8();
    array<Filter>& filters = effect.m_filters;
    if (!filters.isFixedBuffer()) filters.reserve(filters.size() + count);
    for (int i = 0; i < count && insideTag(in); ++i) {
        Filter filter;
        const int id = in->readU8();
        filter.m_kind = id;
        switch (id) {
        case DROP_SHADOW:
            readDropShadow(in, filter);
            break;
        case BLUR:
            readBlur(in, filter);
            break;
        case GLOW:
            readGlow(in, filter);
            break;
        case COLOR_MATRIX:
            readColorMatrix(in, filter);
            break;
        case BEVEL:
            // Two colours, four fixed values, strength and flags: 8 + 16 + 2 + 1.
            skip(in, 27);
            continue;
        case GRADIENT_GLOW:
        case GRADIENT_BEVEL:
            skipGradientFilter(in);
            continue;
        case CONVOLUTION:
            skipConvolution(in);
            continue;
        default:
            // The length of an unknown record cannot be told, so there is no way to find the next
            // one.
            return;
        }
        filters.push_back(filter);
    }
}

}  // namespace swf

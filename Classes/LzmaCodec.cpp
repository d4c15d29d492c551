/*
 * Wraps the LZMA SDK's encoder and decoder for buffers in memory. Compression writes the
 * properties bytes and the stream to separate outputs, and decompression needs both back. The
 * stream gets no end mark, so the decoders rely on the output size the caller gives and report an
 * early end of input as SZ_ERROR_INPUT_EOF. LzmaUncompressGrowing decodes in rounds straight into
 * the caller's buffer, enlarging it between rounds.
 */
#include "Classes/LzmaCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" {
#include <LzmaDec.h>
#include <LzmaEnc.h>
}

namespace {

void* allocate(void*, size_t size) { return size ? std::malloc(size) : nullptr; }
void release(void*, void* address) { std::free(address); }
ISzAlloc s_alloc = {allocate, release};

}  // namespace

int LzmaCompress(unsigned char* dest, size_t* destLen, const unsigned char* src, size_t srcLen,
                 unsigned char* outProps, size_t* outPropsSize, int level, unsigned dictSize, int lc, int lp, int pb,
                 int fb, int numThreads) {
    CLzmaEncProps props;
    // Init comes first: it fills the fields with defaults and would overwrite settings made before
    // it.
    LzmaEncProps_Init(&props);
    props.level = level;
    props.dictSize = dictSize;
    props.lc = lc;
    props.lp = lp;
    props.pb = pb;
    props.fb = fb;
    props.numThreads = numThreads;

    CLzmaEncHandle encoder = LzmaEnc_Create(&s_alloc);
    if (!encoder) return SZ_ERROR_MEM;
    SRes rc = LzmaEnc_SetProps(encoder, &props);
    // Written after SetProps, so the bytes describe the settings the stream is encoded with.
    if (rc == SZ_OK) {
        SizeT propsSize = *outPropsSize;
        rc = LzmaEnc_WriteProperties(encoder, outProps, &propsSize);
        *outPropsSize = propsSize;
    }
    if (rc == SZ_OK) {
        SizeT produced = *destLen;
        // The 0 asks for no end mark, so the original length has to be kept outside the stream.
        rc = LzmaEnc_MemEncode(encoder, dest, &produced, src, srcLen, 0, nullptr, &s_alloc, &s_alloc);
        *destLen = produced;
    }
    LzmaEnc_Destroy(encoder, &s_alloc, &s_alloc);
    return rc;
}

int LzmaUncompress(unsigned char* dest, size_t* destLen, const unsigned char* src, size_t* srcLen,
                   const unsigned char* props, size_t propsSize) {
    ELzmaStatus status;
    SizeT outLen = *destLen, inLen = *srcLen;
    SRes rc = LzmaDecode(dest, &outLen, src, &inLen, props, static_cast<unsigned>(propsSize), LZMA_FINISH_ANY, &status,
                         &s_alloc);
    *destLen = outLen;
    *srcLen = inLen;
    // Running out of input counts as a failure even under SZ_OK, so a caller that tests only the
    // result notices a truncated stream.
    if (rc == SZ_OK && status == LZMA_STATUS_NEEDS_MORE_INPUT) return SZ_ERROR_INPUT_EOF;
    return rc;
}

int LzmaUncompressGrowing(unsigned char** dest, size_t* destLen, size_t maxLen, const unsigned char* src,
                          size_t* srcLen, const unsigned char* props, size_t propsSize) {
    *destLen = 0;
    size_t available = *srcLen;
    *srcLen = 0;
    // The output is the decoder's dictionary, as in the one-call decode: the dictionary
    // size in the properties is never allocated (it may say 4 GiB), only the output that
    // arrives.
    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    SRes rc = LzmaDec_AllocateProbs(&decoder, props, static_cast<unsigned>(propsSize), &s_alloc);
    if (rc != SZ_OK) return rc;
    LzmaDec_Init(&decoder);
    // A first guess from the input, then doubling: the declared length is not trusted
    // with an allocation before the data backs it.
    size_t capacity = 0, produced = 0, consumed = 0;
    // 10,000 input bytes would give 40,000, raised to 65,536; 100,000 give 400,000, then 800,000
    // and so on up to maxLen. The SIZE_MAX branch keeps the multiplication from overflowing.
    size_t firstGuess = available > (SIZE_MAX / 4) ? SIZE_MAX : std::max<size_t>(64 * 1024, 4 * available);
    // A maxLen of 0 skips the loop and returns SZ_OK with nothing produced.
    while (produced < maxLen) {
        if (produced == capacity) {
            size_t grown = capacity == 0 ? firstGuess : (capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2);
            grown = std::min(grown, maxLen);
            // *dest must be null or a malloc'd block on entry, as the first round already
            // reallocates it. On failure realloc leaves the old block valid, so the caller keeps
            // the bytes decoded so far.
            auto* block = static_cast<unsigned char*>(std::realloc(*dest, grown));
            if (!block) {
                rc = SZ_ERROR_MEM;
                break;
            }
            *dest = block;
            capacity = grown;
        }
        // The buffer may have moved; what the decoder keeps are offsets into it.
        decoder.dic = *dest;
        decoder.dicBufSize = capacity;
        SizeT inChunk = available - consumed;
        ELzmaStatus status;
        // The limit is an absolute position in the buffer, not a count: decoding resumes at dicPos
        // and runs until the buffer is full or the input ends.
        rc = LzmaDec_DecodeToDic(&decoder, capacity, src + consumed, &inChunk, LZMA_FINISH_ANY, &status);
        size_t outChunk = decoder.dicPos - produced;
        produced = decoder.dicPos;
        consumed += inChunk;
        if (rc != SZ_OK || status == LZMA_STATUS_FINISHED_WITH_MARK) break;
        if (status == LZMA_STATUS_NEEDS_MORE_INPUT) {
            rc = SZ_ERROR_INPUT_EOF;
            break;
        }
        if (outChunk == 0 && inChunk == 0) {
            rc = SZ_ERROR_DATA;  // no progress: never seen, but never a loop either
            break;
        }
    }
    // Frees the probability tables only; LzmaDec_Free would also free decoder.dic, which is the
    // caller's *dest.
    LzmaDec_FreeProbs(&decoder, &s_alloc);
    *destLen = produced;
    *srcLen = consumed;
    return rc;
}

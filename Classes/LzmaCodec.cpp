#include "Classes/LzmaCodec.h"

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
    if (rc == SZ_OK) {
        SizeT propsSize = *outPropsSize;
        rc = LzmaEnc_WriteProperties(encoder, outProps, &propsSize);
        *outPropsSize = propsSize;
    }
    if (rc == SZ_OK) {
        SizeT produced = *destLen;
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
    if (rc == SZ_OK && status == LZMA_STATUS_NEEDS_MORE_INPUT) return SZ_ERROR_INPUT_EOF;
    return rc;
}

#pragma once
// A reader over the bytes of one ActionScript 3 bytecode block that never leaves them.
// Every value the block's layout holds is read through it: bytes, 16-bit numbers, the
// variable-length u30/u32/s32 integers, doubles and strings; counts are checked against
// the bytes left and indices against the tables they point into.
//
// The first failure (data that ends early, a count that cannot fit, an index past its
// table) is remembered with what was being read and where; from then on every read gives
// 0 and moves nothing, so the record loops of the reader end quickly.

#include "swf/core/String.h"

namespace swf {

class AbcCursor {
public:
    AbcCursor(const unsigned char* data, int size);

    int readU8();
    int readU16();
    // u30, u32 and s32 alike: the 32 bits of the encoding.
    int readU30();
    double readD64();
    // A u30 byte count and that many bytes; the text ends at the first zero byte.
    void readString(String* out);
    // Exactly `count` bytes into out (false after a failure).
    bool readBytes(unsigned char* out, int count);

    // A u30 count of entries that each take at least `minEntryBytes` of what is left.
    int readCount(int minEntryBytes, const char* what);
    // A u30 index into a table of `size` entries: below size, or 0 when zeroAllowed
    // (entry 0 of a constant pool means "none" even when the pool is empty).
    int readIndex(int size, bool zeroAllowed, const char* what);
    // Checks a value read earlier the same way.
    bool checkIndex(int index, int size, bool zeroAllowed, const char* what);
    // A value that must lie in [0, limit].
    bool checkAtMost(int value, int limit, const char* what);

    void fail(const char* what);
    bool failed() const { return m_failure != nullptr; }
    // What was being read when the first failure happened, and where.
    const char* failure() const { return m_failure ? m_failure : ""; }
    int failurePosition() const { return m_failurePosition; }

    int position() const { return m_position; }
    int remaining() const { return m_size - m_position; }

private:
    const unsigned char* m_data;
    int m_size;
    int m_position = 0;
    const char* m_failure = nullptr;
    int m_failurePosition = 0;
};

}  // namespace swf

#pragma once
// Reader of SWF data over a player File: bit fields (most significant bit first),
// little-endian integers, fixed- and floating-point numbers, encoded integers, strings
// and the tag framing of a SWF body.
//
// Whole-byte reads, strings, setPosition and openTag drop the pending bits of a partly
// read byte; the number reads (fixed, float16, float, double) only forget the count;
// the bit reads continue from the pending bits.
//
// Outside input is never trusted: reads past the end of the data give zero bytes and
// log one line, and a tag whose length is negative or runs past its enclosing tag (or
// the end of the data, when known) is cut to fit with a log line, so a tag loop always
// moves forward and stays inside the data.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/String.h"

namespace swf {

class File;

class Stream {
public:
    // The stream neither owns nor closes the file. `compressed` marks a body read
    // through the inflater (its positions start 8 bytes into the file).
    Stream(File* input, bool compressed);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool isCompressed() const { return m_compressed; }
    // The file read, for loaders that hand the tag's bytes to a decoder of their own
    // (after an aligning read, its position is the stream's).
    File* getFile() const { return m_input; }

    int readUInt(int bitCount);
    int readSInt(int bitCount);
    bool readBool();
    void align();

    int readU8();
    int readS8();
    int readU16();
    int readS16();
    int readU32();
    int readS32();
    float readFixed();    // 16.16
    float readFloat16();  // the SWF half float (exponent bias 16)
    float readFloat();
    double readDouble();
    int readVU32();  // 1 to 5 bytes

    // Bytes up to a zero byte, which is consumed.
    void readString(String* out);
    // A length byte, then that many bytes.
    void readStringWithLength(String* out);
    // Exactly `length` bytes (fewer at the end of the data); none for length <= 0.
    void readStringWithLength(int length, String* out);

    int getPosition();
    void setPosition(int position);

    // Reads a tag header, pushes the tag's end position and returns the tag code.
    int openTag();
    // Pops the innermost tag and seeks to its end, whatever the loader read.
    void closeTag();
    int getTagEndPosition() const;
    int getOpenTagCount() const { return m_tagEnds.size(); }
    // The length of the innermost open tag as it was applied (after any cut).
    int getTagLength() const { return m_lastTagLength; }

    // Where the data ends (the movie body's end, when it is known): tags are cut to it.
    void setDataEnd(int position) { m_dataEnd = position; }
    // True once a read ran past the end of the file.
    bool readPastEnd() const { return m_readPastEnd; }
    // True when the last openTag had to cut or correct the tag's length.
    bool lastTagWasCut() const { return m_lastTagCut; }

    // Reads `count` bytes; the missing ones of a short read are zero (and false is
    // returned).
    bool readBytes(void* destination, int count);

private:
    // Appends to the string being read; false (logged) when memory cannot hold more.
    bool holdStringByte(char c);
    // Terminates the string being read and hands it out.
    void finishString(String* out);
    int fetchByte();
    // `count` (at most 8) bytes, little-endian, without touching the pending bits.
    uint64_t readLittleEndian(int count);
    void noteReadPastEnd();
    // A stream position as an offset in the uncompressed file, for log lines.
    int64_t fileOffset(int64_t position) const { return m_compressed ? position + 8 : position; }

    File* m_input;
    bool m_compressed;
    uint8_t m_currentByte = 0;
    uint8_t m_unusedBits = 0;
    array<int> m_tagEnds;
    array<char> m_stringBuffer;
    int m_dataEnd = -1;
    int m_lastTagLength = 0;
    bool m_readPastEnd = false;
    bool m_lastTagCut = false;
};

}  // namespace swf

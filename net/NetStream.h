#pragma once
// Typed values over a shared MemoryDataStream: booleans, integers of 8 to 64 bits,
// floats, doubles, strings with a 16-bit length and compressed sub-streams.
// Little-endian unless the order is 2 (big-endian: multi-byte values are swapped).
//
// A read that finds too few bytes moves nothing and leaves the destination as it was.
// Every operation throws Poco::NullPointerException when the stream has no buffer.

#include <cstdint>
#include <string>

#include "net/MemoryDataStream.h"

class NetStream;

// Objects that know how to write and read themselves on a NetStream.
class StreamObject {
public:
    virtual ~StreamObject() = default;
    virtual void write(NetStream& stream) = 0;
    virtual void read(NetStream& stream) = 0;
};

class NetStream {
public:
    typedef int StreamByteOrder;
    static constexpr StreamByteOrder kBigEndian = 2;
    static constexpr StreamByteOrder kLittleEndian = 3;  // the order every stream here uses

    NetStream(const MemoryDataStreamPtr& stream, StreamByteOrder order);
    // A growing buffer of the given initial size, owned by this stream alone.
    NetStream(uint32_t size, StreamByteOrder order);
    virtual ~NetStream();

    const MemoryDataStreamPtr& stream() const { return m_stream; }
    bool swapsBytes() const { return m_swap; }

    int writeData(const void* bytes, uint32_t len);
    int readData(void* dst, uint32_t len);

    int write(bool v);
    int write(int8_t v);
    int write(int16_t v);
    int write(uint16_t v);
    int write(int32_t v);
    int write(uint32_t v);
    int write(float v);
    int write(int64_t v);
    int write(double v);
    int write(const char* s);
    int write(const std::string& s);
    int write(StreamObject& object);
    int write(const wchar_t& c);

    int read(bool& v);
    int read(int8_t& v);
    int read(uint8_t& v);
    int read(int16_t& v);
    int read(uint16_t& v);
    int read(int32_t& v);
    int read(uint32_t& v);
    int read(float& v);
    int read(int64_t& v);
    int read(double& v);
    int read(std::string& s);
    int read(StreamObject& object);
    int read(wchar_t& c);

    // Decodes one compressed sub-stream: i16 packed length, i16 raw length (-1: stored),
    // then the packed bytes (raw deflate). Null when the packed length is not positive or
    // the data does not decode; otherwise a new stream owned by the caller.
    NetStream* readStream();
    // Kept for the interface; does nothing.
    void writeStream(NetStream* stream, bool compress);

private:
    MemoryDataStream& buffer();
    int writeValue(const void* value, uint32_t size);
    int readValue(void* value, uint32_t size);

    MemoryDataStreamPtr m_stream;
    bool m_swap;
};

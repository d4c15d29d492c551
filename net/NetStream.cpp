/*
 * Typed reads and writes over a MemoryDataStream in a chosen byte order. Numbers go through
 * writeValue and readValue, which reverse the bytes for a big-endian stream and otherwise copy
 * host memory unchanged, so the code relies on a little-endian host. Strings carry a 16-bit length
 * before their bytes, and a StreamObject is handed the stream to write or read itself. readStream
 * unpacks a nested, optionally deflated block into a new little-endian stream.
 */
#include "net/NetStream.h"

#include <Poco/Exception.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

NetStream::NetStream(const MemoryDataStreamPtr& stream, StreamByteOrder order)
    : m_stream(stream), m_swap(order == kBigEndian) {}

NetStream::NetStream(uint32_t size, StreamByteOrder order)
    : m_stream(new DynamicMemoryDataStream(size)), m_swap(order == kBigEndian) {}

NetStream::~NetStream() = default;

MemoryDataStream& NetStream::buffer() {
    if (m_stream.isNull()) throw Poco::NullPointerException("NetStream has no buffer");
    return *m_stream;
}

int NetStream::writeData(const void* bytes, uint32_t len) { return buffer().write(bytes, len); }

int NetStream::readData(void* dst, uint32_t len) { return buffer().read(dst, len, len); }

// When swapping, size may be at most 8, the room in the scratch array. On a big-endian stream the
// uint16_t 0x1234 lies in memory as 34 12 and is written as 12 34.
int NetStream::writeValue(const void* value, uint32_t size) {
    MemoryDataStream& b = buffer();
    if (!m_swap || size == 1) return b.write(value, size);
    uint8_t bytes[8];
    std::memcpy(bytes, value, size);
    std::reverse(bytes, bytes + size);
    return b.write(bytes, size);
}

int NetStream::readValue(void* value, uint32_t size) {
    MemoryDataStream& b = buffer();
    uint8_t bytes[8];
    int n = b.read(bytes, size, size);
    // Returning before the copy leaves the caller's variable untouched, so read(std::string&)
    // finds its length still 0 and yields an empty string.
    if (n == 0) return 0;
    if (m_swap) std::reverse(bytes, bytes + size);
    std::memcpy(value, bytes, size);
    return n;
}

int NetStream::write(bool v) {
    uint8_t byte = v ? 1 : 0;
    return writeValue(&byte, 1);
}
int NetStream::write(int8_t v) { return writeValue(&v, 1); }
int NetStream::write(int16_t v) { return writeValue(&v, 2); }
int NetStream::write(uint16_t v) { return writeValue(&v, 2); }
int NetStream::write(int32_t v) { return writeValue(&v, 4); }
int NetStream::write(uint32_t v) { return writeValue(&v, 4); }
int NetStream::write(float v) { return writeValue(&v, 4); }
int NetStream::write(int64_t v) { return writeValue(&v, 8); }
int NetStream::write(double v) { return writeValue(&v, 8); }

// A null pointer is written like an empty string, as the length 0 alone. The text abc takes 5
// bytes: 2 for the length, 3 for the characters, no terminator.
int NetStream::write(const char* s) {
    size_t length = s ? std::strlen(s) : 0;
    uint16_t n = static_cast<uint16_t>(length);  // the length field wraps at 16 bits
    int written = write(n);
    if (n) written += writeData(s, n);
    return written;
}

int NetStream::write(const std::string& s) {
    uint16_t n = static_cast<uint16_t>(s.size());
    int written = write(n);
    if (n) written += writeData(s.data(), n);
    return written;
}

int NetStream::write(StreamObject& object) {
    buffer();
    object.write(*this);
    return 0;
}

int NetStream::write(const wchar_t& c) {
    int32_t v = static_cast<int32_t>(c);
    // A wide character takes 4 bytes in host order; swapping turns only the low 16 bits and
    // sign-extends them. 0x00E9 becomes 0xE900, stored as 0xFFFFE900, and the same swap in
    // read(wchar_t&) gives 0x00E9 back.
    if (m_swap) {
        uint16_t low = static_cast<uint16_t>(v);
        v = static_cast<int16_t>(static_cast<uint16_t>((low >> 8) | (low << 8)));
    }
    return buffer().write(&v, 4);
}

int NetStream::read(bool& v) {
    uint8_t byte = 0;
    int n = readValue(&byte, 1);
    if (n) v = byte == 1;
    return n;
}
int NetStream::read(int8_t& v) { return readValue(&v, 1); }
int NetStream::read(uint8_t& v) { return readValue(&v, 1); }
int NetStream::read(int16_t& v) { return readValue(&v, 2); }
int NetStream::read(uint16_t& v) { return readValue(&v, 2); }
int NetStream::read(int32_t& v) { return readValue(&v, 4); }
int NetStream::read(uint32_t& v) { return readValue(&v, 4); }
int NetStream::read(float& v) { return readValue(&v, 4); }
int NetStream::read(int64_t& v) { return readValue(&v, 8); }
int NetStream::read(double& v) { return readValue(&v, 8); }

int NetStream::read(std::string& s) {
    uint16_t n = 0;
    int got = read(n);
    s.assign(n, '\0');
    if (n) got += readData(&s[0], n);
    return got;
}

int NetStream::read(StreamObject& object) {
    buffer();
    object.read(*this);
    return 0;
}

int NetStream::read(wchar_t& c) {
    int32_t v = 0;
    int n = buffer().read(&v, 4, 4);
    if (n == 0) return 0;
    if (m_swap) {
        uint16_t low = static_cast<uint16_t>(v);
        v = static_cast<int16_t>(static_cast<uint16_t>((low >> 8) | (low << 8)));
    }
    c = static_cast<wchar_t>(v);
    return n;
}

// The returned stream is newly allocated and belongs to the caller. Both lengths are signed 16-bit
// values in this stream's byte order, so neither can pass 32767.
NetStream* NetStream::readStream() {
    int16_t packedLength = 0, rawLength = 0;
    read(packedLength);
    read(rawLength);
    if (packedLength <= 0) return nullptr;
    std::vector<uint8_t> packed(static_cast<size_t>(packedLength), 0);
    readData(packed.data(), static_cast<uint32_t>(packedLength));

    // -1 marks a block stored without compression, whose bytes are copied as they are.
    if (rawLength == -1) {
        auto* stored = new NetStream(static_cast<uint32_t>(packedLength), kLittleEndian);
        stored->writeData(packed.data(), static_cast<uint32_t>(packedLength));
        return stored;
    }
    if (rawLength <= 0) return nullptr;  // nothing can inflate into no room

    std::vector<uint8_t> raw(static_cast<size_t>(rawLength), 0);
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // Negative window bits select raw deflate, with no zlib header or checksum, and a 32 KB
    // window.
    if (inflateInit2(&z, -15) != Z_OK) return nullptr;
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packedLength);
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(rawLength);
    int rc = inflate(&z, Z_FINISH);
    // Runs before rc is tested so that zlib's state is freed on failure too.
    int endRc = inflateEnd(&z);
    // Only a complete deflate stream makes a sub-stream; a truncated or corrupt one, or
    // one that does not fit the announced length, gives null.
    if (rc != Z_STREAM_END || endRc != Z_OK) return nullptr;
    auto* result = new NetStream(static_cast<uint32_t>(rawLength), kLittleEndian);
    result->writeData(raw.data(), static_cast<uint32_t>(rawLength));
    return result;
}

void NetStream::writeStream(NetStream*, bool) {}

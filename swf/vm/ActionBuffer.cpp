/*
 * Holds the loading side of an action block: records are copied from the stream into a counted
 * body, and the constant pool is decoded from that body later, when a run reaches its action.
 * Copies of a buffer share the body, its dictionary and its pool position, while each copy keeps
 * its own note of which pool it has processed. Reading must therefore come before execution, and
 * decoding through one copy serves the others.
 */
#include "swf/vm/ActionBuffer.h"

#include <climits>
#include <cstring>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASObject.h"
#include "swf/core/Log.h"
#include "swf/core/Stream.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/StaticString.h"

namespace swf {

namespace {

// An interned name: the player's when there is one, else the library's.
const String* intern(Player* player, const String& text) {
    if (player) return player->getStringCache().get(text);
    return &getStaticString(text);
}

}  // namespace

ActionBuffer::ActionBuffer() {
    counted_buffer* body = newCountedBuffer();
    m_body = body;
}

ActionBuffer::ActionBuffer(const ActionBuffer& other)
    : m_body(other.m_body), m_declDictProcessedAt(other.m_declDictProcessedAt), m_fileOffset(other.m_fileOffset) {}

ActionBuffer::~ActionBuffer() = default;

ActionBuffer& ActionBuffer::operator=(const ActionBuffer& other) {
    m_body = other.m_body;
    m_declDictProcessedAt = other.m_declDictProcessedAt;
    m_fileOffset = other.m_fileOffset;
    return *this;
}

void ActionBuffer::read(Stream* in) {
    const int tagEnd = in->getTagEndPosition();
    // A negative tag end means there is no bound, so only the end of the stream or an End action
    // stops the loop.
    const int limit = tagEnd >= 0 ? tagEnd : INT_MAX;
    const int start = in->getPosition();
    MemBuf& buffer = m_body->buffer;
    if (tagEnd > start) buffer.reserve(buffer.size() + (tagEnd - start));
    m_fileOffset = in->isCompressed() ? start + 8 : start;

    for (;;) {
        const int position = in->getPosition();
        if (position >= limit || in->readPastEnd()) {
            logError("error: action block at %d has no end action before its tag ends\n", position);
            return;
        }
        const uint8_t code = static_cast<uint8_t>(in->readU8());
        // Codes below 0x80 are a single byte. Higher ones carry a 16-bit length, low byte first,
        // and then that many payload bytes.
        if (code < 0x80) {
            if (!buffer.append(&code, 1)) return;
            if (code == 0) return;
            continue;
        }
        const int length = in->readU16();
        // The three header bytes count too: a record at 10 with length 4 ends at 17. The test
        // precedes any append, so a record that does not fit leaves no bytes behind.
        if (position + 3 + length > limit || in->readPastEnd()) {
            logError("error: action record 0x%02X at %d runs past its tag end; the block ends before it\n", code,
                     position);
            return;
        }
        const uint8_t header[3] = {code, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
        const int at = buffer.size();
        if (!buffer.append(header, 3) || !buffer.resize(at + 3 + length)) return;
        unsigned char* payload = buffer.data() + at + 3;
        for (int i = 0; i < length; ++i) payload[i] = static_cast<unsigned char>(in->readU8());
    }
}

void ActionBuffer::process_decl_dict(int startPc, int stopPc, Player* player) const {
    // A pool inside a loop or a function is reached repeatedly, and this makes the later passes
    // free.
    if (m_declDictProcessedAt == startPc) return;
    if (m_declDictProcessedAt != -1) {
        logError("error: process_decl_dict(%d, %d): decl_dict was already processed at %d\n", startPc, stopPc,
                 m_declDictProcessedAt);
        return;
    }
    m_declDictProcessedAt = startPc;

    counted_buffer* body = m_body.get_ptr();
    if (body->poolPosition == startPc) return;  // another copy of this body decoded it
    const unsigned char* data = body->buffer.data();
    const int end = stopPc < body->buffer.size() ? stopPc : body->buffer.size();

    int count = 0;
    if (startPc + 5 <= end) {
        // The entry count follows the three header bytes, low byte first: 0x2C 0x01 gives 300.
        count = data[startPc + 3] | (data[startPc + 4] << 8);
    } else {
        logError("error: action buffer dict length exceeded\n");
    }
    // The pool goes behind entries already in the dictionary, whose indices must stay valid.
    // poolBase records where it begins.
    const int base = body->dictionary.size();
    if (!body->dictionary.resize(base + count)) return;
    body->poolBase = base;
    body->poolPosition = startPc;

    int p = startPc + 5;
    for (int i = 0; i < count; ++i) {
        // The search is bounded by end, so an unterminated last string is not read past the
        // record.
        const void* nul = p < end ? std::memchr(data + p, 0, size_t(end - p)) : nullptr;
        if (!nul) {
            logError("error: action buffer dict length exceeded\n");
            const String* invalid = intern(player, String("<invalid>"));
            // Fills the remaining entries so that each index below count refers to a string.
            for (int k = i; k < count; ++k) body->dictionary[base + k] = invalid;
            return;
        }
        const int length = static_cast<int>(static_cast<const unsigned char*>(nul) - (data + p));
        body->dictionary[base + i] = intern(player, String(reinterpret_cast<const char*>(data + p), length));
        p += length + 1;
    }
}

void ActionBuffer::enumerate(ASEnvironment* env, ASObject* object) {
    // The marker goes in first and so lies beneath the names, telling the reader of the stack
    // where they end.
    env->push(ASValue(nullptr));
    if (object) object->enumerate(env);
}

void ActionBuffer::execute(ASEnvironment* env) const {
    execute(env, 0, getBufferSize(), nullptr, array<WithStackEntry>(), false);
}

}  // namespace swf

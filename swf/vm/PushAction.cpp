// The Push action: a record of typed items, each pushed in order.
//
// A text item is interned the first time it runs, and the body is rewritten so that later
// runs do not intern it again: its type byte becomes PUSH_DICTIONARY_REFERENCE and the two
// bytes after it the index of the interned text, appended to the body's dictionary. The
// item keeps its length (type, text, zero byte), which the reference item recovers from
// the length of the text it names. Every copy of the body sees the rewrite.

#include <cstring>

#include "swf/core/CountedBuffer.h"
#include "swf/core/Log.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/ActionCodes.h"
#include "swf/vm/ActionRun.h"

namespace swf {

namespace {

uint32_t readU32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

const String* intern(Player* player, const String& text) {
    if (player) return player->getStringCache().get(text);
    return &getStaticString(text);
}

// Pool entry `index` (PUSH_CONSTANT8 and PUSH_CONSTANT16 items).
void pushConstant(ActionRun& run, int index) {
    const array<const String*>& dictionary = run.body->dictionary;
    const int entry = run.body->poolBase + index;
    if (entry < dictionary.size()) {
        run.env->push(dictionary[entry]);
        return;
    }
    logError("error: dict_lookup(%d) is out of bounds!\n", index);
    run.env->push(ASValue(0));
}

// The text item at `item`, whose zero byte is at `nul`; returns the item's length.
int pushText(ActionRun& run, unsigned char* item, const unsigned char* nul) {
    const int length = static_cast<int>(nul - (item + 1));
    if (length == 0) {
        run.env->push(intern(run.player, String()));
        return 2;
    }
    const String* text = intern(run.player, String(reinterpret_cast<const char*>(item + 1), length));
    array<const String*>& dictionary = run.body->dictionary;
    const int index = dictionary.size();
    // An index needs 16 bits; past that the text is interned on every run.
    if (index <= 0xFFFF && dictionary.push_back(text)) {
        item[0] = PUSH_DICTIONARY_REFERENCE;
        item[1] = static_cast<unsigned char>(index & 0xFF);
        item[2] = static_cast<unsigned char>(index >> 8);
    }
    run.env->push(text);
    return length + 2;
}

}  // namespace

void doPush(ActionRun& run) {
    unsigned char* const end = run.data + run.next;
    unsigned char* item = run.data + run.pc + 3;
    while (item < end) {
        const int type = item[0];
        const int room = static_cast<int>(end - item);  // the item's bytes, type included
        int itemLength = 1;
        switch (type) {
        case PUSH_STRING: {
            const void* nul = std::memchr(item + 1, 0, size_t(room - 1));
            if (!nul) {
                itemLength = room + 1;
                break;
            }
            itemLength = pushText(run, item, static_cast<const unsigned char*>(nul));
            break;
        }
        case PUSH_FLOAT: {
            itemLength = 5;
            if (room < itemLength) break;
            const uint32_t bits = readU32(item + 1);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            run.env->push(ASValue(double(value)));
            break;
        }
        case PUSH_NULL:
            run.env->push(ASValue(nullptr));
            break;
        case PUSH_UNDEFINED:
            run.env->push(ASValue());
            break;
        case PUSH_REGISTER: {
            itemLength = 2;
            if (room < itemLength) break;
            ASValue value;
            run.readRegister(item[1], &value);
            run.env->push(value);
            break;
        }
        case PUSH_BOOLEAN:
            itemLength = 2;
            if (room < itemLength) break;
            run.env->push(ASValue(item[1] != 0));
            break;
        case PUSH_DOUBLE: {
            itemLength = 9;
            if (room < itemLength) break;
            // Two little-endian words, the high one first.
            const uint64_t bits = (uint64_t(readU32(item + 1)) << 32) | readU32(item + 5);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            run.env->push(ASValue(value));
            break;
        }
        case PUSH_INTEGER:
            itemLength = 5;
            if (room < itemLength) break;
            run.env->push(ASValue(double(static_cast<int32_t>(readU32(item + 1)))));
            break;
        case PUSH_CONSTANT8:
            itemLength = 2;
            if (room < itemLength) break;
            pushConstant(run, item[1]);
            break;
        case PUSH_CONSTANT16:
            itemLength = 3;
            if (room < itemLength) break;
            pushConstant(run, item[1] | (item[2] << 8));
            break;
        case PUSH_DICTIONARY_REFERENCE: {
            itemLength = 3;
            if (room < itemLength) break;
            const int index = item[1] | (item[2] << 8);
            const array<const String*>& dictionary = run.body->dictionary;
            if (index >= dictionary.size()) {
                run.fault(FAULT_DICTIONARY, "error: push item at %d names dictionary entry %d of %d\n",
                          static_cast<int>(item - run.data), index, dictionary.size());
                return;
            }
            const String* text = dictionary[index];
            itemLength = text->length() + 2;
            if (room < itemLength) break;
            run.env->push(text);
            break;
        }
        default:
            // Unknown types are the type byte alone.
            break;
        }
        if (room < itemLength) {
            run.fault(FAULT_PUSH_ITEM, "error: push item of type %d at %d runs past the end of its action\n", type,
                      static_cast<int>(item - run.data));
            return;
        }
        item += itemLength;
    }
}

}  // namespace swf

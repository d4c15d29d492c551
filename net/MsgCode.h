#pragma once
// The two-byte code of a framed message: main code, then sub code.

#include <cstdint>

#include "net/NetStream.h"

struct MsgCode {
    uint8_t main = 0;
    uint8_t sub = 0;

    MsgCode() = default;
    MsgCode(uint8_t mainCode, uint8_t subCode) : main(mainCode), sub(subCode) {}

    // Two raw bytes, main first.
    void write(NetStream& stream) const {
        stream.writeData(&main, 1);
        stream.writeData(&sub, 1);
    }
    void read(NetStream& stream) {
        stream.readData(&main, 1);
        stream.readData(&sub, 1);
    }
};

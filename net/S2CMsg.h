#pragma once
// A message received from the server: its code, the 16-bit extra value of its header and
// its body, a little-endian stream whose read cursor is at the first body byte.

#include <cstdint>
#include <memory>

#include "net/MsgCode.h"
#include "net/NetStream.h"

struct S2CMsg {
    MsgCode code;
    uint16_t extra = 0;
    std::unique_ptr<NetStream> body;
};

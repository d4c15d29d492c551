#pragma once
// NetConnection of both script languages. The player has no network access of its own,
// so a connection only accepts a connect to null (local playback) and connects nothing.

#include "swf/core/ASObject.h"

namespace swf {

class ASNetConnection : public ASObject {
public:
    // Sets the ordinary member "connect".
    explicit ASNetConnection(Player* player);
    ~ASNetConnection() override;

    bool is(int typeId) const override;

    // The ActionScript 3 allocator and constructor (which does nothing).
    static ASObject* newOp(Player* player);
    static void init(const FunctionCall& call);
    // The ActionScript 2 constructor: a new connection of the environment's player, with
    // init run on it.
    static void ctor(const FunctionCall& call);
    // connect(target): true for exactly one argument that is null, false for anything
    // else (a URL, undefined, no argument, several).
    static void connect(const FunctionCall& call);
};

}  // namespace swf

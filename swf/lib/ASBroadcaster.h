#pragma once
// The ActionScript 2 global AsBroadcaster: its "initialize" makes any object an event
// source with a listener list ("_listeners") and the methods "addListener",
// "removeListener" and "broadcastMessage", which work on whatever list "_listeners" holds
// when they run.

namespace swf {

class ASObject;
class Player;
struct FunctionCall;

class ASBroadcaster {
public:
    // initialize(object): with exactly one argument holding an object, sets the four
    // members on it as ordinary (enumerable) members; a new list each time.
    static void initialize(const FunctionCall& call);
    // addListener(listener): a non-null object joins this object's list once.
    static void addListener(const FunctionCall& call);
    // removeListener(listener): the object leaves this object's list.
    static void removeListener(const FunctionCall& call);
    // broadcastMessage(name, arguments...): see ASListener::broadcast.
    static void sendMessage(const FunctionCall& call);
};

// The AsBroadcaster object of the player: a plain object with "initialize", not
// enumerable.
ASObject* broadcasterInit(Player* player);

}  // namespace swf

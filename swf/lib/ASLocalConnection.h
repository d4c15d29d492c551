#pragma once
// The ActionScript 2 LocalConnection object: a named receiver of method calls that movies
// of the same process send each other. A send is queued on the root of every loaded movie
// and delivered, at that root's next advance, to the connections of that name (see
// LocalConnectionManager). A connection stays registered for the life of its root.

#include "swf/core/ASObject.h"

namespace swf {

class ASLocalConnection : public ASObject {
public:
    // An empty name; the members "connect" and "send" are set (ordinary members).
    explicit ASLocalConnection(Player* player);
    ~ASLocalConnection() override;

    bool is(int typeId) const override;

    // Empty until the object connects (and after a connect to a name that is no string).
    const String& getConnectionName() const { return m_connectionName; }

    // The ActionScript 2 constructor: a new connection of the environment's player.
    static void ctor(const FunctionCall& call);
    // connect(name): with exactly one argument and no name yet, registers the object with
    // its root's channel; the name is the argument's text when it is a string, else
    // empty (so the object may connect again, registering a second time).
    static void connect(const FunctionCall& call);
    // send(connection, method, args...): with at least two arguments, queues the message
    // on the current root of every player of the context; object arguments travel as
    // undefined.
    static void send(const FunctionCall& call);

private:
    String m_connectionName;
};

}  // namespace swf

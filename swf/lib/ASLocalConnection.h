#pragma once
// The ActionScript 2 LocalConnection object: a named receiver on its root's channel.

#include "swf/core/ASObject.h"

namespace swf {

class ASLocalConnection : public ASObject {
public:
    explicit ASLocalConnection(Player* player);
    ~ASLocalConnection() override;

    bool is(int typeId) const override;

    // Empty until the object connects.
    const String& getConnectionName() const { return m_connectionName; }

    // connect(name): with exactly one argument and no name yet, registers the object with
    // the root's channel under that name.
    static void connect(const FunctionCall& call);
    // send(connection, method, args...): with at least two arguments, queues the message.
    static void send(const FunctionCall& call);

private:
    String m_connectionName;
};

}  // namespace swf

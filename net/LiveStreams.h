#pragma once
// The NetStream objects scripts may hold, so that a pointer coming back from Lua is used
// only while it is live. Scripts hold streams as bare light userdata: a body kept past its
// handler call, a stream already deleted or any other light userdata would otherwise be
// used as a stream. Streams made for a script are registered until the script deletes
// them; a message body is registered only for the handler call that receives it.

#include <mutex>
#include <unordered_map>

class NetStream;

class LiveStreams {
public:
    enum Owner {
        kScript,  // made by new or read as a sub-stream: the script deletes it
        kClient,  // a message body: the client frees it after the handler call
    };

    static void add(const NetStream* stream, Owner owner);
    static void remove(const NetStream* stream);
    // Whether the pointer is a live stream; its owner in *owner when it is.
    static bool find(const void* pointer, Owner* owner);

    // A message body, live for the scope's lifetime (one handler call).
    class BodyScope {
    public:
        explicit BodyScope(const NetStream* body) : m_body(body) { add(body, kClient); }
        ~BodyScope() { remove(m_body); }
        BodyScope(const BodyScope&) = delete;
        BodyScope& operator=(const BodyScope&) = delete;

    private:
        const NetStream* m_body;
    };
};

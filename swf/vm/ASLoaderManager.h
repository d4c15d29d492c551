#pragma once
// The root movie's queue of ActionScript 3 Loader requests. A request is queued by the
// loader; unless it is marked ready (a movie, already loaded) its picture is fetched from
// the host at once, by a file name that must lie inside the resource package. On the next
// advance of the root every queued request is handed to its loader, when the loader still
// lives, and freed.

#include "swf/core/Array.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Memory.h"
#include "swf/core/String.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class ASLoader;
class Player;

class ASLoaderManager {
public:
    struct Request {
        SWF_PLAYER_ALLOCATED

        String m_fileName;  // the loader's full URL
        weak_ptr<ASLoader> m_loader;
        TextureHandle m_texture = nullptr;
        // Set for movies: no texture is fetched.
        bool m_ready = false;
    };

    // A pass completes at most this many requests; requests queued beyond them by the
    // loaders it completes wait for the next advance.
    static constexpr int kMaxRequestsPerPass = 1024;

    explicit ASLoaderManager(Player* player);
    // Frees the queued requests without completing them.
    ~ASLoaderManager();
    ASLoaderManager(const ASLoaderManager&) = delete;
    ASLoaderManager& operator=(const ASLoaderManager&) = delete;

    // Takes the request (made with the player allocator) into the queue.
    void process(Request* request);
    // Completes and frees the queued requests, those the completions queue included.
    void advance();
    // Kept for the loader's interface; does nothing.
    void addRequest(const String& fileName, ASLoader* loader);

    int getQueueSize() const { return m_queue.size(); }
    bool isBusy() const { return m_busy; }

private:
    // A texture that reaches no loader goes back to the host.
    static void freeRequest(Request* request);

    weak_ptr<Player> m_player;
    array<Request*> m_queue;
    bool m_busy = false;
};

}  // namespace swf

/*
 * Loads textures for loader requests and delivers them later. process takes over a request,
 * fetches its texture and queues it; advance hands queued textures to their loaders in order and
 * frees the requests.
 */
#include "swf/vm/ASLoaderManager.h"

#include "swf/core/Library.h"
#include "swf/lib/ASLoader.h"
#include "swf/runtime/Player.h"
#include "swf/vm/FullUrl.h"

namespace swf {

ASLoaderManager::ASLoaderManager(Player* player) : m_player(player) {}

ASLoaderManager::~ASLoaderManager() {
    for (Request* request : m_queue) freeRequest(request);
    m_queue.resize(0);
    m_queue.reserve(0);
    m_player = nullptr;
}

void ASLoaderManager::freeRequest(Request* request) {
    if (!request) return;
    HostInterface* host = getHostInterface();
    // A texture still attached here was never handed to a loader, so it is removed with its
    // request.
    if (request->m_texture && host) host->removeTexture(request->m_texture);
    delete request;
}

void ASLoaderManager::process(Request* request) {
    if (!request) return;
    m_busy = true;
    if (!request->m_ready) {
        // Resolved as the clip loads of the other script machine are: inside the package.
        const String url = getFullURL(String(), request->m_fileName.c_str());
        // An empty path leaves the texture null, yet the request is still queued, so its loader is
        // told either way.
        if (url.length() > 0) request->m_texture = loadTexture(m_player.get_ptr(), url.c_str());
    }
    m_queue.push_back(request);
    m_busy = false;
}

void ASLoaderManager::advance() {
    for (int done = 0; m_queue.size() > 0 && done < kMaxRequestsPerPass; ++done) {
        Request* request = m_queue[0];
        // Taken off the queue before the loader is called, so changes to the queue during
        // loadComplete cannot affect this request.
        m_queue.remove(0);
        smart_ptr<ASLoader> loader = request->m_loader.get_ptr();
        if (loader) {
            TextureHandle texture = request->m_texture;
            // Cleared so that freeRequest does not remove the texture the loader is about to
            // receive. If the loader is gone, it stays set and is removed.
            request->m_texture = nullptr;
            loader->loadComplete(texture);
        }
        freeRequest(request);
    }
}

void ASLoaderManager::addRequest(const String&, ASLoader*) {}

}  // namespace swf

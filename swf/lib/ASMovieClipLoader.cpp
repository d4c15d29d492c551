/*
 * Loads movie files into clips for scripts and reports each stage to listeners. loadClip creates
 * the movie, queues it with its target and sends the start event. Later, advance takes the queue
 * through advanceLoad, which places the movie, sends the remaining events and tells whether the
 * entry stays queued. Listeners may call back into the loader during these events, so the queue is
 * handled to allow changes while it is being worked through.
 */
#include "swf/lib/ASMovieClipLoader.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/Character.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/DisplayObjectCasts.h"
#include "swf/lib/NativeArgs.h"
#include "swf/lib/SharedMethods.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/EventId.h"
#include "swf/vm/FullUrl.h"

namespace swf {

namespace {

ASMovieClipLoader* loaderOf(const FunctionCall& call) {
    return call.thisPtr && call.thisPtr->is(AS_MCLOADER) ? static_cast<ASMovieClipLoader*>(call.thisPtr) : nullptr;
}

}  // namespace

ASMovieClipLoader::ASMovieClipLoader(Player* player) : ASObject(player) {
    static const SharedMethod kMethods[] = {
        {"addListener", &addListener}, {"removeListener", &removeListener}, {"loadClip", &loadClip},
        {"unloadClip", &unloadClip},   {"getProgress", &getProgress},
    };
    addSharedMethods(this, kMethods, sizeof kMethods / sizeof kMethods[0]);
}

ASMovieClipLoader::~ASMovieClipLoader() = default;

bool ASMovieClipLoader::is(int typeId) const { return typeId == AS_MCLOADER || ASObject::is(typeId); }

void ASMovieClipLoader::notify(int eventId, const array<ASValue>& args) {
    // The event holds the address of args, so the caller's array has to live until the listeners
    // have run.
    m_listeners.notify(EventId(eventId, &args));
}

bool ASMovieClipLoader::advanceLoad(loadable_movie& load) {
    MovieDefImpl* movie = load.m_movie.get_ptr();
    array<ASValue> args;
    args.push_back(ASValue(load.m_loaded.get_ptr()));
    // Placement waits for the first frame to be loaded. A live m_loaded shows that it has
    // happened, which keeps later advances from replacing the clip again.
    if (movie && movie->getLoadingFrame() >= 1 && !load.m_loaded.get_ptr()) {
        if (Character* target = load.m_target.get_ptr()) {
            // m_target is weak and replaceMe takes the clip out of its place, so this reference
            // keeps the clip alive until the call returns.
            smart_ptr<Character> hold(target);
            load.m_loaded = target->replaceMe(static_cast<MovieDefinition*>(movie));
        } else {
            load.m_target = nullptr;
        }
        notify(EventId::LOAD_INIT, args);
    }
    const int loaded = movie ? movie->getLoadedBytes() : 0;
    const int total = movie ? movie->getFileBytes() : 0;
    // The array grows between events: LOAD_INIT goes out with one argument, LOAD_PROGRESS and
    // LOAD_COMPLETE with three.
    args.push_back(ASValue(loaded));
    args.push_back(ASValue(total));
    notify(EventId::LOAD_PROGRESS, args);
    // At 300 of 1000 bytes only progress is sent and the load stays queued; at 1000 of 1000
    // completion follows in the same step. Without a movie both counts are 0, so the load ends.
    if (loaded < total) return true;
    notify(EventId::LOAD_COMPLETE, args);
    return false;
}

void ASMovieClipLoader::advance(float) {
    // Leaving the root's list or a listener's script could drop the last other reference to this
    // loader while its members are still in use.
    smart_ptr<ASMovieClipLoader> hold(this);
    if (m_queue.size() == 0) {
        // The advance that finishes the last load does not leave the list; the next one does, on
        // finding the queue empty.
        if (Root* root = getRoot()) root->getListener().remove(this);
        return;
    }
    // The loads of this advance, apart: a listener that loads again appends to the queue.
    array<loadable_movie> batch;
    for (int i = 0; i < m_queue.size(); ++i) batch.push_back(m_queue[i]);
    // Emptied before any event goes out, so that afterwards the queue holds just what the
    // listeners added.
    m_queue.resize(0);
    array<loadable_movie> kept;
    for (int i = 0; i < batch.size(); ++i) {
        if (advanceLoad(batch[i])) kept.push_back(batch[i]);
    }
    // Unfinished loads stay ahead of new ones: with A and B queued, if A completes and its
    // listener queues C while B is still loading, the queue becomes B, C.
    for (int i = 0; i < m_queue.size(); ++i) kept.push_back(m_queue[i]);
    m_queue = kept;
}

void ASMovieClipLoader::ctor(const FunctionCall& call) {
    call.result->setObject(new ASMovieClipLoader(call.env ? call.env->getPlayer() : nullptr));
}

void ASMovieClipLoader::addListener(const FunctionCall& call) {
    ASMovieClipLoader* loader = loaderOf(call);
    if (!loader) return;
    if (call.nargs != 1) {
        call.result->setBool(false);
        return;
    }
    loader->m_listeners.add(call.arg(0).toObject());
    if (Root* root = loader->getRoot()) root->getListener().add(loader);
    call.result->setBool(true);
}

void ASMovieClipLoader::removeListener(const FunctionCall& call) {
    ASMovieClipLoader* loader = loaderOf(call);
    if (!loader) return;
    if (call.nargs == 1) loader->m_listeners.remove(call.arg(0).toObject());
    call.result->setBool(call.nargs == 1);
}

void ASMovieClipLoader::loadClip(const FunctionCall& call) {
    ASMovieClipLoader* loader = loaderOf(call);
    if (!loader) return;
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    if (call.nargs != 2 || !player) {
        call.result->setBool(false);
        return;
    }
    // notify runs listeners, which could release the loader before this function is done with it.
    smart_ptr<ASMovieClipLoader> hold(loader);
    array<ASValue> args;
    // The start and error events go out before any clip is made from the movie, so their clip
    // argument stays undefined.
    args.push_back(ASValue());
    const String path = getFullURL(player->getWorkdir(), native::heldText(call, 0).c_str());
    // Asked before createMovie, so that a refused load creates no movie. An empty path skips the
    // count and goes on to the error event.
    if (path.length() > 0 && !player->getLimits().takeLoad(path.c_str())) {
        call.result->setBool(false);
        return;
    }
    smart_ptr<MovieDefImpl> movie(path.length() > 0 ? player->createMovie(path.c_str()) : nullptr);
    if (!movie) {
        args.push_back(ASValue("URLNotFound"));
        loader->notify(EventId::LOAD_ERROR, args);
        call.result->setBool(false);
        return;
    }
    loadable_movie load;
    load.m_movie = movie;
    // Resolved now because the call's environment is at hand; advance has none to look the target
    // up with.
    load.m_target = asCharacter(call.env->findTarget(call.arg(1)));
    // Queued before the start event, so a load that a listener requests from that event lands
    // behind this one.
    loader->m_queue.push_back(load);
    loader->notify(EventId::LOAD_START, args);
    call.result->setBool(true);
}

void ASMovieClipLoader::unloadClip(const FunctionCall& call) {
    // Works through the call's environment and never looks at the this object, so the loader's
    // queue and listeners are not touched. The result depends on the argument count alone.
    if (call.nargs == 1 && call.env) {
        const ASValue target = call.arg(0);
        call.env->loadFile("", target);
    }
    call.result->setBool(call.nargs == 1);
}

void ASMovieClipLoader::getProgress(const FunctionCall& call) {
    Character* clip = call.nargs == 1 ? asCharacter(call.arg(0).toObject()) : nullptr;
    // Other display objects than sprites can pass asCharacter, so the type is checked before the
    // cast to SpriteInstance.
    if (!clip || !clip->is(AS_SPRITE)) {
        call.result->setObject(nullptr);
        return;
    }
    SpriteInstance* sprite = static_cast<SpriteInstance*>(clip);
    ASObject* progress = new ASObject(call.env ? call.env->getPlayer() : nullptr);
    // Keeps a reference to the new object while its members are set, until call.result takes it.
    const ASValue hold(progress);
    progress->setMember(StringI("bytesLoaded"), ASValue(sprite->getLoadedBytes()));
    progress->setMember(StringI("bytesTotal"), ASValue(sprite->getFileBytes()));
    call.result->setObject(progress);
}

}  // namespace swf

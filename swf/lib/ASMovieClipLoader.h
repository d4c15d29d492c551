#pragma once
// The ActionScript 2 MovieClipLoader: loads a movie file into a target clip and tells its
// listeners how the load went ("onLoadStart", "onLoadError", "onLoadInit",
// "onLoadProgress", "onLoadComplete"). The file is read at once by loadClip; the movie is
// placed and the progress events go out at the loader's next advance, which the root runs
// while the loader is in the root's listener list (from its first addListener until an
// advance finds nothing queued).

#include "swf/core/ASObject.h"
#include "swf/core/Array.h"
#include "swf/core/Listener.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class Character;
class MovieDefImpl;

class ASMovieClipLoader : public ASObject {
public:
    // One queued load.
    struct loadable_movie {
        smart_ptr<MovieDefImpl> m_movie;
        // The clip the movie replaces.
        weak_ptr<Character> m_target;
        // The clip made from the movie once it is placed.
        weak_ptr<Character> m_loaded;
    };

    // The methods are set as members that enumeration skips.
    explicit ASMovieClipLoader(Player* player);
    ~ASMovieClipLoader() override;

    bool is(int typeId) const override;
    // Places the movies and sends the events of every load queued before this advance;
    // loads that its listeners queue meanwhile wait for the next one. With nothing queued
    // the loader leaves the root's listener list.
    void advance(float deltaSeconds) override;

    Listener& getListeners() { return m_listeners; }
    int getQueuedCount() const { return m_queue.size(); }

    // new MovieClipLoader(): the arguments are ignored.
    static void ctor(const FunctionCall& call);
    // addListener(listener): true with exactly one argument (an object joins the
    // listeners once) and the loader joins the root's listener list; else false.
    static void addListener(const FunctionCall& call);
    // removeListener(listener): true with exactly one argument; else false.
    static void removeListener(const FunctionCall& call);
    // loadClip(url, target): reads the movie relative to the movie's directory; true and
    // "onLoadStart" when it loaded (the load is queued), false and "onLoadError"
    // (undefined, "URLNotFound") when not, false with another argument count and, without
    // an event, for a load past those the player allows in one advance.
    static void loadClip(const FunctionCall& call);
    // unloadClip(target): removes the target from its parent, or clears it without one;
    // true with exactly one argument, else false.
    static void unloadClip(const FunctionCall& call);
    // getProgress(clip): {bytesLoaded, bytesTotal} of a movie clip, else null.
    static void getProgress(const FunctionCall& call);

private:
    // Sends the event with the arguments to every live listener.
    void notify(int eventId, const array<ASValue>& args);
    // One step of a queued load; false when the load is done.
    bool advanceLoad(loadable_movie& load);

    Listener m_listeners;
    array<loadable_movie> m_queue;
};

}  // namespace swf

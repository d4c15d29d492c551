#pragma once
// The stage root of one loaded movie, as far as the object model reaches it: the root
// movie clip, the list of objects that want a per-frame advance, the local-connection
// channel and the marking of the collector's roots. The player keeps a weak reference to
// its current root.

#include "swf/core/Listener.h"
#include "swf/core/LocalConnectionManager.h"
#include "swf/core/RefCounted.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class ASObject;
class Character;
class Player;

class Root : public RefCounted {
public:
    // Becomes the player's current root.
    explicit Root(Player* player);
    ~Root() override;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    Player* getPlayer() const { return m_player.get_ptr(); }
    Character* getRootMovie() const { return m_rootMovie.get_ptr(); }
    void setRootMovie(Character* movie);
    // ActionScript 2: the root movie. ActionScript 3: the player's stage object when it is
    // a display object.
    ASObject* getStage() const;

    Listener& getListener() { return m_listener; }
    LocalConnectionManager& getLocalConnectionManager() { return m_localConnections; }

    // Opens a collection epoch on the player and marks the roots: the listeners, the
    // local connections, the stage and the global object. The sweep follows through the
    // player's clearGarbage.
    void beginCollection();

private:
    smart_ptr<Character> m_rootMovie;
    Listener m_listener;
    LocalConnectionManager m_localConnections;
    weak_ptr<Player> m_player;
};

}  // namespace swf

#pragma once
// The stage root of one loaded movie: the root movie clip and its frame size, the list of
// objects that want a per-frame advance, the local-connection channel, the marking of the
// collector's roots, the 3D camera distance, the last mouse state and the drag record of
// the object that follows the mouse, and the queue of ActionScript 3 Loader requests. The
// player keeps a weak reference to its current root.

#include "swf/core/Character.h"
#include "swf/core/Listener.h"
#include "swf/core/LocalConnectionManager.h"
#include "swf/core/RefCounted.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"
#include "swf/vm/ASLoaderManager.h"

namespace swf {

class ASObject;
class MovieDefImpl;
class Player;
struct Rect;

class Root : public RefCounted {
public:
    // Becomes the player's current root.
    explicit Root(Player* player);
    // The root of a running movie: it keeps the definition and takes its frame size.
    Root(Player* player, MovieDefImpl* movie);
    ~Root() override;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    Player* getPlayer() const { return m_player.get_ptr(); }
    MovieDefImpl* getMovieDefinition() const { return m_movie.get_ptr(); }
    // The player keeps its current root weakly: a root whose movie a script replaced
    // keeps the root that took its place, for as long as its own owner holds it.
    Root* getSuccessor() const { return m_successor.get_ptr(); }
    void setSuccessor(Root* root) { m_successor = root; }
    Character* getRootMovie() const { return m_rootMovie.get_ptr(); }
    void setRootMovie(Character* movie);
    // ActionScript 2: the root movie. ActionScript 3: the player's stage object when it is
    // a display object.
    ASObject* getStage() const;

    Listener& getListener() { return m_listener; }
    LocalConnectionManager& getLocalConnectionManager() { return m_localConnections; }
    ASLoaderManager& getLoaderManager() { return m_loaderManager; }

    // Opens a collection epoch on the player and marks the roots: the listeners, the
    // local connections, the shared events, the stage and the global object. The sweep
    // follows through the player's clearGarbage.
    void beginCollection();

    // The root movie's frame size in whole pixels.
    int getMovieWidth() const { return m_movieWidth; }
    int getMovieHeight() const { return m_movieHeight; }
    void setMovieSize(int width, int height) {
        m_movieWidth = width;
        m_movieHeight = height;
    }

    // Distance of the 3D camera: the movie width over tan(fov / 2); 0 until set.
    float getCameraDistance() const { return m_cameraDistance; }
    void setCameraFOV(float fov);

    // The last mouse position in pixels and the button state.
    void notifyMouseState(int x, int y, int buttons);
    void getMouseState(int* x, int* y, int* buttons) const;

    // Ends a running drag, then records the new one with its offset not yet taken and
    // marks the character and its ancestors as needing an advance. The bounds are x min,
    // y min, x max, y max in the parent's coordinates.
    void startDrag(Character* character, bool lockCenter, bool bounded, const Rect& bounds);
    void stopDrag();
    const Character::DragState& getDragState() const { return m_dragState; }
    void setDragState(const Character::DragState& state) { m_dragState = state; }

private:
    smart_ptr<MovieDefImpl> m_movie;
    smart_ptr<Root> m_successor;
    smart_ptr<Character> m_rootMovie;
    Listener m_listener;
    LocalConnectionManager m_localConnections;
    ASLoaderManager m_loaderManager;
    weak_ptr<Player> m_player;
    int m_movieWidth = 0;
    int m_movieHeight = 0;
    float m_cameraDistance = 0;
    int m_mouseX = 0;
    int m_mouseY = 0;
    int m_mouseButtons = 0;
    Character::DragState m_dragState;
};

}  // namespace swf

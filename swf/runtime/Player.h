#pragma once
// The virtual-machine context of one loaded root movie: the heap of registered script
// objects and its epoch-based mark-and-sweep collector, the per-player string cache, the
// embedded ActionScript 3 engine, the ActionScript 2 global object, the stage object, the
// current root, the movie's working directory, the ActionScript 3 flag, the player façade
// that owns it, what the display passes share (the advance stack, the blend-mode list and
// the culling switch) and the limits of what its movies may build.
//
// Collection: setAsGarbage opens an epoch, the caller marks the roots (thisAlive re-stamps
// everything reachable), and clearGarbage sweeps in slices of 1,024 heap entries until a
// deadline: each entry stamped before the epoch drops its references (clearRefs) and
// leaves the heap. When a dead object was still held from outside, a clear-all pass then
// cuts the references that live objects keep to dead ones. Objects that native code pinned
// are roots: marked with the others and never swept while pinned.
//
// The heap's size after the last completed sweep tells the root when a movie allocates
// faster than the slices keep up with (hasOutgrownCollection).

#include <cstdint>

#include "swf/core/ASValue.h"
#include "swf/core/Array.h"
#include "swf/core/Hash.h"
#include "swf/core/PermanentStringCache.h"
#include "swf/core/PixelBudget.h"
#include "swf/core/RefCounted.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/StringHash.h"
#include "swf/core/WeakPtr.h"
#include "swf/runtime/PlayerLimits.h"
#include "swf/vm/AS3Engine.h"

namespace swf {

class ASObject;
class Character;
class BitmapInfo;
class CharacterDef;
class EditTextCharacterDef;
class GenericCharacter;
class MovieDefImpl;
class MovieDefinitionSub;
class PlayerContext;
class RenderFX;
class Root;

class Player : public RefCounted {
public:
    enum SweepState { SWEEP_IDLE = 0, SWEEP_RUNNING = 1, SWEEP_CLEAR_ALL = 2 };

    // Without a context the library's default one is used (none before initialize).
    explicit Player(PlayerContext* context = nullptr);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Null when the context was destroyed first.
    PlayerContext* getContext() const { return m_context.get_ptr(); }

    // The object registry.
    void registerObject(ASObject* object);
    // Marks the object as garbage for the next sweep; accepts null.
    static void unregisterObject(ASObject* object);
    int getHeapSize() const { return m_heap.size(); }

    // The collector.
    int getEpoch() const { return m_epoch; }
    SweepState getSweepState() const { return static_cast<SweepState>(m_sweepState); }
    void setAsGarbage();
    // Runs the current state's work until it is done or the clock (milliseconds of the
    // player clock) passes the deadline; the clock is read once per 1,024 entries.
    void clearGarbage(int64_t deadline);
    void clearGarbageWait();
    // Runs the open collection to its end, the clear-all pass included: the state is idle
    // afterwards.
    void finishCollection();
    // Ends every object of the heap (ASObject::endWithPlayer) and lets go of all of
    // them, pinned ones included.
    void clearHeap();
    // Objects whose holders other than the heap let go of them all at once (a bytecode
    // block's methods, classes and globals when it drops them): those that only the
    // caller's reference and the heap still hold, and that are not pinned, leave the heap
    // now, so that nothing waits for a collection to free them. While a collection runs
    // the heap stays as it is and they wait for it. The candidates are released on return.
    void releaseUnheld(array<smart_ptr<ASObject>>& candidates);
    // The heap's size when the last sweep completed (0 before the first).
    int getHeapAfterCollection() const { return m_heapAfterCollection; }
    // Whether the heap has grown past both the floor and twice what the last completed
    // sweep left.
    bool hasOutgrownCollection(int floor) const;

    // Bounded marking: thisAlive overrides go through ASObject::beginMark/endMark, which
    // call these. Beyond a fixed depth an object waits in a queue that the outermost mark
    // works off, so a long chain of objects does not run off the stack.
    bool enterMark(ASObject* object);
    void leaveMark();

    // The objects that native code pinned (ASObject::pin): roots of every collection.
    void addPinned(ASObject* object);
    void removePinned(ASObject* object);
    int getPinnedCount() const { return m_pinned.size(); }
    // Marks every pinned object (the roots' marking calls it after setAsGarbage).
    void markPinned();

    PermanentStringCache& getStringCache() { return m_stringCache; }

    ASObject* getGlobal() const { return m_global.get_ptr(); }
    ASObject* getStage() const { return m_stage.get_ptr(); }
    void setStage(ASObject* stage);
    // Null when there is none or it died.
    Root* getRoot() const { return m_root.get_ptr(); }
    void setRoot(Root* root);
    const String& getWorkdir() const { return m_workdir; }
    void setWorkdir(const char* workdir) { m_workdir = workdir ? workdir : ""; }
    bool isAS3() const { return m_isAS3; }
    void setAS3(bool as3) { m_isAS3 = as3; }

    AS3Engine& getAS3Engine() { return m_as3Engine; }
    // The façade that owns the player, or null.
    RenderFX* getRenderFX() const { return m_renderFX; }
    void setRenderFX(RenderFX* owner) { m_renderFX = owner; }
    // An ActionScript 2 fscommand, for the owner when there is one.
    void notifyFSCommand(const char* command, const char* args);

    // The player clock's tick when the player started; ActionScript 2 getTimer counts
    // from it.
    uint64_t getStartTime() const { return m_startTime; }

    // Fills _global with the built-in constructors, objects and functions (none of them
    // enumerable) and takes the start time. Run once, by the constructor.
    void actionInit();
    void actionClear() {}

    // The definition of the movie at a path, read now (reference count 0, for the caller
    // to take), or null (logged): without a host interface, when the file cannot be
    // opened, when it is not a SWF movie, and for a path being loaded already further up
    // a chain of imports or one too deep in it. With definition caching on, a path read
    // before gives the definition in the library.
    MovieDefImpl* createMovie(const char* path);
    // The movie of the path with its root: an ActionScript 2 root movie has executed
    // frame 0, an ActionScript 3 movie gets a Stage holding its root movie. Null (with a
    // line on standard error) when the movie or its root cannot be made.
    smart_ptr<Root> loadFile(const char* path);
    // Whether createMovie keeps what it reads in the definition library (off unless set).
    static bool isDefinitionCaching();
    static void setDefinitionCaching(bool enabled);
    // Definitions by path, without regard to case.
    stringi_hash<smart_ptr<CharacterDef>>& getChardefLibrary() { return m_library; }
    // Empties the library; definitions still held elsewhere are reported on standard
    // output as leaks.
    void clearLibrary();

    // The name=value list the root applies to the root movie before its first frame.
    const String& getFlashVars() const { return m_flashVars; }
    void setFlashVars(const String& flashVars) { m_flashVars = flashVars; }
    // The constructor every ActionScript 2 movie clip takes (ASSprite::ctor).
    const ASValue& getMovieClipConstructor() const { return m_movieClipConstructor; }

    // A new bitmap of the host's texture at the path, for a parent that is a movie clip,
    // held by nothing but the result; the size asked for is replaced by the texture's.
    // Null without a clip parent or when the host has no such texture. The parent is not
    // attached to.
    smart_ptr<CharacterDef> createBitmapCharacter(Character* parent, const char* bitmapName, const char* texturePath,
                                                  int& width, int& height, int unused = 0);
    // A bitmap over the host's texture at the path, of the texture's size, which replaces
    // the one asked for; null without a host or such a texture.
    smart_ptr<BitmapInfo> createTextureBitmap(const char* bitmapName, const char* texturePath, int& width, int& height);
    // Whether a movie of that path is being read (a chain of imports is under way).
    bool isLoadingMovie(const String& path) const;
    // A movie clip of the definition (none: an empty clip); without a root the clip is
    // its own root movie. In an ActionScript 3 player the class of the clip's symbol is
    // bound at once; an ActionScript 2 clip gets its registered class when it is
    // constructed.
    Character* createSpriteInstance(MovieDefinitionSub* def, Character* root, Character* parent, int id);

    // A text field of the definition.
    Character* createEditTextCharacter(EditTextCharacterDef* def, Character* parent, int id);

    // A display object of a definition without behaviour of its own, from the process-wide
    // pool (made on first use).
    GenericCharacter* createGenericCharacter(CharacterDef* def, Character* parent, int id);

    // Display lists push their children here while they advance or construct them, so
    // that children removed by scripts stay alive until their turn is over.
    array<smart_ptr<Character>>& getAdvanceStack() { return m_advanceStack; }
    // The blend modes in force; the last one is restored after a mask is drawn.
    array<int>& getBlendModes() { return m_blendModes; }
    // Whether generic display objects skip drawing when they are off the display.
    bool isCullingEnabled() const { return m_cullingEnabled; }
    void setCullingEnabled(bool enabled) { m_cullingEnabled = enabled; }
    // What the bitmap tags of this player's movies may decode.
    PixelBudget& getPixelBudget() { return m_pixelBudget; }
    bool isRenderCachingEnabled() const { return m_renderCaching; }
    void setRenderCachingEnabled(bool enabled) { m_renderCaching = enabled; }
    // How deep, how many and how many loads the movies may build.
    PlayerLimits& getLimits() { return m_limits; }

private:
    static constexpr int kSweepBatch = 1024;
    // Movies that import movies that import movies: deeper chains are refused.
    static constexpr int kMaxLoadingChain = 8;
    static constexpr int kMaxMarkDepth = 64;

    void sweepBatches(int64_t deadline);
    void clearAllBatches(int64_t deadline);

    weak_ptr<PlayerContext> m_context;
    array<smart_ptr<ASObject>> m_heap;
    PermanentStringCache m_stringCache;
    int m_epoch = 1;
    int m_sweepState = SWEEP_IDLE;
    int m_sweepCursor = 0;
    bool m_survivor = false;
    int m_heapAfterCollection = 0;
    smart_ptr<ASObject> m_global;
    smart_ptr<ASObject> m_stage;
    weak_ptr<Root> m_root;
    String m_workdir;
    bool m_isAS3 = false;
    AS3Engine m_as3Engine;
    RenderFX* m_renderFX = nullptr;
    uint64_t m_startTime = 0;
    array<String> m_loadingMovies;
    array<smart_ptr<Character>> m_advanceStack;
    PlayerLimits m_limits;
    array<int> m_blendModes;
    bool m_cullingEnabled = false;
    bool m_renderCaching = false;
    PixelBudget m_pixelBudget;
    stringi_hash<smart_ptr<CharacterDef>> m_library;
    String m_flashVars;
    ASValue m_movieClipConstructor;

    // Pinned objects, as a set: definitions pin and unpin many handlers.
    hash<ASObject*, bool> m_pinned;
    // The heap's teardown takes pinned objects too.
    bool m_clearingHeap = false;

    int m_markDepth = 0;
    bool m_drainingMarks = false;
    array<ASObject*> m_pendingMarks;
};

}  // namespace swf

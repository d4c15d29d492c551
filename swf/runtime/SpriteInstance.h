#pragma once
// A movie clip: the root movie, every clip a timeline places, clips made by scripts and
// (through ASStage) the ActionScript 3 stage. It is a display-object container with its
// own script environment and the definition of its timeline (a movie or a sprite), and it
// answers from its root what the base leaves neutral (the mouse state, the drag record,
// the background, the pixel scale).
//
// The timeline: a clip holds its current frame (0-based) and play state and walks its
// definition's frames by executing their tags. Action tags queue their blocks on the
// action list, which the clip runs in the same advance; init-action tags collect theirs
// for doInitActions; ActionScript 3 frame scripts are armed when their frame is entered.
// A jump made by a script (gotoFrame) brings the display list to the target frame at once
// but keeps the target's actions and frame script for the start of the next advance.
//
// What scripts see of a clip (SpriteInstanceMembers.cpp): the frame and label members,
// "enabled" and the clip's place in mouse input, handlers found among its members, named
// children that shadow members, variables by path. What makes children
// (SpriteInstanceChildren.cpp): empty clips, symbols attached from the clip's movie, its
// library movies or its ancestors', duplicates, movies loaded in a clip's place, and the
// drawing canvas.
//
// Every operation that runs scripts or tags holds a reference to the clip while it runs,
// since the scripts may remove it from its parent.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Hash.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"
#include "swf/lib/ASDisplayObjectContainer.h"

namespace swf {

class ASEnvironment;
class ASFunction;
class ASGraphics;
class ASTransform;
class Canvas;
class MovieDefinitionSub;

class SpriteInstance : public ASDisplayObjectContainer {
public:
    // Without a root the clip is the root movie itself.
    SpriteInstance(Player* player, Character* root, Character* parent, int id);
    // A clip of a timeline definition (none: an empty clip).
    SpriteInstance(Player* player, MovieDefinitionSub* def, Character* root, Character* parent, int id);
    ~SpriteInstance() override;

    bool is(int typeId) const override;
    const char* _typeof() override;

    // Script members.
    // The frame counts (1-based), "enabled", the labels, the camera, "transform" (the
    // clip's Transform, refreshed), "graphics" (the clip's Graphics) and "filters" (the
    // Array last assigned, or null). Everything else is the container's.
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    // "enabled", "_fov" (the root's camera), the 3D and reflection settings, the render
    // cache switch, "transform" (another Transform's matrix, colour and 3D settings
    // become the clip's) and "filters" (an Array's filters replace the effect's filter
    // list; its other elements are passed over, the blend mode stays).
    bool setStandardMember(as_standard_member member, const ASValue& value) override;
    // A child of that instance name first, then the clip's own members, then the movie
    // clip methods.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    // ActionScript 2: "onEnterFrame" installs the enter-frame handler and a mouse handler
    // ("onPress", "onRollOver", ...) makes the clip take mouse input. ActionScript 3: an
    // "enterFrame" listener does the first, a "mouse..." listener the second. Taking the
    // handler away again leaves the clip taking mouse input.
    void notifySetMember(const String& name, const ASValue& value) override;
    // ActionScript 2: calls the event's handler when the clip has one that is a function,
    // with the event's arguments on the clip's stack. ActionScript 3: the enter-frame event
    // dispatches the shared "enterFrame" event; always false.
    bool onEvent(const EventId& id) override;
    // The members, then the instance names of the named children.
    void enumerate(ASEnvironment* env) override;
    void dump(String& indent) override;
    using ASObject::dump;
    bool hasKeypressEvent() override;
    // Its own flag and that of every live ancestor.
    bool isEnabled() const override;
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The clip's own flag, whatever its ancestors say.
    bool getEnabledFlag() const { return m_enabled; }
    // Enabled, and a handler made it take mouse input (every clip does in ActionScript 3)
    // or its instance name starts with "btn".
    bool canHandleMouseEvent() override;

    // Variables by path ("a.b:c"), evaluated in the clip's environment. getVariable's text
    // lives in one buffer that every clip shares: a caller that needs it after its next
    // call of getVariable copies it.
    const char* getVariable(const char* path) const override;
    void setVariable(const char* path, const char* value) override;
    void setVariable(const char* path, const wchar_t* value) override;
    // Installs the callback on the display object that the path names.
    void attachDisplayCallback(const char* path, DisplayCallback callback, void* userData) override;
    // ActionScript 2: once per clip, the class registered for the clip's symbol is applied
    // and the children are constructed. ActionScript 3: only the flag.
    ASObject* construct() override;
    // The clip's own environment, made on first request with the clip as target.
    ASEnvironment* getEnvironment() override;
    void clearRefs(int epoch) override;
    void thisAlive() override;
    // One step of the clip: construction and onLoad on the first one; then, unless the
    // clip is invisible, the drag, the goto actions and pending frame script of a jump,
    // the next frame when playing, the enter-frame handler, the frame's actions and
    // frame script, and the children. A clip a load put in place takes no step in the
    // root's advance that loaded it.
    void advance(float deltaSeconds) override;
    // Draws the children (advancing a clip that never advanced first), then the mirrored
    // reflection pass when the clip has reflection on.
    void display() override;
    Character* getRootMovie() override;
    void setRootMovie(Character* root) { m_rootMovie = root; }
    // The clip's own movie when it is a top-level movie, else the parent's.
    MovieDefinition* getMovieDefinition() override;
    CharacterDef* getCharacterDef() override;
    MovieDefinitionSub* getDefinition() const { return m_def.get_ptr(); }
    // From the clip's own movie when it is a top-level one, then from its library movies
    // in order, then from the parent.
    CharacterDef* findExportedResource(const String& name) override;
    // An instance of the definition (id 0) takes the clip's place in its live parent;
    // without a parent "character can't replace _root" is logged and the result is null.
    Character* replaceMe(CharacterDef* def) override;
    // A clip of the movie takes this clip's place in its live parent and runs its init
    // actions; for the root itself the movie's new root becomes the player's root (kept
    // alive by the root it replaces) and its movie is the answer.
    Character* replaceMe(MovieDefinition* movie) override;

    // Frames.
    int getCurrentFrame() const override { return m_currentFrame; }
    int getFrameCount() const override;
    int getLoadingFrame() const override;
    void setPlayState(PlayState state) override;
    PlayState getPlayState() const override { return static_cast<PlayState>(m_playState); }
    bool hasAdvanced() const { return m_hasAdvanced; }
    bool isConstructed() const { return m_constructed; }
    // Runs the tags of one frame: its init actions once per clip, then its play list
    // (executeState only with stateOnly), then arms its frame script.
    void executeFrameTags(int frame, bool stateOnly) override;
    // Undoes the display-list tags of a frame, last first.
    void executeFrameTagsReverse(int frame);
    // Only the remove tags of a frame, in state mode.
    void executeRemoveTags(int frame);
    // 0-based. Stops the clip; false for a frame outside the timeline. A different frame
    // is reached at once, its actions and frame script wait for the next advance.
    bool gotoFrame(int frame) override;
    // A number in text is a 1-based frame; any other text is a label.
    bool gotoFrame(const String& frame);
    bool gotoLabeledFrame(const StringI& label) override;
    // The label's 0-based frame, or -1.
    int getFrameIdFromLabel(const StringI& label) const;
    // Searches the frames before `frame`, each from its last tag, for the place tag of
    // that depth and id.
    ExecuteTag* findPreviousReplaceOrAddTag(int frame, int depth, int id) override;

    // Actions.
    // Appends to the action list; the block stays its tag's.
    void addActionBuffer(ActionBuffer* buffer) override;
    // Executes each buffer in order at once, in the clip's environment.
    void doActions(const array<ActionBuffer*>& buffers) override;
    // The queued frame actions, then the armed frame script.
    void doActions();
    // The ActionScript 3 entry script of the clip's movie, then the collected init actions.
    void doInitActions();
    // ActionScript 3: the registered class is applied and its constructor runs.
    void invokeConstructor();
    // The AS2 call action: runs the action tags of another frame (a label, a 0-based
    // frame number in text, or a 1-based number) at once; no display tag runs.
    void callFrameActions(const ASValue& frame) override;
    // The blocks queued since the list was last emptied, oldest first.
    array<ActionBuffer*>& getActionList() { return m_actionList; }
    const array<ActionBuffer*>& getGotoActionList() const { return m_gotoActionList; }
    // Set by the member that installs an enter-frame handler.
    bool hasEnterFrameHandler() const { return m_hasEnterFrame; }
    void setHasEnterFrameHandler(bool has);

    // ActionScript 3 frame scripts: registered by frame (outside the timeline ignored),
    // armed when their frame is entered.
    void addScript(int frame, ASFunction* function);
    void setFrameScript(int frame);
    ASFunction* getArmedFrameScript() const { return m_armedScript.get_ptr(); }
    ASFunction* getPendingFrameScript() const { return m_pendingScript.get_ptr(); }

    // The display list, as the timeline tags use it.
    Character* addDisplayObject(uint16_t id, const String& name, const array<swf_event*>& events, int depth,
                                bool replaceIfDepthIsOccupied, const CxForm* cxform, const Matrix* matrix,
                                const Effect* effect, float ratio, uint16_t clipDepth) override;
    void moveDisplayObject(int depth, const CxForm* cxform, const Matrix* matrix, const Effect* effect, float ratio,
                           uint16_t clipDepth) override;
    void replaceDisplayObject(uint16_t id, const char* name, int depth, const CxForm* cxform, const Matrix* matrix,
                              const Effect* effect, float ratio, uint16_t clipDepth) override;
    // The child takes the place at the depth under the name.
    void replaceDisplayObject(Character* child, const char* name, int depth, const CxForm* cxform,
                              const Matrix* matrix, const Effect* effect, float ratio, uint16_t clipDepth) override;
    void removeDisplayObject(int depth, int id) override;
    void removeDisplayObject(Character* child) override;
    void removeDisplayObject(const String& name) override;
    void clearDisplayObjects() override;
    // The children scripts make (cloneDisplayObject, createTextField, add_empty_movieclip,
    // attachMovie) are refused, with null, past the run's placement budget, the player's
    // limits (PlayerLimits) or the highest depth.
    //
    // A copy of this clip beside it in its parent (a movie clip), at the depth under the
    // name, with this clip's placement and script members; null for the root ("can't
    // clone _root" logged).
    Character* cloneDisplayObject(const String& name, int depth) override;
    // A new text field of that size, named, at the depth (replacing what is there), moved
    // to (x, y) without scaling.
    Character* createTextField(const String& name, int depth, float x, float y, float width, float height);
    // Takes the drawing canvas child off the display list and forgets it; the next
    // getCanvas makes a new one. Nothing without a canvas.
    void clearCanvas();
    // A new clip of one empty frame, named, at the depth (replacing what is there) with
    // identity placement.
    Character* add_empty_movieclip(const String& name, int depth);
    // A clip of the sprite exported under the name (see findExportedResource) at the
    // depth, with this clip's placement, advanced once; null when no sprite is exported
    // under the name.
    Character* attachMovie(const String& exportName, const String& newName, int depth);
    // The drawing canvas child, made on first use above the other children.
    Canvas* getCanvas();
    // The clip's one Transform, made on first use.
    ASTransform* getASTransform();
    // The clip's one Graphics, made on first use with its drawing placed above the other
    // children.
    ASGraphics* getGraphics();

    // Library movies: further top-level movies whose exported symbols attachMovie finds.
    // Insertion refuses a name or a movie that is there already; every operation refuses a
    // definition that is not a top-level movie.
    virtual bool insertMovie(MovieDefinition* movie, const char* name);
    virtual bool removeMovie(MovieDefinition* movie);
    virtual bool removeMovie(const char* name);
    // Puts the movie in place of the first one of that name; true also when no movie has
    // the name (nothing changes then).
    virtual bool replaceMovie(const char* name, MovieDefinition* movie);
    int getLibraryMovieCount() const { return m_libraryMovies.size(); }
    // The id of the object at the depth, or -1.
    int getIdAtDepth(int depth);
    int getHighestDepth() const;

    void getMouseState(int* x, int* y, int* buttons) override;
    // The root's: the background colour, its alpha and the pixel scale.
    void setBackgroundColor(const Color& color) override;
    float getBackgroundAlpha() const override;
    float getPixelScale() const override;
    void getDragState(DragState* state) override;
    void setDragState(const DragState& state) override;
    void stopDrag() override;
    void setFPS(float framesPerSecond);
    // The movie file's total and loaded bytes for a clip of a top-level movie, else 0.
    int getFileBytes() const;
    int getLoadedBytes() const;

private:
    // What the init-action tags of the clip's frames collected, and which frames ran
    // theirs.
    // A library movie.
    struct MovieItem {
        String m_name;
        smart_ptr<MovieDefinitionSub> m_definition;
    };
    struct InitActions {
        SWF_PLAYER_ALLOCATED
        array<ActionBuffer*> m_buffers;
        array<bool> m_done;
    };
    typedef hash<int, smart_ptr<ASFunction>> FrameScripts;

    // Whether a load put the clip in place during the root's advance that runs now: its
    // first step waits for the next one, or a movie that loads itself would load again.
    bool waitsForNextAdvance();
    // Copies the list into a local array, empties it and runs the copy.
    void runActionList(array<ActionBuffer*>& list);
    void runGotoActions();
    // Calls a frame script with the clip as this.
    void callFrameScript(ASFunction* function);
    void enterNextFrame();
    // The definition of a new character for a place tag (the characters, then the
    // bitmaps), counted against the run's placement budget; or null, logged: the budget
    // spent, an unknown id, or clips nested too deep already.
    CharacterDef* definitionToPlace(int id, const char* operation);
    void drawReflection();
    // The label of the current frame, else of the nearest labelled frame before it; null
    // before the first label.
    void getCurrentLabel(ASValue* result);
    // Another Transform object written to "transform": copied into the clip's own, whose
    // matrix, 3D settings and colour transform then become the clip's.
    void takeTransform(const ASValue& value);
    void takeFilters(const ASValue& value);
    int findLibraryMovie(const char* name) const;

    smart_ptr<MovieDefinitionSub> m_def;
    weak_ptr<Character> m_rootMovie;
    array<MovieItem> m_libraryMovies;
    array<ActionBuffer*> m_actionList;
    array<ActionBuffer*> m_gotoActionList;
    InitActions* m_initActions = nullptr;
    ASEnvironment* m_environment = nullptr;
    uint16_t m_currentFrame = 0;
    uint8_t m_playState = PLAY;
    bool m_hasEnterFrame = false;
    bool m_enabled = true;
    bool m_constructed = false;
    bool m_hasAdvanced = false;
    smart_ptr<Character> m_canvas;
    smart_ptr<ASTransform> m_transform;
    smart_ptr<ASGraphics> m_graphics;
    smart_ptr<ASObject> m_filters;
    FrameScripts* m_frameScripts = nullptr;
    smart_ptr<ASFunction> m_armedScript;
    smart_ptr<ASFunction> m_pendingScript;
    // callFrameActions nested inside itself.
    int m_callFrameDepth = 0;
    // The root's advance in which a load put the clip in place (-1: none, or past).
    int m_loadAdvance = -1;
};

}  // namespace swf

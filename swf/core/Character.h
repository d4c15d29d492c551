#pragma once
// The base of every object that can stand in a display list: movie clips, buttons, shapes,
// bitmaps, text fields, videos and the ActionScript 3 display classes. It is a script
// object with event listeners (ASEventDispatcher).
//
// A character holds its place in the tree (a weak link to the parent, a depth, a clip
// depth), its name, its local placement (colour transform, matrix and effect, each either
// a shared read-only record or the character's own copy in its Custom record), the world
// matrix and world colour transform computed lazily from the highest stale ancestor down,
// a morph ratio, visibility and mouse flags, and an optional render cache. It answers the
// standard display properties (_x, _alpha, scaleX, ...); the long list of virtual
// operations below are the neutral defaults that the display classes override.
//
// Geometry is in pixels: getBound gives the definition's bound mapped by the local matrix,
// in the parent's coordinates.

#include <cstdint>

#include "swf/core/ASEventDispatcher.h"
#include "swf/core/CxForm.h"
#include "swf/core/Finite.h"
#include "swf/core/Matrix.h"
#include "swf/core/WeakPtr.h"
#include "swf/render/Effect.h"

namespace swf {

class ActionBuffer;
class CharacterDef;
class DisplayList;
class CharacterHandle;
class ExecuteTag;
class ISceneNode;
class MovieDefinition;
class RenderCache;
class Transform;
struct BoundingBox;
struct Color;
struct SceneNodeParameters;
struct line3d;
struct swf_event;

class Character : public ASEventDispatcher {
public:
    enum PlayState { PLAY = 0, STOP = 1 };

    // What a display callback receives: the character and copies of its world matrix and
    // world colour transform.
    struct RenderState {
        Character* m_character;
        Matrix m_worldMatrix;
        CxForm m_worldCxForm;
    };
    typedef void (*DisplayCallback)(RenderState& state, void* userData);

    // The values a script set on the character, made on the first change that needs them.
    struct Custom {
        SWF_PLAYER_ALLOCATED

        CxForm m_cxform;
        Matrix m_matrix;
        Effect m_effect;
        String m_name;
        // The container is drawn and picked through 4x4 transforms.
        bool m_3d = false;
        // Its children are drawn sorted by their distance to the camera.
        bool m_cameraDistanceSort = false;
        bool m_reflection = false;
        float m_reflectionDistance = 0;
        float m_reflectionAlpha = 1;
        float m_z = 0;
        // Degrees.
        float m_xRotation = 0;
        float m_yRotation = 0;
        // Written by the 3D drawing order.
        float m_depth = 0;
        DisplayCallback m_displayCallback = nullptr;
        void* m_displayCallbackData = nullptr;
    };

    // The object that follows the mouse, kept by the root (see doMouseDrag). Bounds are
    // in the parent's coordinates; the grab offset is the mouse position minus the
    // object's position at the first move.
    struct DragState {
        weak_ptr<Character> m_character;
        bool m_offsetTaken = false;
        bool m_lockCenter = false;
        bool m_bounded = false;
        float m_xMin = 0;
        float m_yMin = 0;
        float m_xMax = 1;
        float m_yMax = 1;
        float m_offsetX = 0;
        float m_offsetY = 0;
    };

    // id: the definition's id in its movie, -1 for objects made by script; classType: one
    // of the type ids (the subclass's own).
    Character(Player* player, Character* parent, int id, int classType = 1);
    ~Character() override;

    bool is(int typeId) const override;
    bool setStandardMember(as_standard_member member, const ASValue& value) override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    void enumerate(ASEnvironment* env) override;
    // Clears the needs-advance flag.
    void advance(float deltaSeconds) override;
    // The own dispatch, then, outside the capture phase and while the event propagates,
    // the parent's dispatch in the bubbling phase.
    void dispatchEvent(ASEvent* event) override;

    // The display-object operations; the defaults are neutral.
    virtual Character* getTopmostMouseEntity(float x, float y);
    virtual Character* getTopmostMouseEntity(const Point& point, const line3d& ray);
    virtual bool hitTest(float x, float y, bool shapeFlag);
    virtual void getMouseState(int* x, int* y, int* buttons);
    virtual void onGotFocus();
    virtual void onLostFocus();
    virtual bool getTrackAsMenu() const;
    virtual float getPixelScale() const;
    virtual CharacterDef* getCharacter(int id);
    virtual MovieDefinition* getMovieDefinition();
    virtual CharacterDef* findExportedResource(const String& name);
    virtual void setPlayState(PlayState state);
    virtual PlayState getPlayState() const;
    virtual bool gotoLabeledFrame(const StringI& label);
    virtual ExecuteTag* findPreviousReplaceOrAddTag(int frame, int depth, int id);
    virtual void clearDisplayObjects();
    virtual void removeDisplayObject(Character* child);
    virtual Character* replaceMe(CharacterDef* def);
    virtual Character* replaceMe(MovieDefinition* movie);
    virtual Character* addDisplayObject(uint16_t id, const String& name, const array<swf_event*>& events, int depth,
                                        bool replaceIfDepthIsOccupied, const CxForm* cxform, const Matrix* matrix,
                                        const Effect* effect, float ratio, uint16_t clipDepth);
    virtual void moveDisplayObject(int depth, const CxForm* cxform, const Matrix* matrix, const Effect* effect,
                                   float ratio, uint16_t clipDepth);
    virtual void replaceDisplayObject(uint16_t id, const char* name, int depth, const CxForm* cxform,
                                      const Matrix* matrix, const Effect* effect, float ratio, uint16_t clipDepth);
    virtual void replaceDisplayObject(Character* child, const char* name, int depth, const CxForm* cxform,
                                      const Matrix* matrix, const Effect* effect, float ratio, uint16_t clipDepth);
    virtual void removeDisplayObject(int depth, int id);
    virtual void executeFrameTags(int frame, bool stateOnly);
    virtual void addActionBuffer(ActionBuffer* buffer);
    virtual void doActions(const array<ActionBuffer*>& buffers);
    virtual Character* cloneDisplayObject(const String& name, int depth);
    virtual void removeDisplayObject(const String& name);
    // Asks the live parent; only sprites answer.
    virtual void getDragState(DragState* state);
    virtual void setDragState(const DragState& state);
    virtual void stopDrag();
    virtual void callFrameActions(const ASValue& frame);
    virtual void setBackgroundColor(const Color& color);
    virtual void setBackgroundAlpha(float alpha);
    virtual float getBackgroundAlpha() const;
    virtual void setDisplayViewport(int x, int y, int width, int height);
    virtual void setDisplayBounds(int x, int y, int width, int height);
    virtual void* getUserdata();
    virtual void setUserdata(void* data);
    virtual void setVariable(const char* path, const char* value);
    virtual void setVariable(const char* path, const wchar_t* value);
    // The text is shared and valid only until the next call: callers that keep it copy it.
    virtual const char* getVariable(const char* path) const;
    virtual void attachDisplayCallback(const char* path, DisplayCallback callback, void* userData);
    // World matrix := the live parent's stored world matrix (identity without a parent)
    // after the local matrix; clears the stale flag. Containers go on through their
    // children.
    virtual void updateWorldMatrix();
    virtual void updateWorldCxForm();
    virtual void display();
    virtual float getHeight();
    virtual float getWidth();
    // The definition's bound mapped by the local matrix; the rectangle stays as it is
    // without a definition.
    virtual void getBound(Rect* bound);
    virtual void getBoundingBox(const Transform& transform, BoundingBox* box);
    virtual CharacterDef* getCharacterDef();
    virtual Character* getRootMovie();
    virtual int getCurrentFrame() const;
    virtual int getFrameCount() const;
    virtual int getLoadingFrame() const;
    virtual bool hasLooped() const;
    virtual bool gotoFrame(int frame);
    virtual bool getAcceptAnimMoves() const;
    virtual void setDisplayCallback(DisplayCallback callback, void* userData);
    virtual bool hasKeypressEvent();
    virtual bool canHandleMouseEvent();
    virtual int getMovieVersion();
    virtual int getMovieWidth();
    virtual int getMovieHeight();
    virtual float getMovieFPS();
    virtual bool isEnabled() const;

    // A handle bound to this object, with its player's façade as owner.
    CharacterHandle getHandle() const;

    // Placement.
    int getId() const { return m_id; }
    // Null once the parent died (the link is then cleared).
    Character* getParent() const { return m_parent.get_ptr(); }
    void setParent(Character* parent) { m_parent = parent; }
    int getDepth() const { return m_depth; }
    void setDepth(int depth) { m_depth = static_cast<uint16_t>(depth); }
    int getClipDepth() const { return m_clipDepth; }
    void setClipDepth(int depth) { m_clipDepth = static_cast<uint16_t>(depth); }
    float getRatio() const { return m_ratio; }
    // A morph's position between its shapes: 0..1, NaN as 0 (scripts pass any number).
    void setRatio(float ratio) { m_ratio = clamp_to_unit(ratio); }
    int getClassType() const { return m_classType; }

    const String& getName() const { return *m_name; }
    // A permanent string is shared; any other is copied into the Custom record. The display
    // list that holds the character hears of the new name.
    void setName(const String& name);
    // The display list that holds the character, or null; set and cleared by the list.
    DisplayList* getHolder() const { return m_holder; }
    void setHolder(DisplayList* holder) { m_holder = holder; }

    // The local records, shared or the character's own.
    const CxForm& getCxForm() const { return *m_cxform; }
    const Matrix& getMatrix() const { return *m_matrix; }
    const Effect& getEffect() const { return *m_effect; }
    const CxForm* getCxFormPointer() const { return m_cxform; }
    const Matrix* getMatrixPointer() const { return m_matrix; }
    const Effect* getEffectPointer() const { return m_effect; }
    // Points at a shared record that outlives the placement (null: the identity); the
    // matching stale flag is set and the render cache invalidated when it changes.
    void setCxFormPointer(const CxForm* cxform);
    void setMatrixPointer(const Matrix* matrix);
    void setEffectPointer(const Effect* effect);
    // Copies into the Custom record and points there.
    void setMatrix(const Matrix& matrix);
    void setCxForm(const CxForm& cxform);
    void setEffect(const Effect& effect);
    // Whether the record in use is the character's own copy.
    bool ownsMatrix() const;
    bool ownsCxForm() const;
    bool ownsEffect() const;
    Custom* getCustom() const { return m_custom; }
    Custom* getOrCreateCustom();

    // World values, brought up to date first.
    const Matrix& getWorldMatrix();
    const CxForm& getWorldCxForm();
    // The stored values, as they are.
    const Matrix& getStoredWorldMatrix() const { return m_worldMatrix; }
    const CxForm& getStoredWorldCxForm() const { return m_worldCxForm; }
    // Recomputes whatever is stale (before drawing).
    void updateMatrices();
    bool isWorldMatrixStale() const { return m_worldMatrixStale; }
    bool isWorldCxFormStale() const { return m_worldCxFormStale; }
    void setWorldMatrixStale() { m_worldMatrixStale = true; }
    void setWorldCxFormStale() { m_worldCxFormStale = true; }
    void global2Local(Point& point);
    void local2Global(Point& point);
    // A stage point (the mouse) into this sprite's coordinates, through the 3D transforms
    // of the chain when one of them is in 3D mode. Other characters keep the point.
    void transformByInverse(Point& point);
    // The two stage-space bounds overlap (touching edges count).
    bool hitTestObject(Character* other);

    // Calls a script method of this character: found through the sprite that hosts it
    // (itself, or its parent); false without one.
    ASValue invokeMethod(const char* name, const ASValue* args, int nargs);
    // The slash path: "/" for a character without parent, "/a/b" for b in a on the root.
    String getTarget() const;
    void doDisplayCallback();
    bool hasDisplayCallback() const { return m_custom && m_custom->m_displayCallback; }

    // Marks this character's render cache stale and the geometry changed, for it and every
    // live ancestor.
    void invalidateRenderCache();
    // This character and every live ancestor have work in the next advance.
    void notifyNeedAdvance();
    bool needsAdvance() const { return m_needsAdvance; }
    void setNeedsAdvance(bool needs) { m_needsAdvance = needs; }
    bool isGeometryChanged() const { return m_geometryChanged; }
    void setGeometryChanged(bool changed) { m_geometryChanged = changed; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool isMouseEnabled() const { return m_mouseInput; }
    void setMouseEnabled(bool enabled) { m_mouseInput = enabled; }
    bool isRenderCachingEnabled() const { return m_renderCaching; }
    void setRenderCachingEnabled(bool enabled) { m_renderCaching = enabled; }
    RenderCache* getRenderCache() const { return m_renderCache; }
    // Takes ownership.
    void setRenderCache(RenderCache* cache);

    // Moves the object being dragged under the mouse (see DragState).
    void doMouseDrag();

    void attachSceneNode(ISceneNode* node, const SceneNodeParameters& parameters);
    void detachSceneNode();

private:
    float scaleFactor() const;
    float getXScale() const;
    float getYScale() const;
    void setScaleRotation(float xScale, float yScale, float rotation);
    void getMousePosition(Point& point);

    int m_id;
    weak_ptr<Character> m_parent;
    const String* m_name;
    const CxForm* m_cxform;
    const Matrix* m_matrix;
    const Effect* m_effect;
    Custom* m_custom = nullptr;
    CxForm m_worldCxForm;
    Matrix m_worldMatrix;
    float m_ratio = 0;
    uint16_t m_depth = 0;
    uint16_t m_clipDepth = 0;
    int8_t m_classType;
    bool m_worldMatrixStale = true;
    bool m_worldCxFormStale = true;
    bool m_geometryChanged = true;
    bool m_visible = true;
    bool m_mouseInput = false;
    bool m_needsAdvance = true;
    bool m_renderCaching = false;
    RenderCache* m_renderCache = nullptr;
    DisplayList* m_holder = nullptr;
};

}  // namespace swf

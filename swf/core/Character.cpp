/*
 * Implements the part of a display object that its subclasses share: placement, world transforms,
 * names, bounds, script members and do-nothing defaults. Matrix, colour transform, effect and name
 * are pointers that start at shared constants; a setter that takes a value copies it into the
 * lazily made Custom and points there. Placement changes set a stale flag and dirty the render
 * caches up the parent chain, and the world values are recomputed when next asked for. Questions a
 * character cannot answer itself, such as the mouse state, the movie definition or the root movie,
 * are passed up to the parent.
 */
#include "swf/core/Character.h"

#include <cfloat>
#include <cmath>

#include "swf/core/ASEnvironment.h"
#include "swf/core/BoundingBox.h"
#include "swf/core/CallMethod.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/DisplayList.h"
#include "swf/core/Finite.h"
#include "swf/core/StackArray.h"
#include "swf/core/Transform.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/lib/ASEvent.h"
#include "swf/render/RenderCache.h"
#include "swf/runtime/CharacterHandle.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"

namespace swf {

namespace {

// The name of every character that has none of its own.
const String& emptyName() {
    // Made once and not destroyed, since characters hold a pointer to it. The permanent mark lets
    // setName keep the pointer instead of copying the string.
    static const String* s_empty = [] {
        String* name = new String();
        name->setPermanent(true);
        return name;
    }();
    return *s_empty;
}

// Both scales come from the rows of the matrix; setScaleRotation writes its columns, so on
// a rotated clip with unequal scales the two do not round-trip.
float rowLength(float a, float b) { return std::sqrt(a * a + b * b); }

// Narrowed to float before the check, because a double such as 1e300 is finite but too large for a
// float.
float finiteFloat(double value) { return infinite_to_zero(static_cast<float>(value)); }

}  // namespace

// The four pointers refer to shared constants, so a character that is never moved, recoloured or
// named needs no Custom for them. The display object counted here is counted off in the
// destructor.
Character::Character(Player* player, Character* parent, int id, int classType)
    : ASEventDispatcher(player),
      m_id(id),
      m_parent(parent),
      m_name(&emptyName()),
      m_cxform(&CxForm::identity),
      m_matrix(&Matrix::identity),
      m_effect(&Effect::identity),
      m_classType(static_cast<int8_t>(classType)) {
    if (player) player->getLimits().displayObjectMade();
}

Character::~Character() {
    if (Player* player = getPlayer()) player->getLimits().displayObjectGone();
    // m_matrix, m_cxform, m_effect and m_name may point into Custom, so none of them can be used
    // from here on.
    destruct(m_custom);
    m_custom = nullptr;
    delete m_renderCache;
    m_renderCache = nullptr;
    m_parent = nullptr;
}

bool Character::is(int typeId) const { return typeId == AS_CHARACTER || ASEventDispatcher::is(typeId); }

// --- Placement records -----------------------------------------------------------------

Character::Custom* Character::getOrCreateCustom() {
    if (!m_custom) m_custom = new (MemHint_None) Custom();
    return m_custom;
}

bool Character::ownsMatrix() const { return m_custom && m_matrix == &m_custom->m_matrix; }

bool Character::ownsCxForm() const { return m_custom && m_cxform == &m_custom->m_cxform; }

bool Character::ownsEffect() const { return m_custom && m_effect == &m_custom->m_effect; }

// Copies the matrix, so the caller's may go away. Only this character's flag is set here;
// getWorldMatrix looks for stale ancestors when a descendant is asked.
void Character::setMatrix(const Matrix& matrix) {
    Custom* custom = getOrCreateCustom();
    custom->m_matrix = matrix;
    m_matrix = &custom->m_matrix;
    m_worldMatrixStale = true;
    invalidateRenderCache();
}

void Character::setCxForm(const CxForm& cxform) {
    Custom* custom = getOrCreateCustom();
    custom->m_cxform = cxform;
    m_cxform = &custom->m_cxform;
    m_worldCxFormStale = true;
    invalidateRenderCache();
}

void Character::setEffect(const Effect& effect) {
    Custom* custom = getOrCreateCustom();
    // The caller may pass this character's own effect back after changing it in place; then there
    // is nothing to copy, but the render cache still has to be marked dirty.
    if (&custom->m_effect != &effect) custom->m_effect = effect;
    m_effect = &custom->m_effect;
    invalidateRenderCache();
}

// Keeps the pointer without copying, so the matrix must outlive its use here; null means identity.
// The same pointer returns early, so a change made in place behind it is not noticed.
void Character::setMatrixPointer(const Matrix* matrix) {
    if (!matrix) matrix = &Matrix::identity;
    if (matrix == m_matrix) return;
    m_matrix = matrix;
    m_worldMatrixStale = true;
    invalidateRenderCache();
}

void Character::setCxFormPointer(const CxForm* cxform) {
    if (!cxform) cxform = &CxForm::identity;
    if (cxform == m_cxform) return;
    m_cxform = cxform;
    m_worldCxFormStale = true;
    invalidateRenderCache();
}

void Character::setEffectPointer(const Effect* effect) {
    if (!effect) effect = &Effect::identity;
    if (effect == m_effect) return;
    m_effect = effect;
    invalidateRenderCache();
}

void Character::setName(const String& name) {
    // Kept for the holder, which finds the character under its old name.
    const String oldName = m_holder ? *m_name : String();
    // A permanent string is shared by pointer; another is copied into Custom, as the caller's may
    // be temporary.
    if (name.isPermanent()) {
        m_name = &name;
    } else {
        Custom* custom = getOrCreateCustom();
        if (&custom->m_name != &name) custom->m_name = name;
        m_name = &custom->m_name;
    }
    // Called last, when getName() already gives the new name; the old one is passed along for the
    // lookup.
    if (m_holder) m_holder->renamed(this, oldName);
}

void Character::setVisible(bool visible) {
    if (visible == m_visible) return;
    invalidateRenderCache();
    m_visible = visible;
}

// Takes ownership of the cache. The first check keeps a cache that is set twice from being deleted
// while still in use.
void Character::setRenderCache(RenderCache* cache) {
    if (cache == m_renderCache) return;
    delete m_renderCache;
    m_renderCache = cache;
}

// --- World matrix and colour transform ---------------------------------------------------

const Matrix& Character::getWorldMatrix() {
    // Walks to the top and remembers the stale character nearest the root. The update must start
    // there, because updateWorldMatrix reads the parent's stored matrix without looking at the
    // parent's flag.
    Character* highest = nullptr;
    for (Character* c = this; c; c = c->getParent()) {
        if (c->m_worldMatrixStale) highest = c;
    }
    if (highest) highest->updateWorldMatrix();
    return m_worldMatrix;
}

const CxForm& Character::getWorldCxForm() {
    Character* highest = nullptr;
    for (Character* c = this; c; c = c->getParent()) {
        if (c->m_worldCxFormStale) highest = c;
    }
    if (highest) highest->updateWorldCxForm();
    return m_worldCxForm;
}

void Character::updateWorldMatrix() {
    Character* parent = getParent();
    m_worldMatrix = parent ? parent->m_worldMatrix : Matrix::identity;
    m_worldMatrix.concatenate(*m_matrix);
    m_worldMatrixStale = false;
}

void Character::updateWorldCxForm() {
    Character* parent = getParent();
    m_worldCxForm = parent ? parent->m_worldCxForm : CxForm::identity;
    // The shared identity is recognised by its address, which saves the concatenation for
    // characters without a colour transform.
    if (m_cxform != &CxForm::identity) m_worldCxForm.concatenate(*m_cxform);
    m_worldCxFormStale = false;
}

void Character::updateMatrices() {
    // The qualified names update this character alone, so the parent's stored values must be
    // current already.
    if (m_worldMatrixStale) Character::updateWorldMatrix();
    if (m_worldCxFormStale) Character::updateWorldCxForm();
}

void Character::global2Local(Point& point) {
    const Point in = point;
    getWorldMatrix().transformByInverse(&point, in);
}

void Character::local2Global(Point& point) {
    const Point in = point;
    getWorldMatrix().transform(&point, in);
}

void Character::transformByInverse(Point& point) {
    // Only characters whose class type is AS_SPRITE convert; for others the point stays as given.
    if (m_classType != AS_SPRITE) return;

    bool any3d = false;
    // One 3D character in the chain is enough to leave the 2D path, since its transform also
    // applies to what it contains.
    for (Character* c = this; c && !any3d; c = c->getParent()) any3d = c->m_custom && c->m_custom->m_3d;
    if (!any3d) {
        const Point in = point;
        getWorldMatrix().transformByInverse(&point, in);
        return;
    }

    Root* root = getRoot();
    const float distance = root ? root->getCameraDistance() : 0.0f;
    const int halfWidth = root ? root->getMovieWidth() / 2 : 0;
    const int halfHeight = root ? root->getMovieHeight() / 2 : 0;
    Transform t;
    // The origin moves to the middle of the stage, where the eye sits. On an 800 by 600 stage with
    // a camera distance of 1000, the point (500, 300) becomes (100, 0, 0), the eye is (0, 0,
    // -1000) and the ray runs along (100, 0, 1000) until it meets the clip's own plane.
    t.postTranslate(static_cast<float>(-halfWidth), static_cast<float>(-halfHeight), 0);
    Transform world;
    ASDisplayObjectContainer::getWorldTransform(this, world);
    t.postMultiply(world);

    const vector3df eye(0, 0, -distance);
    const vector3df screen(point.m_x - static_cast<float>(halfWidth), point.m_y - static_cast<float>(halfHeight), 0);
    const vector3df direction(screen.x - eye.x, screen.y - eye.y, screen.z - eye.z);
    // Along the plane, or through a flattened chain: the point stays.
    vector3df local;
    if (!t.intersectLocalPlane(eye, direction, &local)) return;
    point.m_x = local.x;
    point.m_y = local.y;
}

namespace {

// The bounds in stage coordinates; false for bounds with nothing inside (minima above
// maxima), which a matrix would turn into a rectangle spanning everything.
bool stageBound(Character* character, Rect* bound) {
    character->getBound(bound);
    if (bound->m_x_min > bound->m_x_max || bound->m_y_min > bound->m_y_max) return false;
    // getBound answers in the parent's coordinates, so the parent's world matrix completes the way
    // to the stage; a character without a parent is there already.
    if (Character* parent = character->getParent()) parent->getWorldMatrix().transform(bound);
    return true;
}

}  // namespace

bool Character::hitTestObject(Character* other) {
    if (!other) return false;
    Rect a;
    Rect b;
    // An empty bound on either side means no hit. The boxes are compared, not the drawn shapes.
    return stageBound(this, &a) && stageBound(other, &b) && a.bound_test(b);
}

// --- Tree ----------------------------------------------------------------------------------

String Character::getTarget() const {
    // Collected bottom-up, written top-down: no recursion over the depth of the tree.
    stack_array<const Character*, 32> chain(0);
    for (const Character* c = this; c; c = c->getParent()) chain.push_back(c);
    // The topmost character alone is "/"; otherwise its name is left out. Below it, a clip named a
    // with an unnamed child gives /a/noname for the child.
    if (chain.size() == 1) return String("/");
    String path;
    for (int i = chain.size() - 2; i >= 0; --i) {
        path += "/";
        const String& name = chain[i]->getName();
        path += name.length() > 0 ? name.c_str() : "noname";
    }
    return path;
}

void Character::invalidateRenderCache() {
    // An ancestor's cache may contain this character's drawing, so the walk goes to the top even
    // past characters that have no cache or are dirty already.
    for (Character* c = this; c; c = c->getParent()) {
        if (c->m_renderCache) c->m_renderCache->setDirty(true);
        c->m_geometryChanged = true;
    }
}

void Character::notifyNeedAdvance() {
    // Marks the whole chain up to the root, so that a parent can tell that something below it
    // wants to advance. Character::advance clears the mark of one character.
    for (Character* c = this; c; c = c->getParent()) c->m_needsAdvance = true;
}

void Character::dispatchEvent(ASEvent* event) {
    if (!event) return;
    ASEventDispatcher::dispatchEvent(event);
    // The own listeners run first, then the parent's by recursion, unless the event is in its
    // capture phase or a listener stopped it. The parent is read after the listeners have run, so
    // a listener that moves this character elsewhere in the tree changes the way up.
    if (event->getPhase() == ASEventPhase::CAPTURE || !event->getPropagate()) return;
    smart_ptr<Character> parent(getParent());
    if (!parent) return;
    event->setPhase(ASEventPhase::BUBBLING);
    parent->dispatchEvent(event);
}

ASValue Character::invokeMethod(const char* name, const ASValue* args, int nargs) {
    Character* host = nullptr;
    // The method runs in the surroundings of a sprite: this one or its direct parent. With neither
    // the answer is false, whereas a method that is not found gives undefined.
    if (is(AS_SPRITE)) {
        host = this;
    } else if (Character* parent = getParent()) {
        if (parent->is(AS_SPRITE)) host = parent;
    }
    if (!host) return ASValue(false);
    smart_ptr<Character> hold(this);
    smart_ptr<Character> holdHost(host);

    Player* player = host->getPlayer();
    ASEnvironment fresh(player, nargs);
    ASEnvironment* env = &fresh;
    // In ActionScript 2 call_method finds the name as a variable of the environment, so the
    // sprite's own one is preferred; in ActionScript 3 it is a member of the object and a fresh
    // environment will do.
    if (!(player && player->isAS3())) {
        if (ASEnvironment* own = host->getEnvironment()) env = own;
    }
    return call_method(env, this, name, args, nargs);
}

void Character::doDisplayCallback() {
    if (!m_custom || !m_custom->m_displayCallback) return;
    RenderHandler* handler = getRenderHandler();
    if (handler) {
        if (RenderCache* cache = handler->getRenderCache()) cache->recordDisplayCallback(this);
        handler->beginDisplayCallback();
    }
    // The stored world values are passed as they are, so display() has to call updateMatrices
    // before this. Without a render handler the callback still runs, just without the begin and
    // end around it.
    RenderState state{this, m_worldMatrix, m_worldCxForm};
    m_custom->m_displayCallback(state, m_custom->m_displayCallbackData);
    if (handler) handler->endDisplayCallback();
}

void Character::setDisplayCallback(DisplayCallback callback, void* userData) {
    Custom* custom = getOrCreateCustom();
    custom->m_displayCallback = callback;
    custom->m_displayCallbackData = userData;
}

// --- Bounds ----------------------------------------------------------------------------------

void Character::getBound(Rect* bound) {
    CharacterDef* def = getCharacterDef();
    if (!def || !bound) return;
    def->getBound(bound);
    m_matrix->transform(bound);
}

float Character::getWidth() {
    Rect bound;
    getBound(&bound);
    const float width = bound.m_x_max - bound.m_x_min;
    // An inverted bound, as a button gives when none of its records is shown, has a negative width
    // and counts as 0.
    return width < FLT_MIN ? 0.0f : width;
}

float Character::getHeight() {
    Rect bound;
    getBound(&bound);
    const float height = bound.m_y_max - bound.m_y_min;
    return height < FLT_MIN ? 0.0f : height;
}

void Character::getBoundingBox(const Transform& transform, BoundingBox* box) {
    if (!box) return;
    // Fully transparent characters add nothing. The added alpha is checked too, since it can make
    // a character visible although its multiplier is 0.
    if (m_cxform->m_[CxForm::ALPHA][CxForm::MULT] == 0 && m_cxform->m_[CxForm::ALPHA][CxForm::ADD] == 0) return;
    Rect bound;
    getBound(&bound);
    if (bound.width() < 0 || bound.height() < 0) return;
    // getBound gave parent coordinates, so the transform must start from the parent's space. Each
    // corner is mapped by itself, because after a rotation or perspective any of them can be the
    // outermost.
    const vector3df corners[4] = {
        vector3df(bound.m_x_min, bound.m_y_min, 0),
        vector3df(bound.m_x_min, bound.m_y_max, 0),
        vector3df(bound.m_x_max, bound.m_y_min, 0),
        vector3df(bound.m_x_max, bound.m_y_max, 0),
    };
    for (const vector3df& corner : corners) {
        vector3df mapped;
        transform.transform(&mapped, corner);
        box->expandTo(mapped);
    }
}

// --- Standard members ------------------------------------------------------------------------

float Character::scaleFactor() const {
    Player* player = getPlayer();
    // Half size and half opacity are 50 in ActionScript 2 and 0.5 in ActionScript 3.
    return player && player->isAS3() ? 1.0f : 100.0f;
}

float Character::getXScale() const { return rowLength(m_matrix->m00, m_matrix->m01); }

float Character::getYScale() const { return rowLength(m_matrix->m10, m_matrix->m11); }

void Character::setScaleRotation(float xScale, float yScale, float rotation) {
    // Changed on a copy, because m_matrix may be the shared identity or a matrix that belongs to
    // someone else.
    Matrix matrix = *m_matrix;
    matrix.setScaleRotation(xScale, yScale, rotation);
    setMatrix(matrix);
}

void Character::getMousePosition(Point& point) {
    int x = 0;
    int y = 0;
    int buttons = 0;
    getMouseState(&x, &y, &buttons);
    point = Point(static_cast<float>(x), static_cast<float>(y));
    transformByInverse(point);
}

bool Character::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_X:
            result->setDouble(m_matrix->m02);
            return true;
        case M_Y:
            result->setDouble(m_matrix->m12);
            return true;
        case M_XSCALE:
            result->setDouble(double(getXScale()) * scaleFactor());
            return true;
        case M_YSCALE:
            result->setDouble(double(getYScale()) * scaleFactor());
            return true;
        case M_ALPHA:
            result->setDouble(double(m_cxform->m_[CxForm::ALPHA][CxForm::MULT]) * scaleFactor());
            return true;
        case M_VISIBLE:
            result->setBool(m_visible);
            return true;
        case M_WIDTH:
            // Truncated for scripts, so 99.7 reads as 99; the setter below works with the full
            // value.
            result->setDouble(std::trunc(double(getWidth())));
            return true;
        case M_HEIGHT:
            result->setDouble(std::trunc(double(getHeight())));
            return true;
        case M_ROTATION:
            // Radians to degrees: 1.5708 reads as about 90.
            result->setDouble(double(m_matrix->getRotation()) * 57.295776);
            return true;
        case M_TARGET_PATH:
            result->setString(getTarget());
            return true;
        case M_NAME:
            result->setString(getName());
            return true;
        case M_DROPTARGET:
            result->setString("/_root");
            return true;
        case M_URL:
            result->setString("swf");
            return true;
        case M_HIGHQUALITY:
            result->setBool(true);
            return true;
        case M_FOCUSRECT:
            result->setBool(false);
            return true;
        case M_SOUNDBUFTIME:
            result->setDouble(0);
            return true;
        case M_XMOUSE:
        case M_YMOUSE: {
            Point mouse;
            getMousePosition(mouse);
            result->setDouble(member == M_XMOUSE ? mouse.m_x : mouse.m_y);
            return true;
        }
        case M_PARENT:
        case MDOT2: {
            Character* parent = getParent();
            result->setObject(parent && parent->is(AS_OBJECT) ? parent : nullptr);
            return true;
        }
        case M_THIS:
        case MDOT:
            result->setObject(this);
            return true;
        case M_ROOT:
        case M_LEVEL0:
            result->setObject(getRootMovie());
            return true;
        case M_GLOBAL:
            result->setObject(getGlobal());
            return true;
        case M_STAGE: {
            Player* player = getPlayer();
            result->setObject(player ? player->getStage() : nullptr);
            return true;
        }
        case M_MOUSEENABLED:
            result->setBool(m_mouseInput);
            return true;
        default:
            return ASEventDispatcher::getStandardMember(member, result);
    }
}

bool Character::setStandardMember(as_standard_member member, const ASValue& value) {
    switch (member) {
        case M_X: {
            Matrix matrix = *m_matrix;
            matrix.m02 = finiteFloat(value.toNumber());
            setMatrix(matrix);
            return true;
        }
        case M_Y: {
            Matrix matrix = *m_matrix;
            matrix.m12 = finiteFloat(value.toNumber());
            setMatrix(matrix);
            return true;
        }
        case M_XSCALE:
            // Divides by the factor that the getter multiplies with: 50 in ActionScript 2 becomes
            // 0.5. The other scale and the rotation are read back from the matrix and written
            // again.
            setScaleRotation(static_cast<float>(value.toNumber() / scaleFactor()), getYScale(),
                             m_matrix->getRotation());
            return true;
        case M_YSCALE:
            setScaleRotation(getXScale(), static_cast<float>(value.toNumber() / scaleFactor()),
                             m_matrix->getRotation());
            return true;
        case M_ALPHA: {
            CxForm cxform = *m_cxform;
            cxform.m_[CxForm::ALPHA][CxForm::MULT] = finiteFloat(value.toNumber() / scaleFactor());
            setCxForm(cxform);
            return true;
        }
        case M_VISIBLE:
            setVisible(value.toBool());
            return true;
        case M_WIDTH: {
            const double width = value.toNumber();
            // Scales by the ratio of the wanted to the current width: at scale 1 and width 200,
            // asking for 100 gives 1 / (200 / 100) = 0.5. Zero, negative and NaN widths change
            // nothing but count as handled.
            if (width > 0)
                setScaleRotation(static_cast<float>(getXScale() / (getWidth() / width)), getYScale(),
                                 m_matrix->getRotation());
            return true;
        }
        case M_HEIGHT: {
            const double height = value.toNumber();
            if (height > 0)
                setScaleRotation(getXScale(), static_cast<float>(getYScale() / (getHeight() / height)),
                                 m_matrix->getRotation());
            return true;
        }
        case M_ROTATION:
            setScaleRotation(getXScale(), getYScale(), static_cast<float>(value.toNumber() * 3.1415927 / 180));
            return true;
        case M_NAME: {
            String buffer;
            setName(value.toString(buffer));
            return true;
        }
        case M_HIGHQUALITY:
        case M_FOCUSRECT:
        case M_SOUNDBUFTIME:
            // Accepted without effect; returning true keeps the value from reaching the
            // dispatcher's members.
            return true;
        case M_MOUSEENABLED:
            m_mouseInput = value.toBool();
            return true;
        default:
            return ASEventDispatcher::setStandardMember(member, value);
    }
}

void Character::enumerate(ASEnvironment* env) { ASObject::enumerate(env); }

void Character::advance(float) { m_needsAdvance = false; }

// --- The neutral defaults --------------------------------------------------------------------

Character* Character::getTopmostMouseEntity(float, float) { return nullptr; }

Character* Character::getTopmostMouseEntity(const Point& point, const line3d&) {
    // The ray is ignored; a subclass that overrides the two-coordinate version is reached through
    // here as well.
    return getTopmostMouseEntity(point.m_x, point.m_y);
}

bool Character::hitTest(float, float, bool) { return false; }

void Character::getMouseState(int* x, int* y, int* buttons) {
    // Passed up until an override answers; at the top without one the mouse is at (0, 0) with no
    // button down.
    if (Character* parent = getParent()) {
        parent->getMouseState(x, y, buttons);
        return;
    }
    if (x) *x = 0;
    if (y) *y = 0;
    if (buttons) *buttons = 0;
}

void Character::onGotFocus() {}

void Character::onLostFocus() {}

bool Character::getTrackAsMenu() const { return false; }

float Character::getPixelScale() const { return 1.0f; }

CharacterDef* Character::getCharacter(int) { return nullptr; }

MovieDefinition* Character::getMovieDefinition() {
    // Found by asking upwards, so it is null unless an ancestor overrides this.
    Character* parent = getParent();
    return parent ? parent->getMovieDefinition() : nullptr;
}

CharacterDef* Character::findExportedResource(const String& name) {
    Character* parent = getParent();
    return parent ? parent->findExportedResource(name) : nullptr;
}

void Character::setPlayState(PlayState) {}

Character::PlayState Character::getPlayState() const { return STOP; }

bool Character::gotoLabeledFrame(const StringI&) { return false; }

ExecuteTag* Character::findPreviousReplaceOrAddTag(int, int, int) { return nullptr; }

void Character::clearDisplayObjects() {}

void Character::removeDisplayObject(Character*) {}

Character* Character::replaceMe(CharacterDef*) { return nullptr; }

Character* Character::replaceMe(MovieDefinition*) { return nullptr; }

Character* Character::addDisplayObject(uint16_t, const String&, const array<swf_event*>&, int, bool, const CxForm*,
                                       const Matrix*, const Effect*, float, uint16_t) {
    return nullptr;
}

void Character::moveDisplayObject(int, const CxForm*, const Matrix*, const Effect*, float, uint16_t) {}

void Character::replaceDisplayObject(uint16_t, const char*, int, const CxForm*, const Matrix*, const Effect*, float,
                                     uint16_t) {}

void Character::replaceDisplayObject(Character*, const char*, int, const CxForm*, const Matrix*, const Effect*, float,
                                     uint16_t) {}

void Character::removeDisplayObject(int, int) {}

void Character::executeFrameTags(int, bool) {}

void Character::addActionBuffer(ActionBuffer*) {}

// A button whose parent keeps this default still reports that its actions ran, since runActions
// gets no result back.
void Character::doActions(const array<ActionBuffer*>&) {}

Character* Character::cloneDisplayObject(const String&, int) { return nullptr; }

void Character::removeDisplayObject(const String&) {}

void Character::getDragState(DragState* state) {
    if (Character* parent = getParent()) parent->getDragState(state);
}

void Character::setDragState(const DragState&) {}

void Character::stopDrag() {}

void Character::callFrameActions(const ASValue&) {}

void Character::setBackgroundColor(const Color&) {}

void Character::setBackgroundAlpha(float) {}

float Character::getBackgroundAlpha() const { return 1.0f; }

void Character::setDisplayViewport(int, int, int, int) {}

void Character::setDisplayBounds(int, int, int, int) {}

void* Character::getUserdata() { return nullptr; }

void Character::setUserdata(void*) {}

void Character::setVariable(const char*, const char*) {}

void Character::setVariable(const char*, const wchar_t*) {}

// An empty string and not null, so the result can be used as a string without a check.
const char* Character::getVariable(const char*) const { return ""; }

void Character::attachDisplayCallback(const char*, DisplayCallback, void*) {}

void Character::display() {}

CharacterDef* Character::getCharacterDef() { return nullptr; }

Character* Character::getRootMovie() {
    Character* parent = getParent();
    return parent ? parent->getRootMovie() : nullptr;
}

// The -1 tells a character without frames from one at frame 0.
int Character::getCurrentFrame() const { return -1; }

int Character::getFrameCount() const { return -1; }

int Character::getLoadingFrame() const { return -1; }

bool Character::hasLooped() const { return false; }

bool Character::gotoFrame(int) { return false; }

bool Character::getAcceptAnimMoves() const { return true; }

bool Character::hasKeypressEvent() { return false; }

bool Character::canHandleMouseEvent() { return false; }

int Character::getMovieVersion() { return 0; }

int Character::getMovieWidth() { return 0; }

int Character::getMovieHeight() { return 0; }

float Character::getMovieFPS() { return 0; }

bool Character::isEnabled() const { return true; }

CharacterHandle Character::getHandle() const { return CharacterHandle(const_cast<Character*>(this)); }

void Character::attachSceneNode(ISceneNode*, const SceneNodeParameters&) {}

void Character::detachSceneNode() {}

}  // namespace swf

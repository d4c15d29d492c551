// What makes a movie clip's children: empty clips, symbols attached by their export name
// (from the clip's movie, its library movies or an ancestor's), duplicates, text fields,
// a definition or a movie put in the clip's place, and the drawing canvas.

#include <cstdio>
#include <cstring>

#include "swf/core/Canvas.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/SpriteDefinition.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASGraphics.h"
#include "swf/render/EditTextCharacterDef.h"
#include "swf/runtime/PlacementBudget.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/PlayerLimits.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

namespace {

// Makes, places and swaps the children of a clip. The methods that scripts call share one path: a
// PlacementBudget is opened on the stack, roomForScriptChild checks it together with the player's
// limits and the depth, the child is created and named, it goes onto the display list, and only
// then is it counted. A refusal therefore returns null before anything is created. The canvas and
// the Graphics stay outside that path: they are made on first request and kept in fields. Export
// names are resolved through the library movie list, and replaceMe hands the clip's place in its
// parent to another character.
bool isTopLevelMovie(const MovieDefinition* movie) { return movie && movie->is(AS_MOVIE_DEF); }

// Whether a script may make a new child of the parent named so at the depth now: the run's
// placement budget, the player's limits and the depth allow it (each refusal logged once).
// The caller counts the child against the budget once it is placed.
bool roomForScriptChild(Character* parent, int depth, const char* operation, const String& name) {
    // The budget is asked first, so once it is spent neither the limits nor the depth are
    // consulted.
    if (!PlacementBudget::hasRoom(operation, -1)) return false;
    char where[64];
    // For attachMovie this gives "sprite::attachMovie()"; snprintf cuts the text to the 63
    // characters that fit.
    std::snprintf(where, sizeof where, "sprite::%s()", operation);
    String object("'");
    object += name;
    object += "'";
    return allowsChild(parent, 1, 1, where, object.c_str()) && DisplayList::acceptsDepth(depth, parent, name);
}

}  // namespace

// Each call builds its own SpriteDefinition, so empty clips share no timeline. Unlike attachMovie,
// this gives the clip the id 0, copies no placement onto it and does not advance it: the script
// gets it before its first step. The returned pointer carries no reference, so a caller that keeps
// it must take one.
Character* SpriteInstance::add_empty_movieclip(const String& name, int depth) {
    Player* player = getPlayer();
    if (!player) return nullptr;
    PlacementBudget budget;
    if (!roomForScriptChild(this, depth, "add_empty_movieclip", name)) return nullptr;
    // Placing at an occupied depth replaces the child there. The reference keeps this clip valid
    // through that, up to the cache invalidation at the end.
    smart_ptr<Character> hold(this);
    smart_ptr<Character> clip(player->createSpriteInstance(new SpriteDefinition(player, nullptr), getRootMovie(), this, 0));
    // Named before it is placed, so the display list does not receive it without its name.
    clip->setName(name);
    getDisplayList().addDisplayObject(clip.get_ptr(), depth, true, nullptr, nullptr, nullptr, 0, 0);
    PlacementBudget::count();
    invalidateRenderCache();
    return clip.get_ptr();
}

// The export is looked up before the budget is opened, and an export that is not a sprite gives
// null without a placement check.
Character* SpriteInstance::attachMovie(const String& exportName, const String& newName, int depth) {
    Player* player = getPlayer();
    CharacterDef* def = findExportedResource(exportName);
    if (!player || !def || !def->is(AS_SPRITE_DEF)) return nullptr;
    PlacementBudget budget;
    if (!roomForScriptChild(this, depth, "attachMovie", newName)) return nullptr;
    smart_ptr<Character> hold(this);
    // The lookup returns a bare pointer; this reference keeps the definition alive while the clip
    // is built and takes its first step.
    smart_ptr<CharacterDef> holdDef(def);
    smart_ptr<Character> clip(
        player->createSpriteInstance(static_cast<SpriteDefinition*>(def), getRootMovie(), this, -1));
    clip->setName(newName);
    getDisplayList().addDisplayObject(clip.get_ptr(), depth, true, nullptr, nullptr, nullptr, 0, 0);
    PlacementBudget::count();
    // Copies of this clip's own placement: the child must not point into a record that
    // dies with this clip.
    clip->setCxForm(getCxForm());
    clip->setMatrix(getMatrix());
    clip->setEffect(getEffect());
    invalidateRenderCache();
    // The first step runs here, so construction and onLoad are over when the script gets the clip.
    // It comes after the naming and the placement because code run by that step may read both.
    clip->advance(1.0f);
    return clip.get_ptr();
}

// The copy becomes a sibling: the parent's display list receives it and the room check is made
// against the parent, not this clip. The parent has to be a movie clip because it is cast to
// SpriteInstance below.
Character* SpriteInstance::cloneDisplayObject(const String& name, int depth) {
    Player* player = getPlayer();
    Character* parent = getParent();
    if (!player || !parent || !parent->is(AS_SPRITE)) {
        logError("can't clone _root\n");
        return nullptr;
    }
    PlacementBudget budget;
    if (!roomForScriptChild(parent, depth, "cloneDisplayObject", name)) return nullptr;
    smart_ptr<Character> hold(this);
    smart_ptr<Character> holdParent(parent);
    MovieDefinitionSub* def = m_def.get_ptr();
    // A clip a script made or a movie loaded is made again from a movie definition only.
    const int id = getId() == -1 ? -1 : 0;
    // With the id -1 a definition that is not a movie is dropped and the clone starts as an empty
    // clip. With any other id, say 7, the clone gets the id 0 and keeps the definition.
    if (id == -1 && def && !def->is(AS_MOVIE_DEF)) def = nullptr;
    smart_ptr<Character> clone(player->createSpriteInstance(def, getRootMovie(), parent, id));
    if (!clone) return nullptr;
    clone->setName(name);
    // The ratio and the clip depth go along with the placement; colour, matrix and effect are null
    // here and are copied onto the clone further down.
    static_cast<SpriteInstance*>(parent)->getDisplayList().addDisplayObject(
        clone.get_ptr(), depth, true, nullptr, nullptr, nullptr, getRatio(), static_cast<uint16_t>(getClipDepth()));
    PlacementBudget::count();
    // The field is tested instead of calling getCanvas, which would make a canvas in a clip that
    // has none.
    if (id == 0 && m_canvas) {
        // The drawing goes into the clone's own canvas, which tessellates it anew.
        Canvas* drawing = getCanvas();
        Canvas* copy = static_cast<SpriteInstance*>(clone.get_ptr())->getCanvas();
        if (drawing && copy) *copy = *drawing;
    }
    clone->setCxForm(getCxForm());
    clone->setMatrix(getMatrix());
    clone->setEffect(getEffect());
    // Script members are copied last, onto a clone that already has its name and its place.
    copyTo(clone.get_ptr());
    return clone.get_ptr();
}

// The size is cut to whole units, so a width of 100.9 gives a field 100 wide. The position keeps
// its fraction because it goes only into the matrix.
Character* SpriteInstance::createTextField(const String& name, int depth, float x, float y, float width,
                                           float height) {
    Player* player = getPlayer();
    if (!player) return nullptr;
    PlacementBudget budget;
    if (!roomForScriptChild(this, depth, "createTextField", name)) return nullptr;
    smart_ptr<Character> hold(this);
    smart_ptr<EditTextCharacterDef> def =
        new EditTextCharacterDef(player, static_cast<int>(width), static_cast<int>(height));
    smart_ptr<Character> field(def->createCharacterInstance(this, 0));
    if (!field) return nullptr;
    field->setName(name);
    getDisplayList().addDisplayObject(field.get_ptr(), depth, true, nullptr, nullptr, nullptr, 0, 0);
    PlacementBudget::count();
    Matrix placement;
    placement.concatenateTranslation(x, y);
    field->setMatrix(placement);
    // The matrix is set after the field was placed, so the field's own cache is invalidated as
    // well as the clip's.
    field->invalidateRenderCache();
    invalidateRenderCache();
    return field.get_ptr();
}

// The canvas is a child character whose definition holds the drawing: m_canvas keeps the
// character, and callers get the definition. Null comes back without a player or when no character
// could be made.
Canvas* SpriteInstance::getCanvas() {
    if (!m_canvas) {
        Player* player = getPlayer();
        if (!player) return nullptr;
        smart_ptr<Character> hold(this);
        smart_ptr<Canvas> def = new Canvas(player);
        smart_ptr<Character> canvas(def->createCharacterInstance(this, -1));
        if (!canvas) return nullptr;
        // The field is set before the child is placed, so a getCanvas call made during the
        // placement finds this canvas and does not make a second one.
        m_canvas = canvas;
        getDisplayList().addOnTop(canvas.get_ptr(), nullptr, nullptr, nullptr, 0);
        invalidateRenderCache();
    }
    CharacterDef* def = m_canvas->getCharacterDef();
    return def && def->is(AS_CANVAS) ? static_cast<Canvas*>(def) : nullptr;
}

void SpriteInstance::clearCanvas() {
    if (!m_canvas) return;
    smart_ptr<Character> hold(this);
    // The local reference keeps the child alive through its removal, while the field is already
    // cleared, so a getCanvas call from then on starts a new canvas.
    smart_ptr<Character> canvas = m_canvas;
    m_canvas = nullptr;
    getDisplayList().removeDisplayObject(canvas.get_ptr());
    invalidateRenderCache();
}

ASGraphics* SpriteInstance::getGraphics() {
    if (m_graphics) return m_graphics.get_ptr();
    Player* player = getPlayer();
    if (!player) return nullptr;
    smart_ptr<Character> hold(this);
    m_graphics = new ASGraphics(player, this);
    // A Graphics without a shape is still kept and returned; only the placement is skipped.
    if (Character* shape = m_graphics->getShape()) {
        getDisplayList().addOnTop(shape, nullptr, nullptr, nullptr, 0);
        invalidateRenderCache();
    }
    return m_graphics.get_ptr();
}

// Library movies.

int SpriteInstance::findLibraryMovie(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < m_libraryMovies.size(); ++i) {
        // The comparison regards case: "Lib" and "lib" are two names.
        if (std::strcmp(m_libraryMovies[i].m_name.c_str(), name) == 0) return i;
    }
    return -1;
}

// Two tests guard the list, first the name and then the movie itself, so a movie that is there
// already is not added again under another name.
bool SpriteInstance::insertMovie(MovieDefinition* movie, const char* name) {
    if (!isTopLevelMovie(movie)) return false;
    if (findLibraryMovie(name) >= 0) return false;
    for (const MovieItem& item : m_libraryMovies) {
        if (item.m_definition.get_ptr() == movie) return false;
    }
    MovieItem item;
    item.m_name = name ? name : "";
    // The cast rests on the isTopLevelMovie test at the top; keep that test ahead of it.
    item.m_definition = static_cast<MovieDefImpl*>(movie);
    m_libraryMovies.push_back(item);
    return true;
}

bool SpriteInstance::removeMovie(const char* name) {
    const int index = findLibraryMovie(name);
    if (index < 0) return false;
    m_libraryMovies.remove(index);
    return true;
}

bool SpriteInstance::removeMovie(MovieDefinition* movie) {
    if (!isTopLevelMovie(movie)) return false;
    for (int i = 0; i < m_libraryMovies.size(); ++i) {
        if (m_libraryMovies[i].m_definition.get_ptr() != movie) continue;
        m_libraryMovies.remove(i);
        return true;
    }
    return false;
}

// The entry keeps its name and its position, so the order in which findExportedResource searches
// does not change.
bool SpriteInstance::replaceMovie(const char* name, MovieDefinition* movie) {
    if (!isTopLevelMovie(movie)) return false;
    const int index = findLibraryMovie(name);
    if (index >= 0) m_libraryMovies[index].m_definition = static_cast<MovieDefImpl*>(movie);
    return true;
}

CharacterDef* SpriteInstance::findExportedResource(const String& name) {
    // The definitions keep what they export.
    if (m_def && m_def->is(AS_MOVIE_DEF)) {
        if (CharacterDef* found = m_def->getExportedResource(name).get_ptr()) return found;
    }
    // The earlier entry wins: if two library movies export "button", the one inserted first
    // answers.
    for (int i = 0; i < m_libraryMovies.size(); ++i) {
        MovieDefinitionSub* movie = m_libraryMovies[i].m_definition.get_ptr();
        if (CharacterDef* found = movie ? movie->getExportedResource(name).get_ptr() : nullptr) return found;
    }
    return Character::findExportedResource(name);
}

// Taking the clip's place.

Character* SpriteInstance::replaceMe(CharacterDef* def) {
    Character* parent = getParent();
    if (!parent) {
        logError("character can't replace _root\n");
        return nullptr;
    }
    if (!def) return nullptr;
    // The call below takes this clip out of its parent; the reference keeps it alive until the
    // method ends.
    smart_ptr<Character> hold(this);
    Character* replacement = def->createCharacterInstance(parent, 0);
    if (!replacement) return nullptr;
    // The replacement takes over name, depth, ratio and clip depth. Colour, matrix and effect are
    // passed as null, not copied from this clip.
    parent->replaceDisplayObject(replacement, getName().c_str(), getDepth(), nullptr, nullptr, nullptr, getRatio(),
                                 static_cast<uint16_t>(getClipDepth()));
    return replacement;
}

Character* SpriteInstance::replaceMe(MovieDefinition* movie) {
    Player* player = getPlayer();
    if (!player || !movie || !movie->is(AS_MOVIE_DEF)) return nullptr;
    MovieDefImpl* definition = static_cast<MovieDefImpl*>(movie);
    Character* parent = getParent();
    if (!parent) {
        // The new root becomes the player's; the root it replaces keeps it alive.
        Root* previous = player->getRoot();
        smart_ptr<Root> root = definition->createInstance();
        if (!root) return nullptr;
        // The comparison keeps a root from becoming its own successor and so holding itself alive.
        if (previous && previous != root.get_ptr()) previous->setSuccessor(root.get_ptr());
        return root->getRootMovie();
    }
    smart_ptr<Character> hold(this);
    smart_ptr<Character> holdParent(parent);
    Character* clip = player->createSpriteInstance(definition, getRootMovie(), parent, -1);
    smart_ptr<Character> holdClip(clip);
    SpriteInstance* sprite = static_cast<SpriteInstance*>(clip);
    Root* playerRoot = player->getRoot();
    // The clip was created with this clip's root movie; when the player has a root, that root's
    // movie takes over here, before the clip is placed.
    if (Character* rootMovie = playerRoot ? playerRoot->getRootMovie() : nullptr) sprite->setRootMovie(rootMovie);
    // Recorded before the clip is placed, so the wait for the next advance already applies if the
    // parent reaches the new clip during this one.
    sprite->m_loadAdvance = player->getLimits().getAdvance();
    parent->replaceDisplayObject(clip, getName().c_str(), getDepth(), nullptr, nullptr, nullptr, getRatio(),
                                 static_cast<uint16_t>(getClipDepth()));
    // Init actions run only now, when the clip has its place and its name in the parent.
    sprite->doInitActions();
    return clip;
}

}  // namespace swf

/*
 * Builds one child character per button record and lets the mouse state choose which of them are
 * drawn, advanced and measured. The constructor resolves the records' characters through the
 * parent's movie and fills m_recordCharacters, where index i belongs to record i of the
 * definition, so the loops below walk the two arrays in step. The state changes in onEvent, which
 * looks the event up in kMouseTransitions, stores the new state, plays the sound and hands
 * matching action blocks to the parent. Hit testing takes another path and asks the records'
 * definitions instead of the children, so it does not depend on the state.
 */
#include "swf/core/ButtonCharacterInstance.h"

#include "swf/core/ButtonCharacterDefinition.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Rect.h"
#include "swf/core/SoundHandler.h"
#include "swf/core/SoundSample.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/EventId.h"

namespace swf {

namespace {

struct MouseTransition {
    int state;
    int soundEntry;  // -1: none
    int condition;
};

// By event id 1 to 7.
const MouseTransition kMouseTransitions[8] = {
    {0, -1, 0},
    {button_character_instance::DOWN, 2, button_action::OVER_UP_TO_OVER_DOWN},
    {button_character_instance::OVER, 3, button_action::OVER_DOWN_TO_OVER_UP},
    {button_character_instance::UP, -1, button_action::OUT_DOWN_TO_IDLE},
    {button_character_instance::OVER, 1, button_action::IDLE_TO_OVER_UP},
    {button_character_instance::UP, 0, button_action::OVER_UP_TO_IDLE},
    {button_character_instance::DOWN, -1, button_action::OUT_DOWN_TO_OVER_DOWN},
    {button_character_instance::OVER, -1, button_action::OVER_DOWN_TO_OUT_DOWN},
};

// The key event a SWF key code below 32 stands for; the invalid event for the codes
// that name no key.
struct KeyEvents {
    EventId events[32];

    KeyEvents() {
        static const int kKeys[][2] = {{1, 37},  {2, 39},  {3, 36},  {4, 35},  {5, 45},  {6, 46},  {8, 8},
                                       {13, 13}, {14, 38}, {15, 40}, {16, 34}, {17, 33}, {18, 9}};
        // Each pair is a SWF code and the key code it stands for, so condition code 14 gives a
        // KEY_PRESS with key 38. Slots without a pair keep the default EventId.
        for (const auto& key : kKeys) {
            events[key[0]].m_id = EventId::KEY_PRESS;
            events[key[0]].m_keyCode = static_cast<uint8_t>(key[1]);
        }
    }
};

// The index must be 0 to 31, which onKeyPress checks before it calls. The table is built on the
// first call.
const EventId& keyEventOf(int swfKey) {
    static const KeyEvents s_table;
    return s_table.events[swfKey];
}

// Buttons may show buttons; past this many buttons in the chain of parents a button
// record of a button is not shown.
constexpr int kMaxNestedButtons = 8;

// Whether a button of `def` may be a record of the new button of `own` under `parent`:
// not when it is the new button's definition or one of its ancestors' (that would make
// buttons without end), nor deeper than kMaxNestedButtons.
bool mayNest(const CharacterDef* def, const CharacterDef* own, Character* parent) {
    if (!dynamic_cast<const button_character_definition*>(def)) return true;
    if (def == own) return false;
    // Starts at 1 for the new button itself. With seven buttons among its ancestors the count
    // reaches 8 and the record is refused, so a chain holds at most eight.
    int buttons = 1;
    for (Character* up = parent; up; up = up->getParent()) {
        CharacterDef* upDef = up->getCharacterDef();
        if (upDef == def) return false;
        if (dynamic_cast<button_character_definition*>(upDef) && ++buttons >= kMaxNestedButtons) return false;
    }
    return true;
}

bool sameEvent(const EventId& a, const EventId& b) {
    return a.m_id == b.m_id && a.m_keyCode == b.m_keyCode && a.m_args == b.m_args;
}

}  // namespace

button_character_instance::button_character_instance(Player* player, button_character_definition* def,
                                                     Character* parent, int id)
    : Character(player, parent, id, AS_CHARACTER), m_def(def) {
    if (!def) return;
    array<button_record>& records = def->getRecords();
    // Sized up front so that a record that is skipped below leaves a null at its own index instead
    // of shifting the later ones.
    m_recordCharacters.resize(records.size());

    MovieDefinition* movie = parent ? parent->getMovieDefinition() : nullptr;
    MovieDefinitionSub* dictionary =
        movie && movie->is(AS_MOVIE_DEF_SUB) ? static_cast<MovieDefinitionSub*>(movie) : nullptr;
    for (int i = 0; i < records.size(); ++i) {
        button_record& record = records[i];
        // The result is stored in the shared definition, so later instances of this button find it
        // there without another lookup.
        if (!record.m_characterDef && dictionary) record.m_characterDef = dictionary->getCharacterDef(record.m_characterId);
        // A record naming no definition shows nothing.
        if (!record.m_characterDef) continue;
        if (!mayNest(record.m_characterDef, def, parent)) {
            logError("button: record %d would nest a button in itself or too deep; not shown\n", i);
            continue;
        }
        // The new button is the child's parent, which is what lets mayNest see it when the child
        // is a button with records of its own.
        Character* child = record.m_characterDef->createCharacterInstance(this, id);
        if (!child) continue;
        m_recordCharacters[i] = child;
        child->setMatrix(record.m_matrix);
        child->setCxForm(record.m_cxform);
    }
}

button_character_instance::~button_character_instance() {
    m_recordCharacters.resize(0);
    m_def = nullptr;
}

Character* button_character_instance::getRecordCharacter(int index) const {
    return index >= 0 && index < m_recordCharacters.size() ? m_recordCharacters[index].get_ptr() : nullptr;
}

bool button_character_instance::isShown(const button_record& record) const {
    switch (m_mouseState) {
    case UP:
        return record.m_up;
    case DOWN:
        return record.m_down;
    case OVER:
        return record.m_over;
    default:
        return false;
    }
}

// Actions can run script that removes this button, so the button, its parent and the definition
// are held until the call ends. The return value says whether an action block ran; a mouse event
// changes the state even when it returns false.
bool button_character_instance::onEvent(const EventId& id) {
    smart_ptr<button_character_instance> holdThis(this);
    smart_ptr<Character> parent(getParent());
    smart_ptr<button_character_definition> holdDef(m_def);
    if (!parent || !m_def) return false;

    if (id.m_id >= EventId::PRESS && id.m_id <= EventId::DRAG_OUT) {
        const MouseTransition& transition = kMouseTransitions[id.m_id];
        // The state is set before the sound and the actions, so code run by an action already sees
        // the new one.
        m_mouseState = transition.state;
        if (transition.soundEntry >= 0) playSound(transition.soundEntry);
        return runActions(transition.condition, parent.get_ptr());
    }
    if (id.m_id == EventId::KEY_PRESS) return onKeyPress(id, parent.get_ptr());
    return false;
}

void button_character_instance::playSound(int entry) {
    const button_sound_block* sounds = m_def->getSounds();
    SoundHandler* handler = sounds ? getSoundHandler() : nullptr;
    if (!handler) return;
    const button_sound& sound = sounds->m_entries[entry];
    if (sound.m_soundId == 0 || !sound.m_sample) return;
    const int handle = sound.m_sample->getSoundHandlerId();
    if (sound.m_info.m_stopPlayback)
        handler->stopSound(handle);
    else
        handler->playSound(handle, sound.m_info.m_loopCount);
}

// One block may name several transitions: conditions 0x09 match both IDLE_TO_OVER_UP (0x01) and
// OVER_DOWN_TO_OVER_UP (0x08). All matching blocks run, in the order of the definition.
bool button_character_instance::runActions(int condition, Character* parent) {
    bool ran = false;
    const array<button_action>& actions = m_def->getActions();
    for (int i = 0; i < actions.size(); ++i) {
        if (!(actions[i].m_conditions & condition)) continue;
        parent->doActions(actions[i].m_actions);
        ran = true;
    }
    return ran;
}

bool button_character_instance::onKeyPress(const EventId& id, Character* parent) {
    bool ran = false;
    const array<button_action>& actions = m_def->getActions();
    for (int i = 0; i < actions.size(); ++i) {
        // The key sits in bits 9 to 15 of the conditions: 0x1C00 gives code 14, below 32 and so
        // looked up in the table, while 0x8200 gives 65, which is used as the key code directly.
        const int key = actions[i].getKeyCode();
        EventId expected;
        if (key < 32) {
            expected = keyEventOf(key);
        } else {
            expected.m_id = EventId::KEY_PRESS;
            expected.m_keyCode = static_cast<uint8_t>(key);
        }
        if (!sameEvent(expected, id)) continue;
        parent->doActions(actions[i].m_actions);
        ran = true;
    }
    return ran;
}

void button_character_instance::advance(float deltaSeconds) {
    doMouseDrag();
    if (!m_def) return;
    const array<button_record>& records = m_def->getRecords();
    for (int i = 0; i < m_recordCharacters.size() && i < records.size(); ++i) {
        Character* child = m_recordCharacters[i].get_ptr();
        if (!child) continue;
        // A hidden child stays at the point it had reached; it is marked alive here instead, since
        // its own advance does not run.
        if (isShown(records[i]))
            child->advance(deltaSeconds);
        else
            child->thisAlive();
    }
}

void button_character_instance::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    markListeners();
    for (smart_ptr<Character>& child : m_recordCharacters)
        if (child) child->thisAlive();
    endMark();
}

// Undoes two placements, the button's and then the record's. With the button moved to (100, 50)
// and a record moved to (10, 0), the point (115, 55) becomes (15, 5) in the button and (5, 5) in
// the record. The definition is tested, not the child, so a hit area that is never drawn still
// works.
Character* button_character_instance::getTopmostMouseEntity(float x, float y) {
    if (!isVisible() || !m_def) return nullptr;
    Point local;
    getMatrix().transformByInverse(&local, Point(x, y));
    const array<button_record>& records = m_def->getRecords();
    for (int i = 0; i < records.size(); ++i) {
        const button_record& record = records[i];
        if (!record.m_hitTest || !record.m_characterDef) continue;
        Point inRecord;
        record.m_matrix.transformByInverse(&inRecord, local);
        if (record.m_characterDef->pointTestLocal(inRecord.m_x, inRecord.m_y)) return this;
    }
    return nullptr;
}

bool button_character_instance::hitTest(float x, float y, bool) { return getTopmostMouseEntity(x, y) != nullptr; }

void button_character_instance::getMouseState(int* x, int* y, int* buttons) {
    if (Character* parent = getParent()) {
        parent->getMouseState(x, y, buttons);
        return;
    }
    Character::getMouseState(x, y, buttons);
}

void button_character_instance::executeFrameTags(int frame, bool stateOnly) {
    for (smart_ptr<Character>& child : m_recordCharacters)
        if (child) child->executeFrameTags(frame, stateOnly);
}

void button_character_instance::display() {
    if (!isVisible() || !m_def) return;
    // Read before updateMatrices, which clears both flags. The shown children are then marked
    // stale too, because their world values are built from this button's and would otherwise keep
    // the old placement.
    const bool matrixStale = isWorldMatrixStale();
    const bool cxformStale = isWorldCxFormStale();
    updateMatrices();
    const array<button_record>& records = m_def->getRecords();
    for (int i = 0; i < m_recordCharacters.size() && i < records.size(); ++i) {
        Character* child = m_recordCharacters[i].get_ptr();
        if (!child || !isShown(records[i])) continue;
        if (matrixStale) child->setWorldMatrixStale();
        if (cxformStale) child->setWorldCxFormStale();
        child->display();
    }
    if (hasDisplayCallback()) doDisplayCallback();
}

// The rectangle starts inverted so that the first shown record replaces it. A child's bound is in
// the button's coordinates and goes through the button's matrix, so the result is in the parent's.
void button_character_instance::getBound(Rect* bound) {
    if (!bound || !m_def || m_recordCharacters.size() == 0) return;
    *bound = Rect(3.4028235e38f, -3.4028235e38f, 3.4028235e38f, -3.4028235e38f);
    const array<button_record>& records = m_def->getRecords();
    for (int i = 0; i < m_recordCharacters.size() && i < records.size(); ++i) {
        Character* child = m_recordCharacters[i].get_ptr();
        if (!child || !isShown(records[i])) continue;
        Rect childBound;
        child->getBound(&childBound);
        getMatrix().transform(&childBound);
        bound->expand_to_rect(childBound);
    }
}

CharacterDef* button_character_instance::getCharacterDef() { return m_def.get_ptr(); }

Character* button_character_instance::getRootMovie() {
    Character* parent = getParent();
    return parent ? parent->getRootMovie() : nullptr;
}

bool button_character_instance::hasKeypressEvent() {
    if (!m_def) return false;
    for (const button_action& action : m_def->getActions())
        if (action.getKeyCode() != 0) return true;
    return false;
}

Root* button_character_instance::getRoot() const {
    Character* parent = getParent();
    return parent ? parent->ASObject::getRoot() : nullptr;
}

}  // namespace swf

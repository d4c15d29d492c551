#pragma once
// A placed SWF button: one display object per button record, the records of the current
// state (up, over or down) shown, the hit-area records picked whatever the state. The
// mouse and key clip events change the state, play the transition's sound and run the
// matching condition actions on the parent clip.
//
// The player's own pointer handling calls a button's script handlers by name and never
// sends it these clip events, so in this system a button stays up; onEvent is the
// contract for a caller that does send them.

#include "swf/core/Array.h"
#include "swf/core/Character.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class button_character_definition;
struct button_record;

class button_character_instance : public Character {
public:
    enum MouseState { UP = 0, DOWN = 1, OVER = 2 };

    button_character_instance(Player* player, button_character_definition* def, Character* parent, int id);
    ~button_character_instance() override;

    // Mouse events (ids 1 to 7) and key presses (8); true when an action ran.
    bool onEvent(const EventId& id) override;
    // The drag, then the shown records advance; the others are only kept alive.
    void advance(float deltaSeconds) override;
    // The records keep their objects alive whether they are shown or not.
    void thisAlive() override;
    // This button when a hit-area record hits the point (in the parent's coordinates).
    Character* getTopmostMouseEntity(float x, float y) override;
    using Character::getTopmostMouseEntity;
    bool hitTest(float x, float y, bool shapeFlag) override;
    void getMouseState(int* x, int* y, int* buttons) override;
    void executeFrameTags(int frame, bool stateOnly) override;
    void display() override;
    // The shown records' bounds under the button's matrix; inverted when none is shown,
    // unchanged without records.
    void getBound(Rect* bound) override;
    CharacterDef* getCharacterDef() override;
    Character* getRootMovie() override;
    // Whether a condition names a key.
    bool hasKeypressEvent() override;
    bool canHandleMouseEvent() override { return true; }
    Root* getRoot() const;

    MouseState getButtonMouseState() const { return static_cast<MouseState>(m_mouseState); }
    // The object of record i, or null when its character is not defined.
    Character* getRecordCharacter(int index) const;
    int getRecordCount() const { return m_recordCharacters.size(); }
    bool isShown(const button_record& record) const;

private:
    void playSound(int entry);
    bool runActions(int condition, Character* parent);
    bool onKeyPress(const EventId& id, Character* parent);

    smart_ptr<button_character_definition> m_def;
    array<smart_ptr<Character>> m_recordCharacters;
    int m_mouseState = UP;
};

}  // namespace swf

#pragma once
// The definition of a SWF button (DefineButton, tag 7, and DefineButton2, tag 34, with
// its sounds from DefineButtonSound, tag 17): which character shows in which of the
// states up, over and down and which ones form the hit area, the action blocks that run
// on state transitions, and a sound per transition.
//
// Button records and condition records are outside input: records end with their tag,
// condition records need a size of at least 2 (so that each one moves the reader
// forward), and a record whose character the movie does not define is not shown.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/CxForm.h"
#include "swf/core/Matrix.h"
#include "swf/core/SoundInfo.h"
#include "swf/render/Effect.h"

namespace swf {

class ActionBuffer;
class MovieDefinitionSub;
class SoundSample;

struct button_record {
    bool m_hasBlendMode = false;
    bool m_hasFilterList = false;
    bool m_hitTest = false;
    bool m_down = false;
    bool m_over = false;
    bool m_up = false;
    int m_characterId = 0;
    // The movie's definition of the character, found by the first instance.
    CharacterDef* m_characterDef = nullptr;
    int m_depth = 0;
    Matrix m_matrix;
    CxForm m_cxform;
    Effect m_effect;
    int m_blendMode = 0;

    // False at the end-of-records flag byte 0 (or the end of the tag), true after a
    // record.
    bool read(Stream* in, int tagType, MovieDefinitionSub* movie);
};

// The action blocks that run on the transitions named by the condition word; a
// DefineButton's single block runs on release.
struct button_action {
    enum Condition {
        IDLE_TO_OVER_UP = 0x01,
        OVER_UP_TO_IDLE = 0x02,
        OVER_UP_TO_OVER_DOWN = 0x04,
        OVER_DOWN_TO_OVER_UP = 0x08,
        OVER_DOWN_TO_OUT_DOWN = 0x10,
        OUT_DOWN_TO_OVER_DOWN = 0x20,
        OUT_DOWN_TO_IDLE = 0x40,
        IDLE_TO_OVER_DOWN = 0x80,
        OVER_DOWN_TO_IDLE = 0x100,
    };

    button_action() = default;
    button_action(const button_action&) = delete;
    button_action& operator=(const button_action&) = delete;
    ~button_action();

    // Tag 34: the condition word, then the action records; tag 7: the records, run on
    // release (condition 8).
    void read(Stream* in, int tagType);
    // The key of a key-press condition (bits 9 to 15), 0 for none.
    int getKeyCode() const { return (m_conditions >> 9) & 0x7F; }

    int m_conditions = 0;
    array<ActionBuffer*> m_actions;
};

// One transition sound: 0 over-up to idle, 1 idle to over-up, 2 over-up to over-down,
// 3 over-down to over-up.
struct button_sound {
    uint16_t m_soundId = 0;
    // The movie's sample (null while no sound handler made one).
    SoundSample* m_sample = nullptr;
    sound_info m_info;
};

struct button_sound_block {
    SWF_PLAYER_ALLOCATED

    button_sound m_entries[4];
};

class button_character_definition : public CharacterDef {
public:
    typedef swf::sound_info sound_info;

    explicit button_character_definition(Player* player);
    ~button_character_definition() override;

    // DefineButton and DefineButton2 after the id, or DefineButtonSound after the button
    // id; other tags read nothing.
    void read(Stream* in, int tagType, MovieDefinitionSub* movie);
    Character* createCharacterInstance(Character* parent, int id) override;

    bool getTrackAsMenu() const { return m_trackAsMenu; }
    array<button_record>& getRecords() { return m_records; }
    const array<button_action>& getActions() const { return m_actions; }
    // Null until a DefineButtonSound.
    const button_sound_block* getSounds() const { return m_sounds; }

private:
    void readButton(Stream* in, MovieDefinitionSub* movie);
    void readButton2(Stream* in, MovieDefinitionSub* movie);
    void readButtonSound(Stream* in, MovieDefinitionSub* movie);
    void readRecords(Stream* in, int tagType, MovieDefinitionSub* movie);
    void readConditionActions(Stream* in);

    bool m_trackAsMenu = false;
    array<button_record> m_records;
    array<button_action> m_actions;
    button_sound_block* m_sounds = nullptr;
};

}  // namespace swf

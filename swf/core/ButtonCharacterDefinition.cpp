/*
 * Reads button tags into a definition and creates the instances that use it. A loader takes the id
 * from the stream and passes the rest to read, which picks the layout by tag type: character
 * records first, then actions, or the sounds of a button defined earlier. The stream position
 * carries the state between these steps, so each must consume exactly its own bytes before the
 * next begins.
 */
#include "swf/core/ButtonCharacterDefinition.h"

#include "swf/core/ButtonCharacterInstance.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/SoundSample.h"
#include "swf/core/Stream.h"
#include "swf/core/TimelineTagLoaders.h"
#include "swf/render/FilterList.h"
#include "swf/vm/ActionBuffer.h"

namespace swf {

namespace {

constexpr int kDefineButton = 7;
constexpr int kDefineButtonSound = 17;
constexpr int kDefineButton2 = 34;

// A negative tag end means there is no limit to check against.
bool insideTag(Stream* in) {
    const int end = in->getTagEndPosition();
    return end < 0 || in->getPosition() < end;
}

}  // namespace

// Returns false at the end of the list, either at the tag's end or on a zero flag byte. That byte
// is consumed, so the stream then stands just behind the list, where readButton expects its
// actions.
bool button_record::read(Stream* in, int tagType, MovieDefinitionSub*) {
    if (!insideTag(in)) return false;
    const int flags = in->readU8();
    if (flags == 0) return false;
    // For example, flags 0x0B mark a record for the hit test, over and up states, without filters
    // or blend mode.
    m_hasBlendMode = (flags & 0x20) != 0;
    m_hasFilterList = (flags & 0x10) != 0;
    m_hitTest = (flags & 0x08) != 0;
    m_down = (flags & 0x04) != 0;
    m_over = (flags & 0x02) != 0;
    m_up = (flags & 0x01) != 0;
    m_characterId = in->readU16();
    m_depth = in->readU16();
    m_matrix.read(in);
    // The colour transform, filters and blend mode exist only in DefineButton2 records, in this
    // order; reading them for DefineButton would eat into the next record.
    if (tagType != kDefineButton2) return true;
    m_cxform.read_rgba(in);
    if (m_hasFilterList) readFilterList(in, m_effect);
    if (m_hasBlendMode) {
        m_blendMode = in->readU8();
        m_effect.m_blendMode = m_blendMode;
    }
    return true;
}

button_action::~button_action() {
    for (ActionBuffer* buffer : m_actions) delete buffer;
    m_actions.resize(0);
}

void button_action::read(Stream* in, int tagType) {
    // DefineButton stores no condition, so its actions get the fixed one, and no bytes are read
    // for it.
    m_conditions = tagType == kDefineButton ? OVER_DOWN_TO_OVER_UP : in->readU16();
    ActionBuffer* buffer = new ActionBuffer();
    buffer->read(in);
    // The array owns the buffer once it is stored; if it cannot grow, the buffer is deleted here.
    if (!m_actions.push_back(buffer)) delete buffer;
}

button_character_definition::button_character_definition(Player* player) : CharacterDef(player) {}

button_character_definition::~button_character_definition() {
    delete m_sounds;
    m_sounds = nullptr;
    m_actions.resize(0);
    m_records.resize(0);
}

void button_character_definition::read(Stream* in, int tagType, MovieDefinitionSub* movie) {
    switch (tagType) {
    case kDefineButton:
        readButton(in, movie);
        break;
    case kDefineButton2:
        readButton2(in, movie);
        break;
    case kDefineButtonSound:
        readButtonSound(in, movie);
        break;
    default:
        break;
    }
}

void button_character_definition::readRecords(Stream* in, int tagType, MovieDefinitionSub* movie) {
    for (;;) {
        button_record record;
        if (!record.read(in, tagType, movie)) return;
        if (!m_records.push_back(record)) return;
    }
}

void button_character_definition::readButton(Stream* in, MovieDefinitionSub* movie) {
    readRecords(in, kDefineButton, movie);
    if (!m_actions.resize(m_actions.size() + 1)) return;
    m_actions.back().read(in, kDefineButton);
}

void button_character_definition::readButton2(Stream* in, MovieDefinitionSub* movie) {
    m_trackAsMenu = in->readU8() != 0;
    const int actionOffset = in->readU16();
    const int afterOffset = in->getPosition();
    readRecords(in, kDefineButton2, movie);
    if (actionOffset == 0) return;
    // The offset counts from its own 2-byte field, which afterOffset is already past. With the
    // field at 100 and an offset of 20, afterOffset is 102 and the actions start at 120.
    in->setPosition(afterOffset + actionOffset - 2);
    readConditionActions(in);
}

void button_character_definition::readConditionActions(Stream* in) {
    const int tagEnd = in->getTagEndPosition();
    for (;;) {
        const int recordStart = in->getPosition();
        // A record outside the tag is none of the button's.
        if (recordStart >= tagEnd) return;
        const int size = in->readU16();
        if (!m_actions.resize(m_actions.size() + 1)) return;
        m_actions.back().read(in, kDefineButton2);
        // Size 0 marks the last record, so it is tested only after that record's actions are read.
        if (size == 0) return;
        if (in->getPosition() >= tagEnd) return;
        // A size below 2 would point the next record at or before this one.
        if (size < 2) {
            logError("DefineButton2: condition record of size %d; the other records are not read\n", size);
            return;
        }
        // The size counts from the record's start, including its own field: a record at 120 with
        // size 15 puts the next at 135, wherever the action reader stopped.
        in->setPosition(recordStart + size);
    }
}

void button_character_definition::readButtonSound(Stream* in, MovieDefinitionSub* movie) {
    // A repeated sound tag for the same button replaces the earlier block.
    delete m_sounds;
    m_sounds = new button_sound_block();
    for (button_sound& entry : m_sounds->m_entries) {
        entry.m_soundId = static_cast<uint16_t>(in->readU16());
        // An entry with id 0 has no sound info after it; reading some would consume the next
        // entry's id.
        if (entry.m_soundId == 0) continue;
        entry.m_sample = movie->getSoundSample(entry.m_soundId);
        entry.m_info.read(in);
    }
}

Character* button_character_definition::createCharacterInstance(Character* parent, int id) {
    return new button_character_instance(getPlayer(), this, parent, id);
}

void button_character_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    button_character_definition* button = new button_character_definition(movie->getPlayer());
    button->read(in, tagType, movie);
    movie->addCharacter(id, button);
}

void button_sound_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    // Null both for an unknown id and for a character of another type, so the button's own tag has
    // to come first.
    button_character_definition* button = dynamic_cast<button_character_definition*>(movie->getCharacterDef(id));
    if (!button) {
        logError("button_sound_loader: character %d is not a button; DefineButtonSound ignored\n", id);
        return;
    }
    button->read(in, tagType, movie);
}

}  // namespace swf

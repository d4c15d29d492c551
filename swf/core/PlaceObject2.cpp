/*
 * Turns a place tag's bytes into one block of memory and later plays it on a character's display
 * list. read() parses the fields into a PlaceRecord first, because the block's size depends on
 * which parts are present, then allocates, copies the parts in and reads the clip events straight
 * into the block. Each tag also picks up what earlier tags left at its depth, so tags must be read
 * in timeline order. execute() applies the tag by its place type; executeStateReverse() undoes it
 * from those saved pointers or through an earlier tag.
 */
#include "swf/core/PlaceObject2.h"

#include <new>

#include "swf/core/Character.h"
#include "swf/core/CxForm.h"
#include "swf/core/Log.h"
#include "swf/core/Matrix.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Stream.h"
#include "swf/core/SwfEvent.h"
#include "swf/render/Effect.h"
#include "swf/render/FilterList.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/ASScriptFunction.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/EventId.h"

namespace swf {

namespace {

constexpr int kPlaceObject = 4;
constexpr int kPlaceObject3 = 70;
constexpr int kKeyPressBit = 17;
constexpr uint32_t kHighestKnownFlags = 0x80000;

// The event of each clip-event flag bit, bit 0 first.
const uint8_t kEventOfBit[19] = {
    EventId::LOAD,        EventId::ENTER_FRAME, EventId::UNLOAD,      EventId::MOUSE_MOVE, EventId::MOUSE_DOWN,
    EventId::MOUSE_UP,    EventId::KEY_DOWN,    EventId::KEY_UP,      EventId::DATA,       EventId::INITIALIZE,
    EventId::PRESS,       EventId::RELEASE,     EventId::RELEASE_OUTSIDE, EventId::ROLL_OVER, EventId::ROLL_OUT,
    EventId::DRAG_OVER,   EventId::DRAG_OUT,    EventId::KEY_PRESS,   EventId::CONSTRUCT,
};

// What a tag holds, as read, before it is laid out.
struct PlaceRecord {
    bool hasClipActions = false;
    bool hasClipDepth = false;
    bool hasName = false;
    bool hasRatio = false;
    bool hasCxForm = false;
    bool hasMatrix = false;
    bool hasCharacter = false;
    bool move = false;
    bool hasBlendMode = false;
    bool hasFilterList = false;
    int depth = 0;
    int characterId = 0;
    int ratio = 0;
    int clipDepth = 0;
    Matrix matrix;
    CxForm cxform;
    String name;
    Effect effect;
};

// Rounds up to a multiple of 8, so that each part starts aligned: 41 becomes 48, and 48 stays 48.
size_t alignUp(size_t offset) { return (offset + 7) & ~size_t(7); }

// Reserves room for a part; 0 (no part) when it is absent.
uint8_t layOut(bool present, size_t size, size_t& offset) {
    // Zero can stand for "no part" because the header occupies offset 0, so no real part ever
    // starts there.
    if (!present) return 0;
    offset = alignUp(offset);
    // The narrowing loses nothing as long as the static_assert in read() holds; a new kind of part
    // has to be added to that sum too.
    const uint8_t at = static_cast<uint8_t>(offset);
    offset += size;
    return at;
}

// The tag stores only the pointer returned here, so the text has to live in a table that outlasts
// the record: the player's cache, or the static strings when there is no player.
const String* intern(Player* player, const String& text) {
    if (player) return player->getStringCache().get(text);
    return &getStaticString(text);
}

const String& emptyName() {
    static const String s_empty;
    return s_empty;
}

template <class T>
T* previousAt(hash<int, T*>& table, int depth) {
    T* found = nullptr;
    return table.get(depth, &found) ? found : nullptr;
}

void readPlaceObject(Stream* in, PlaceRecord& record) {
    record.characterId = in->readU16();
    record.depth = in->readU16();
    record.matrix.read(in);
    record.hasMatrix = true;
    // Set even when the tag ends before a colour transform; the block then gets the record's
    // default-constructed one, and the depth table is updated with it.
    record.hasCxForm = true;
    if (in->getPosition() < in->getTagEndPosition()) record.cxform.read_rgb(in);
}

void readPlaceObject2(Stream* in, int code, PlaceRecord& record) {
    // The flags are read one bit at a time from the high end of the byte, so the order of these
    // calls is the file format and must not change.
    in->align();
    record.hasClipActions = in->readBool();
    record.hasClipDepth = in->readBool();
    record.hasName = in->readBool();
    record.hasRatio = in->readBool();
    record.hasCxForm = in->readBool();
    record.hasMatrix = in->readBool();
    record.hasCharacter = in->readBool();
    record.move = in->readBool();
    // The fields of PlaceObject3 that the player has no use for (the class name, the
    // cache-as-bitmap byte, the visibility and the opaque background) are still read past,
    // so that the clip actions after them are read from where they are.
    bool hasOpaqueBackground = false;
    bool hasVisible = false;
    bool hasClassName = false;
    bool hasCacheAsBitmap = false;
    // Only code 70 has this second flag byte, whose top bit is skipped. For codes 4 and 26 the
    // effect flags stay false and no effect part is laid out.
    if (code == kPlaceObject3) {
        in->readUInt(1);
        hasOpaqueBackground = in->readBool();
        hasVisible = in->readBool();
        const bool hasImage = in->readBool();
        // A class name follows either when its own flag is set or when the image flag comes
        // together with a character id.
        hasClassName = in->readBool() || (hasImage && record.hasCharacter);
        hasCacheAsBitmap = in->readBool();
        record.hasBlendMode = in->readBool();
        record.hasFilterList = in->readBool();
    }
    // From here on the fields come in a fixed order that differs from the order of their flags.
    // Skipping or swapping one shifts everything read after it, including the clip actions.
    record.depth = in->readU16();
    if (hasClassName) {
        String className;
        in->readString(&className);
    }
    if (record.hasCharacter) record.characterId = in->readU16();
    if (record.hasMatrix) record.matrix.read(in);
    if (record.hasCxForm) record.cxform.read_rgba(in);
    if (record.hasRatio) record.ratio = in->readU16();
    if (record.hasName) in->readString(&record.name);
    if (record.hasClipDepth) record.clipDepth = in->readU16();
    if (code == kPlaceObject3) {
        if (record.hasFilterList) readFilterList(in, record.effect);
        if (record.hasBlendMode) record.effect.m_blendMode = in->readU8();
        if (hasCacheAsBitmap) in->readU8();
        if (hasVisible) in->readU8();
        if (hasOpaqueBackground) in->readU32();
    }
}

uint32_t readEventFlags(Stream* in, int version) {
    return version <= 5 ? static_cast<uint32_t>(in->readU16()) : static_cast<uint32_t>(in->readU32());
}

// The clip-event records after the reserved word and the all-events flags, up to the
// record of flags 0. A record whose actions do not fill its length ends the list (the
// events read so far stay); so does the end of the tag.
void readClipEvents(Player* player, Stream* in, int version, array<swf_event*>& events) {
    in->readU16();  // reserved
    readEventFlags(in, version);
    const int tagEnd = in->getTagEndPosition();
    for (;;) {
        in->align();
        const int start = in->getPosition();
        // Guards against a list without its closing zero record; the check is left out when the
        // stream reports a negative tag end.
        if (tagEnd >= 0 && start >= tagEnd) return;
        const uint32_t flags = readEventFlags(in, version);
        if (flags == 0) return;
        // Unsigned: whatever length the file gives stays defined once the key code's byte
        // is taken off it.
        uint32_t length = in->readU32();
        uint8_t keyCode = 0;
        if (flags & (1u << kKeyPressBit)) {
            keyCode = static_cast<uint8_t>(in->readU8());
            // The stored length counts the key code's byte but the action buffer does not: a
            // length of 12 leaves 11 bytes of actions. A length of 0 wraps to 0xFFFFFFFF, which
            // fails the size comparison below and ends the list.
            --length;
        }
        ActionBuffer buffer;
        buffer.read(in);
        buffer.setFileOffset(start);
        if (static_cast<uint32_t>(buffer.getBufferSize()) != length) {
            logError("swf_event::read(), event_length = %u, but read %d\n", length, buffer.getBufferSize());
            return;
        }
        if (flags > kHighestKnownFlags)
            logError("swf_event::read() -- unknown event type received, flags = 0x%x\n", flags);
        static const array<WithStackEntry> s_noWith;
        // One record can serve several events, each getting its own swf_event and handler: flags
        // 0x3 add a LOAD and an ENTER_FRAME event. Bits from 19 up have no entry in the table and
        // add nothing.
        for (int bit = 0; bit < 19; ++bit) {
            if (!(flags & (1u << bit))) continue;
            swf_event* event = new swf_event();
            event->m_event.m_id = kEventOfBit[bit];
            if (bit == kKeyPressBit) event->m_event.m_keyCode = keyCode;
            // Every event of the record shares the block's body.
            ASScriptFunction* handler = new ASScriptFunction(player, &buffer, 0, s_noWith);
            handler->setLength(buffer.getBufferSize());
            event->setHandler(handler);
            // An event that could not be stored has no owner yet, so it is deleted here; the ones
            // already in the list are left to the tag's destructor.
            if (!events.push_back(event)) {
                delete event;
                return;
            }
        }
    }
}

}  // namespace

PlaceObject2* PlaceObject2::read(Player* player, Stream* in, int code, int version, MovieDefinitionSub* movie) {
    PlaceRecord record;
    if (code == kPlaceObject)
        readPlaceObject(in, record);
    else
        readPlaceObject2(in, code, record);

    // Filters and blend mode share one Effect part, so either flag is enough to reserve it.
    const bool hasEffect = record.hasFilterList || record.hasBlendMode;
    size_t size = sizeof(PlaceObject2);
    // The running size starts after the header and grows with each part present, so the offsets
    // and the final allocation size come from the same pass.
    const uint8_t matrixOffset = layOut(record.hasMatrix, sizeof(Matrix), size);
    const uint8_t cxformOffset = layOut(record.hasCxForm, sizeof(CxForm), size);
    const uint8_t nameOffset = layOut(record.hasName, sizeof(const String*), size);
    const uint8_t effectOffset = layOut(hasEffect, sizeof(Effect), size);
    const uint8_t eventsOffset = layOut(record.hasClipActions, sizeof(array<swf_event*>), size);
    // The 5 * 8 covers the worst alignment padding, one step for each of the five parts.
    static_assert(sizeof(PlaceObject2) + 5 * 8 + sizeof(Matrix) + sizeof(CxForm) + sizeof(const String*) +
                          sizeof(Effect) + sizeof(array<swf_event*>) <=
                      255,
                  "place tag parts must be reachable through byte offsets");

    PlaceObject2* tag = new (malloc_internal(size, MemHint_None)) PlaceObject2();
    tag->m_tagCode = static_cast<uint16_t>(code);
    tag->m_characterId = static_cast<uint16_t>(record.characterId);
    tag->m_depth = static_cast<uint16_t>(record.depth);
    tag->m_clipDepth = static_cast<uint16_t>(record.clipDepth);
    tag->m_ratio = static_cast<uint16_t>(record.ratio);
    // Must be looked up before the tables are updated below; otherwise a tag with its own matrix
    // would record itself as the previous one and a step back would change nothing.
    tag->m_previousMatrix = previousAt(movie->getDepthMatrices(), record.depth);
    tag->m_previousCxForm = previousAt(movie->getDepthCxForms(), record.depth);

    tag->m_matrixOffset = matrixOffset;
    tag->m_cxformOffset = cxformOffset;
    tag->m_nameOffset = nameOffset;
    tag->m_effectOffset = effectOffset;
    tag->m_eventsOffset = eventsOffset;
    if (Matrix* matrix = tag->part<Matrix>(matrixOffset)) {
        new (matrix) Matrix(record.matrix);
        // The table keeps a pointer into this tag's block, which later tags at the depth copy. A
        // tag without a matrix leaves the entry alone, so the next tag still sees the last matrix
        // given at that depth.
        movie->getDepthMatrices()[record.depth] = matrix;
    }
    if (CxForm* cxform = tag->part<CxForm>(cxformOffset)) {
        new (cxform) CxForm(record.cxform);
        movie->getDepthCxForms()[record.depth] = cxform;
    }
    if (const String** name = tag->part<const String*>(nameOffset)) *name = intern(player, record.name);
    if (Effect* effect = tag->part<Effect>(effectOffset)) {
        new (effect) Effect();
        effect->m_blendMode = record.effect.m_blendMode;
        effect->m_filters = record.effect.m_filters;
    }
    if (array<swf_event*>* events = tag->part<array<swf_event*>>(eventsOffset)) {
        // The array is constructed in place first, since the block is raw memory. The events come
        // last in the tag, so the stream already stands at them after the fields above.
        new (events) array<swf_event*>();
        readClipEvents(player, in, version, *events);
    }

    // A character with the move flag replaces, the move flag alone moves, and all else places.
    // PlaceObject never sets the move flag, so code 4 is always PLACE.
    if (record.hasCharacter && record.move)
        tag->m_placeType = REPLACE;
    else if (record.move)
        tag->m_placeType = MOVE;
    else
        tag->m_placeType = PLACE;
    return tag;
}

PlaceObject2::~PlaceObject2() {
    // Parts built by placement new are not destroyed by the language, so those that own something
    // are destroyed by hand. The events go before their array, which holds bare pointers. The name
    // belongs to the string table it was interned in and is left alone.
    if (array<swf_event*>* events = part<array<swf_event*>>(m_eventsOffset)) {
        for (swf_event* event : *events) delete event;
        events->~array<swf_event*>();
    }
    if (Effect* effect = part<Effect>(m_effectOffset)) effect->~Effect();
}

// Scales the 16-bit value to 0..1; 13107 gives 0.2 and 65535 gives 1.0.
float PlaceObject2::getRatio() const { return m_ratio == 0 ? 0.0f : static_cast<float>(m_ratio / 65535.0); }

const String* PlaceObject2::getName() const {
    const String* const* name = part<const String*>(m_nameOffset);
    return name ? *name : nullptr;
}

void PlaceObject2::copyEvents(array<swf_event*>& events) const {
    const array<swf_event*>* own = getEvents();
    // Copies the pointers only, so the list handed on refers to the same swf_event objects that
    // this tag deletes in its destructor.
    if (own) events = *own;
}

void PlaceObject2::execute(Character* target) {
    if (!target) return;
    const CxForm* cxform = getCxForm();
    const Matrix* matrix = getMatrix();
    const Effect* effect = getEffect();
    switch (m_placeType) {
    case PLACE: {
        array<swf_event*> events;
        copyEvents(events);
        const String* name = getName();
        // Parts the tag lacks are passed as null here, while a missing name becomes the shared
        // empty string because the parameter needs an object.
        target->addDisplayObject(m_characterId, name ? *name : emptyName(), events, m_depth, m_tagCode != kPlaceObject,
                                 cxform, matrix, effect, getRatio(), m_clipDepth);
        break;
    }
    case MOVE:
        target->moveDisplayObject(m_depth, cxform, matrix, effect, getRatio(), m_clipDepth);
        break;
    case REPLACE: {
        const String* name = getName();
        // A replacement without its own transform takes over what was last given at the depth
        // while loading, or the identity if nothing was.
        if (!cxform) cxform = m_previousCxForm ? m_previousCxForm : &CxForm::identity;
        if (!matrix) matrix = m_previousMatrix ? m_previousMatrix : &Matrix::identity;
        target->replaceDisplayObject(m_characterId, name ? name->c_str() : "", m_depth, cxform, matrix, effect,
                                     getRatio(), m_clipDepth);
        break;
    }
    default:
        break;
    }
}

void PlaceObject2::executeState(Character* target) { execute(target); }

void PlaceObject2::executeStateReverse(Character* target, int frame) {
    if (!target) return;
    switch (m_placeType) {
    case PLACE:
        // Only PlaceObject names the character to remove; the newer tags pass -1 and go by depth
        // alone.
        target->removeDisplayObject(m_depth, m_tagCode == kPlaceObject ? m_characterId : -1);
        break;
    case MOVE:
        // The saved pointers are null when no earlier tag gave a transform at this depth, and the
        // identity takes their place.
        target->moveDisplayObject(m_depth, m_previousCxForm ? m_previousCxForm : &CxForm::identity,
                                  m_previousMatrix ? m_previousMatrix : &Matrix::identity, getEffect(), getRatio(),
                                  m_clipDepth);
        break;
    case REPLACE: {
        // The tag keeps no record of the character it replaced, so the earlier tag that put one at
        // this depth is found and run again.
        ExecuteTag* previous = target->findPreviousReplaceOrAddTag(frame, m_depth, -1);
        if (!previous) {
            logError("reverse REPLACE can't find previous replace or add tag(%d, %d)\n", frame, m_depth);
            break;
        }
        previous->executeState(target);
        break;
    }
    default:
        break;
    }
}

int PlaceObject2::getDepthIdOfReplaceOrAddTag() const {
    // A move brings in no character, so it has no id to be matched by.
    if (m_placeType == MOVE) return -1;
    const uint32_t id = m_tagCode == kPlaceObject ? m_characterId : 0xFFFF;
    // Depth 3 with character 7 gives 0x30007 for code 4, and 0x3FFFF for the newer codes. The
    // shift is done unsigned because a depth of 0x8000 or more would overflow a signed int.
    return static_cast<int>((uint32_t(m_depth) << 16) | id);
}

}  // namespace swf

#pragma once
// The place tags of a timeline: PlaceObject (4), PlaceObject2 (26) and PlaceObject3 (70).
// A tag adds a character at a depth, moves what is there or replaces it by another
// character, and undoes that when the timeline steps back.
//
// Each tag is one allocation sized to what it holds: a fixed header, then only the parts
// the tag has (matrix, colour transform, name, effect, clip events), found through byte
// offsets in the header. The display list points into those parts instead of copying
// them, so a tag lives as long as its definition. The previous matrix and colour
// transform at the tag's depth (from the definition's depth tables while loading) let a
// step back restore a depth without a search.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/ExecuteTag.h"

namespace swf {

class CxForm;
class Matrix;
class MovieDefinitionSub;
class Player;
class Stream;
class String;
struct Effect;
struct swf_event;

class PlaceObject2 : public ExecuteTag {
public:
    enum PlaceType { PLACE = 0, MOVE = 1, REPLACE = 2 };

    // Reads the rest of a tag of code 4, 26 or 70; version is the movie's SWF version
    // (clip-event flags are 16 bits up to version 5, 32 bits from 6).
    static PlaceObject2* read(Player* player, Stream* in, int code, int version, MovieDefinitionSub* movie);
    ~PlaceObject2() override;

    void execute(Character* target) override;
    void executeState(Character* target) override;
    void executeStateReverse(Character* target, int frame) override;
    bool isPlaceTag() const override { return true; }
    // (depth << 16) | id for add and replace tags (id 0xFFFF for codes 26 and 70), -1
    // for moves.
    int getDepthIdOfReplaceOrAddTag() const override;
    int getDepth() const override { return m_depth; }

    PlaceType getPlaceType() const { return static_cast<PlaceType>(m_placeType); }
    int getTagCode() const { return m_tagCode; }
    int getCharacterId() const { return m_characterId; }
    int getClipDepth() const { return m_clipDepth; }
    // The raw ratio (65535 stands for 1.0) and the value passed on.
    int getRawRatio() const { return m_ratio; }
    float getRatio() const;
    // Null for the parts the tag does not have.
    const Matrix* getMatrix() const { return part<Matrix>(m_matrixOffset); }
    const CxForm* getCxForm() const { return part<CxForm>(m_cxformOffset); }
    const String* getName() const;
    const Effect* getEffect() const { return part<Effect>(m_effectOffset); }
    const array<swf_event*>* getEvents() const { return part<array<swf_event*>>(m_eventsOffset); }
    // What was placed at the depth before this tag, while loading.
    const Matrix* getPreviousMatrix() const { return m_previousMatrix; }
    const CxForm* getPreviousCxForm() const { return m_previousCxForm; }

private:
    PlaceObject2() = default;

    template <class T>
    T* part(uint8_t offset) const {
        return offset ? reinterpret_cast<T*>(reinterpret_cast<char*>(const_cast<PlaceObject2*>(this)) + offset)
                      : nullptr;
    }
    // The events of one execution (the handlers stay the tag's).
    void copyEvents(array<swf_event*>& events) const;

    uint8_t m_nameOffset = 0;
    uint8_t m_cxformOffset = 0;
    uint8_t m_matrixOffset = 0;
    uint8_t m_effectOffset = 0;
    uint8_t m_eventsOffset = 0;
    int8_t m_placeType = PLACE;
    uint16_t m_ratio = 0;
    uint16_t m_depth = 0;
    uint16_t m_characterId = 0;
    uint16_t m_clipDepth = 0;
    uint16_t m_tagCode = 0;
    const CxForm* m_previousCxForm = nullptr;
    const Matrix* m_previousMatrix = nullptr;
};

}  // namespace swf

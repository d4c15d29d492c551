// Buttons: the records of a DefineButton or DefineButton2, the states the mouse events
// drive, the condition actions they run on the parent, key conditions, the hit area and
// bounds, and malformed condition records.

#include <gtest/gtest.h>

#include "swf/core/ButtonCharacterDefinition.h"
#include "swf/core/ButtonCharacterInstance.h"
#include "swf/core/Rect.h"
#include "swf/vm/EventId.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/TimelineFixture.h"

using namespace swf;
using namespace testsupport;
using swftest::TimelineCall;

namespace {

constexpr int kButtonId = 20;
// The states are bits, so one record can belong to several at once, as kUp | kHit does further
// down.
constexpr int kUp = 0x01;
constexpr int kOver = 0x02;
constexpr int kDown = 0x04;
constexpr int kHit = 0x08;

// Sets the three fields that the tests vary and leaves the matrix and the rest at their defaults.
ButtonRecordFields record(int states, int id, int depth) {
    ButtonRecordFields fields;
    fields.states = states;
    fields.characterId = id;
    fields.depth = depth;
    return fields;
}

// Characters 10, 11 and 12 show in the up, over and down states; 13 is the hit area.
std::vector<ButtonRecordFields> stateRecords() {
    return {record(kUp, 10, 1), record(kOver, 11, 2), record(kDown, 12, 3), record(kHit, 13, 4)};
}

// An action block whose first action tells the blocks apart: Play, Stop, NextFrame ...
Bytes block(uint8_t action) { return Bytes{action, 0x00}; }

// The code is stored in a single byte, so only 0 to 255 can be told apart.
EventId key(int code) {
    EventId event(EventId::KEY_PRESS);
    event.m_keyCode = static_cast<uint8_t>(code);
    return event;
}

// Loads a movie with a button in it, plays its first frame on a driven timeline and hands the
// placed instance to the test. Actions are not looked at by content: the driver records the calls,
// and the tests count them.
class ButtonTest : public swftest::TimelineFixture {
protected:
    // A movie holding the button (and the boxes of its records), placed at depth 1 of a
    // driven timeline, optionally at an offset.
    button_character_instance* place(int tag, const Bytes& body, int xPixels = 0) {
        SwfWriter writer;
        writer.addTag(tag, body);
        PlaceRecord placement;
        placement.characterId = kButtonId;
        // Without an offset the placement carries no matrix at all, so that form of the tag is
        // read as well.
        if (xPixels) {
            MatrixRecord matrix;
            // Positions in the file are in twips, 20 to a pixel: 100 pixels are written as 2000.
            matrix.translateX = xPixels * 20;
            placement.matrix = matrix;
        }
        writer.addTag(kTagPlaceObject2, placeObject2Body(placement));
        writer.addShowFrame();
        writer.addEnd();
        m_movie = load(writer.fws());
        for (int id : {10, 11, 12}) defineBox(m_movie.get_ptr(), id, Rect(0, 10, 0, 10));
        // The boxes are defined before the first frame is entered, because the placed button looks
        // for its record characters by id. A box defined later would leave that record without a
        // character. The hit box is ten times as wide and high as the others, so the tests can
        // tell the two areas apart.
        defineBox(m_movie.get_ptr(), 13, Rect(0, 100, 0, 100));
        m_driver = drive(m_movie.get_ptr());
        // Entering frame 0 carries out the placement; before that, depth 1 is empty.
        m_driver->enterFrame(0);
        Character* placed = m_driver->at(1);
        // Null when nothing was placed or when it is not a button, so tests check the result with
        // an ASSERT first. The pointer is not owned by the caller, and another call to place()
        // replaces the driver and the movie behind it.
        return placed ? dynamic_cast<button_character_instance*>(placed) : nullptr;
    }

    button_character_definition* definition() {
        // Works once m_movie is set, and gives null if the id belongs to some other kind of
        // character.
        return dynamic_cast<button_character_definition*>(m_movie->getCharacterDef(kButtonId));
    }

    // The ids of the record characters the button shows now.
    static std::vector<int> shown(button_character_instance* button) {
        std::vector<int> ids;
        auto* def = static_cast<button_character_definition*>(button->getCharacterDef());
        // Index i means the same record in the instance and in the definition. A record whose
        // character was not found is left out even if its state matches, and the ids come in
        // record order.
        for (int i = 0; i < button->getRecordCount(); ++i) {
            if (button->getRecordCharacter(i) && button->isShown(def->getRecords()[i]))
                ids.push_back(def->getRecords()[i].m_characterId);
        }
        return ids;
    }

    // Counts every run since the timeline was set up, so tests take the number before an event and
    // compare it with the number after.
    size_t actionRuns() const { return m_driver->callsOf(TimelineCall::RUN_ACTIONS).size(); }

    void TearDown() override {
        // The driver is let go before the movie it plays, and both before the base fixture takes
        // down what they were created with.
        m_driver = nullptr;
        m_movie = nullptr;
        swftest::TimelineFixture::TearDown();
    }

    smart_ptr<MovieDefImpl> m_movie;
    smart_ptr<swftest::TimelineDriver> m_driver;
};

TEST_F(ButtonTest, MouseEventsDriveTheStatesAndRunTheirConditions) {
    // One action block for each of four transitions; an event that matches none of them must run
    // nothing.
    const std::vector<ConditionActionFields> conditions = {
        {button_action::IDLE_TO_OVER_UP, block(0x06)},
        {button_action::OVER_UP_TO_OVER_DOWN, block(0x07)},
        {button_action::OVER_DOWN_TO_OVER_UP, block(0x04)},
        {button_action::OUT_DOWN_TO_IDLE, block(0x05)},
    };
    button_character_instance* button =
        place(kTagDefineButton2, defineButton2Body(kButtonId, false, stateRecords(), conditions));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(definition()->getActions().size(), 4);
    EXPECT_EQ(button->getButtonMouseState(), button_character_instance::UP);
    // A new button shows the up record alone; the hit record is never among those shown.
    EXPECT_EQ(shown(button), std::vector<int>{10});

    struct Step {
        EventId::Id event;
        button_character_instance::MouseState state;
        int shownId;
        bool runs;
    };
    // The steps build on each other, since every event starts from the state the one before left.
    // DRAG_OUT goes from DOWN's follow-up state OVER back to OVER and has no matching condition,
    // RELEASE_OUTSIDE returns to UP and runs the last one, and LOAD changes nothing.
    const Step steps[] = {
        {EventId::ROLL_OVER, button_character_instance::OVER, 11, true},
        {EventId::PRESS, button_character_instance::DOWN, 12, true},
        {EventId::RELEASE, button_character_instance::OVER, 11, true},
        {EventId::DRAG_OUT, button_character_instance::OVER, 11, false},
        {EventId::RELEASE_OUTSIDE, button_character_instance::UP, 10, true},
        {EventId::LOAD, button_character_instance::UP, 10, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        const size_t before = actionRuns();
        // The return value tells whether an action ran, not whether the state changed: DRAG_OUT
        // returns false.
        EXPECT_EQ(button->onEvent(EventId(step.event)), step.runs);
        EXPECT_EQ(button->getButtonMouseState(), step.state);
        EXPECT_EQ(shown(button), std::vector<int>{step.shownId});
        EXPECT_EQ(actionRuns(), before + (step.runs ? 1 : 0));
    }
}

TEST_F(ButtonTest, DefineButtonRunsItsOneBlockOnReleaseOnly) {
    button_character_instance* button =
        place(kTagDefineButton, defineButtonBody(kButtonId, stateRecords(), block(0x06)));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(definition()->getActions().size(), 1);
    // DefineButton stores no condition with its actions. The reader fills in the release
    // transition, so that both tags can be handled alike afterwards.
    EXPECT_EQ(definition()->getActions()[0].m_conditions, button_action::OVER_DOWN_TO_OVER_UP);
    // Roll over and press come first because the condition is a transition: the release has to
    // find the button down.
    EXPECT_FALSE(button->onEvent(EventId(EventId::ROLL_OVER)));
    EXPECT_FALSE(button->onEvent(EventId(EventId::PRESS)));
    EXPECT_TRUE(button->onEvent(EventId(EventId::RELEASE)));
    EXPECT_EQ(actionRuns(), 1u);
    // DefineButton records carry no colour transform.
    EXPECT_FLOAT_EQ(definition()->getRecords()[0].m_cxform.m_[CxForm::ALPHA][CxForm::MULT], 1.0f);
}

TEST_F(ButtonTest, ActionOffsetZeroMeansNoActions) {
    button_character_instance* button =
        place(kTagDefineButton2, defineButton2Body(kButtonId, true, stateRecords(), {}));
    ASSERT_NE(button, nullptr);
    // The flag is the second argument of the body, set here and in no other test.
    EXPECT_TRUE(definition()->getTrackAsMenu());
    EXPECT_EQ(definition()->getRecords().size(), 4);
    EXPECT_EQ(definition()->getActions().size(), 0);
    // With no actions an event reports false, and no key condition is found either.
    EXPECT_FALSE(button->onEvent(EventId(EventId::RELEASE)));
    EXPECT_FALSE(button->hasKeypressEvent());
}

TEST_F(ButtonTest, KeyConditionsMatchTheirKeyEvents) {
    // The key code sits above the nine low bits, which hold the mouse transitions: 13 << 9 is 6656
    // with all nine of them clear.
    const std::vector<ConditionActionFields> conditions = {
        {13 << 9, block(0x06)},
        {65 << 9, block(0x07)},
        {1 << 9, block(0x04)},
        {7 << 9, block(0x05)},
    };
    button_character_instance* button =
        place(kTagDefineButton2, defineButton2Body(kButtonId, false, stateRecords(), conditions));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->hasKeypressEvent());
    // Codes 13 and 65 match the key of the same number. Code 1 stands for key 37, so a press of 37
    // runs its block and a press of 1 does not. Code 7 is not matched by key 7, and key 66 has no
    // condition.
    const struct {
        int keyCode;
        bool runs;
    } presses[] = {{13, true}, {65, true}, {37, true}, {1, false}, {7, false}, {66, false}};
    for (const auto& press : presses) {
        // Comparing the counts shows that a press runs exactly one block, not just that something
        // ran.
        const size_t before = actionRuns();
        EXPECT_EQ(button->onEvent(key(press.keyCode)), press.runs) << press.keyCode;
        EXPECT_EQ(actionRuns(), before + (press.runs ? 1 : 0)) << press.keyCode;
    }
    // Key presses leave the state alone.
    EXPECT_EQ(button->getButtonMouseState(), button_character_instance::UP);
}

TEST_F(ButtonTest, HitAreaPicksWhateverTheState) {
    button_character_instance* button =
        place(kTagDefineButton2, defineButton2Body(kButtonId, false, stateRecords(), {}), 100);
    ASSERT_NE(button, nullptr);
    // A press without a roll over before it still brings the button to the down state.
    button->onEvent(EventId(EventId::PRESS));
    ASSERT_EQ(shown(button), std::vector<int>{12});
    // Inside the 100 x 100 hit record, far outside the 10 x 10 down record.
    EXPECT_EQ(button->getTopmostMouseEntity(150, 50), button);
    EXPECT_TRUE(button->hitTest(150, 50, true));
    // The points are in the parent's coordinates. With the button at x = 100 these two are at -50
    // and 150 inside it, on either side of the 0 to 100 hit box.
    EXPECT_EQ(button->getTopmostMouseEntity(50, 50), nullptr);
    EXPECT_EQ(button->getTopmostMouseEntity(250, 50), nullptr);
    // An invisible button is not picked, even at a point that was a hit a moment ago.
    button->setVisible(false);
    EXPECT_EQ(button->getTopmostMouseEntity(150, 50), nullptr);
}

TEST_F(ButtonTest, BoundCoversTheShownRecords) {
    std::vector<ButtonRecordFields> records = stateRecords();
    // Moves the up record 20 pixels to the right, written as 400 twips.
    records[0].matrix.translateX = 20 * 20;
    button_character_instance* button =
        place(kTagDefineButton2, defineButton2Body(kButtonId, false, records, {}), 100);
    ASSERT_NE(button, nullptr);
    Rect bound;
    button->getBound(&bound);
    // The box's 0 to 10 moves by the record's 20 and the button's 100 to give 120 to 130. The hit
    // record is 100 wide and would stretch the bound if it were counted.
    EXPECT_FLOAT_EQ(bound.m_x_min, 120);
    EXPECT_FLOAT_EQ(bound.m_x_max, 130);
    EXPECT_FLOAT_EQ(bound.m_y_min, 0);
    EXPECT_FLOAT_EQ(bound.m_y_max, 10);
}

TEST_F(ButtonTest, UndefinedRecordCharactersShowNothing) {
    // No character has the id 99. The second record serves as both the visible part and the hit
    // area.
    std::vector<ButtonRecordFields> records = {record(kUp, 99, 1), record(kUp | kHit, 10, 2)};
    button_character_instance* button = place(kTagDefineButton2, defineButton2Body(kButtonId, false, records, {}));
    ASSERT_NE(button, nullptr);
    // The record without a character keeps its place with a null entry, so the indexes still agree
    // with the definition. Code that walks the records has to check for null.
    ASSERT_EQ(button->getRecordCount(), 2);
    EXPECT_EQ(button->getRecordCharacter(0), nullptr);
    EXPECT_NE(button->getRecordCharacter(1), nullptr);
    EXPECT_EQ(shown(button), std::vector<int>{10});
    // The missing character does not stop the other record from being hit.
    EXPECT_EQ(button->getTopmostMouseEntity(5, 5), button);
    // The definitions found are kept for the next instance.
    EXPECT_EQ(definition()->getRecords()[1].m_characterDef, m_movie->getCharacterDef(10));
    // A failed lookup stores nothing, so the entry stays null.
    EXPECT_EQ(definition()->getRecords()[0].m_characterDef, nullptr);
}

TEST_F(ButtonTest, ButtonsInsideThemselvesAreNotShown) {
    // Button 20 shows itself and button 21, which shows button 20 again.
    SwfWriter writer;
    // Covers both ways to nest: button 20 directly inside itself, and button 20 inside 21 inside
    // 20. Without a stop, creating the instances would never end.
    writer.addTag(kTagDefineButton2,
                  defineButton2Body(kButtonId, false, {record(kUp, kButtonId, 1), record(kUp, 21, 2)}, {}));
    writer.addTag(kTagDefineButton2, defineButton2Body(21, false, {record(kUp, kButtonId, 1), record(kUp, 10, 2)}, {}));
    PlaceRecord placement;
    placement.characterId = kButtonId;
    writer.addTag(kTagPlaceObject2, placeObject2Body(placement));
    writer.addShowFrame();
    writer.addEnd();
    m_movie = load(writer.fws());
    // Character 10 is the one harmless record; it shows that a refusal skips a single record and
    // not the rest of the button.
    defineBox(m_movie.get_ptr(), 10);
    m_driver = drive(m_movie.get_ptr());
    m_driver->enterFrame(0);
    auto* outer = dynamic_cast<button_character_instance*>(m_driver->at(1));
    ASSERT_NE(outer, nullptr);
    // The direct nesting is refused in the outer button, while button 21 is still created as its
    // second record.
    EXPECT_EQ(outer->getRecordCharacter(0), nullptr);
    auto* inner = dynamic_cast<button_character_instance*>(outer->getRecordCharacter(1));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getRecordCharacter(0), nullptr);
    EXPECT_NE(inner->getRecordCharacter(1), nullptr);
    // One message for each refused record: the one in the outer button and the one in the inner.
    EXPECT_EQ(countLogged("would nest a button in itself or too deep; not shown"), 2);
}

TEST_F(ButtonTest, HiddenRecordsStayAliveForTheCollector) {
    button_character_instance* button =
        place(kTagDefineButton2, defineButton2Body(kButtonId, false, stateRecords(), {}));
    ASSERT_NE(button, nullptr);
    // An advance marks the records it does not advance (all but the up record).
    player()->setAsGarbage();
    // An object counts as marked when its epoch equals the player's. The loop starts at 1 because
    // record 0 is the up record, which is advanced and not just marked.
    button->advance(0.0f);
    for (int i = 1; i < button->getRecordCount(); ++i)
        EXPECT_EQ(button->getRecordCharacter(i)->getEpoch(), player()->getEpoch()) << i;
    // The collector's mark of the button reaches every record.
    player()->setAsGarbage();
    // Here the loop starts at 0: a mark on the button has to reach all four records, shown or not,
    // or the collector would take the hidden ones for unused.
    button->thisAlive();
    for (int i = 0; i < button->getRecordCount(); ++i)
        EXPECT_EQ(button->getRecordCharacter(i)->getEpoch(), player()->getEpoch()) << i;
    player()->clearGarbageWait();
}

TEST_F(ButtonTest, MalformedConditionRecordsEnd) {
    struct Case {
        const char* what;
        // A third value in a condition replaces the record size that the writer would put in,
        // which is how the faulty sizes get into the tag.
        std::vector<ConditionActionFields> conditions;
        // When set, replaces the offset from which the actions are read; when empty, the writer
        // works it out.
        std::optional<int> offset;
        int actions;
        // Null means that the case makes no claim about the log, not that the log must be empty.
        const char* log;
    };
    // With a size of 1, 400 or 0 the first record is still kept and reading stops there, so the
    // second is lost. A size of 0 is the normal mark of the last record. An offset of 1000 lies
    // past the end of the tag and gives no actions at all.
    const Case cases[] = {
        {"size 1", {{1, block(0x06), 1}, {2, block(0x07)}}, {}, 1, "condition record of size 1"},
        {"size past the tag", {{1, block(0x06), 400}, {2, block(0x07)}}, {}, 1, nullptr},
        {"first size 0", {{1, block(0x06), 0}, {2, block(0x07)}}, {}, 1, nullptr},
        {"offset past the tag", {{1, block(0x06)}}, 1000, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps a message from an earlier case from satisfying the check of this one.
        m_host.clearLines();
        button_character_instance* button = place(
            kTagDefineButton2, defineButton2Body(kButtonId, false, stateRecords(), c.conditions, c.offset));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(definition()->getActions().size(), c.actions);
        if (c.log) EXPECT_TRUE(logged(c.log));
        // Faults in the actions leave the four character records intact, so the button can still
        // be shown.
        EXPECT_EQ(definition()->getRecords().size(), 4);
    }
}

TEST_F(ButtonTest, ButtonSoundsAreKeptWithoutSamples) {
    // The button is defined but not placed, as the sounds belong to the definition and no instance
    // is needed.
    SwfWriter writer;
    writer.addTag(kTagDefineButton2, defineButton2Body(kButtonId, false, stateRecords(), {}));
    SoundInfoFields loops;
    loops.loops = 3;
    // A button has four sound entries, and an id of 0 means none. Only the second is used here,
    // with a loop count of 3.
    writer.addTag(kTagDefineButtonSound, defineButtonSoundBody(kButtonId, {{0, {}}, {7, loops}, {0, {}}, {0, {}}}));
    writer.addTag(kTagDefineButtonSound, defineButtonSoundBody(99, {{0, {}}, {0, {}}, {0, {}}, {0, {}}}));
    writer.addShowFrame();
    writer.addEnd();
    m_movie = load(writer.fws());
    const button_sound_block* sounds = definition()->getSounds();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->m_entries[1].m_soundId, 7);
    // No sound with id 7 is defined in the movie, so the sample is null while the id and the loop
    // count are kept. Code that plays the entry has to allow for that.
    EXPECT_EQ(sounds->m_entries[1].m_sample, nullptr);
    EXPECT_EQ(sounds->m_entries[1].m_info.m_loopCount, 3);
    EXPECT_EQ(sounds->m_entries[0].m_soundId, 0);
    EXPECT_TRUE(logged("button_sound_loader: character 99 is not a button; DefineButtonSound ignored\n"));
}

}  // namespace

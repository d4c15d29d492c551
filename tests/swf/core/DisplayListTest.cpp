// Display lists: depth order, stored depths, placement, replacement, the removal
// protocol, masks in the drawing pass, name lookups and their index, and the advance pass.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/DisplayList.h"
#include "swf/core/GenericCharacter.h"
#include "swf/lib/ASEvent.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/EventId.h"
#include "swf/vm/ObjectInfo.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/swf/core/CountingAllocator.h"
#include "tests/support/swf/RecordingRenderHandler.h"

using namespace swf;
using swftest::get;
using swftest::set;
using swftest::text;

namespace {

// Drives the display list of a parent clip that serves as the root movie, and checks order,
// lookups, events, log lines and drawing calls. add and addShape create children and place them,
// and names reads the resulting order back. Clips write the events they receive into this shared
// vector, and the listeners of one test write into it too, so tests clear it before the step they
// want to observe. Drawing is seen through a recording render handler and errors through the
// host's log.
std::vector<std::string> g_events;

// Records its clip events by handler name (ActionScript 2 movies call them).
class Clip : public SpriteInstance {
public:
    Clip(Player* player, Character* parent, const char* name) : SpriteInstance(player, nullptr, parent, -1) {
        setName(String(name));
    }
    bool onEvent(const EventId& id) override {
        // The entry is made before the base class runs the handler, so events caused by a script
        // appear after the event that started it.
        g_events.push_back(std::string(getName().c_str()) + " " + id.get_function_name().c_str());
        return SpriteInstance::onEvent(id);
    }
    // The list asks this before a timeline move; a test sets the flag to false to act as a clip
    // that refuses such moves.
    bool getAcceptAnimMoves() const override { return acceptMoves; }
    bool acceptMoves = true;
};

class DisplayListTest : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        // The handler goes in before the player is set up and comes out after it is torn down, so
        // it is present for the player's whole life.
        testsupport::RecordingRenderHandler::install();
        swftest::PlayerFixture::SetUp();
        g_events.clear();
        m_root = new Root(player());
        m_parent = new Clip(player(), nullptr, "parent");
        m_root->setRootMovie(m_parent.get_ptr());
    }
    void TearDown() override {
        // The clips are let go while the player they were made with still exists.
        m_parent = nullptr;
        m_root = nullptr;
        swftest::PlayerFixture::TearDown();
        testsupport::RecordingRenderHandler::uninstall();
    }

    DisplayList& list() { return m_parent->getDisplayList(); }

    smart_ptr<Clip> add(const char* name, int depth, uint16_t clipDepth = 0, bool replace = false) {
        smart_ptr<Clip> clip = new Clip(player(), m_parent.get_ptr(), name);
        list().addDisplayObject(clip.get_ptr(), depth, replace, nullptr, nullptr, nullptr, 0, clipDepth);
        return clip;
    }

    // A bitmap shape whose matrix moves it to x = tag, so the trace shows who drew.
    smart_ptr<GenericCharacter> addShape(int depth, uint16_t clipDepth, float tag) {
        const Rect bound(0, 8, 0, 8);
        smart_ptr<BitmapCharacter> def =
            new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 8, 8, ""), &bound);
        smart_ptr<GenericCharacter> shape = new GenericCharacter(player(), def.get_ptr(), m_parent.get_ptr(), 1);
        list().addDisplayObject(shape.get_ptr(), depth, false, nullptr, nullptr, nullptr, 0, clipDepth);
        // The third entry is the x offset, so a shape with tag 5 is recorded as "matrix 5,0".
        shape->setMatrix(Matrix(1, 0, tag, 0, 1, 0));
        return shape;
    }

    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < list().size(); ++i) out.push_back(list().getCharacter(i)->getName().c_str());
        return out;
    }

    smart_ptr<Root> m_root;
    smart_ptr<Clip> m_parent;
};

std::vector<std::string> drawingAndMasks(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
        // rfind with position 0 can match only at the start, which makes it a prefix test. "Mask"
        // is searched for anywhere, because beginMask, endMask and disableMask all have it at the
        // end. Colour, bitmap and triangle calls are dropped.
        if (call.rfind("matrix", 0) == 0 || call.find("Mask") != std::string::npos || call.rfind("blend", 0) == 0)
            out.push_back(call);
    }
    return out;
}

}  // namespace

TEST_F(DisplayListTest, AMaskClipsTheChildrenUpToItsClipDepth) {
    testsupport::RecordingRenderHandler* handler = testsupport::RecordingRenderHandler::current();
    ASSERT_NE(nullptr, handler);
    // The shapes are placed out of order, so the trace also shows that drawing follows depth: 4,
    // 5, 6, 10, 11.
    addShape(11, 0, 11);
    addShape(6, 0, 6);
    // The clip depth of 10 turns the child at depth 5 into a mask for depths 6 to 10. The limit is
    // inclusive, so depth 10 is still masked and the mask is switched off just before depth 11.
    addShape(5, 10, 5);
    addShape(10, 0, 10);
    addShape(4, 0, 4);
    handler->calls.clear();
    list().display(false, false);
    EXPECT_EQ((std::vector<std::string>{"matrix 4,0", "beginMask", "matrix 5,0", "endMask", "matrix 6,0",
                                        "matrix 10,0", "disableMask", "matrix 11,0"}),
              drawingAndMasks(handler->calls));
    // One child drawn in full: its world values, its bitmap, the two triangles of its quad.
    EXPECT_EQ((std::vector<std::string>{"matrix 4,0", "cxform 1", "bitmap 0 8x8 1", "triangles 4/6 (0,0)-(8,8) 0,1,2,1,2,3"}),
              std::vector<std::string>(handler->calls.begin(), handler->calls.begin() + 4));

    // The blend mode in force comes back after the mask; a mask still open at the end is
    // closed.
    player()->getBlendModes().push_back(3);
    // With depth 11 gone, no child past the clip depth is left to end the mask, so the end of the
    // pass has to do it.
    list().removeDisplayObject(11, -1);
    handler->calls.clear();
    list().display(false, false);
    EXPECT_EQ((std::vector<std::string>{"matrix 4,0", "beginMask", "matrix 5,0", "endMask", "blend 3", "matrix 6,0",
                                        "matrix 10,0", "disableMask"}),
              drawingAndMasks(handler->calls));

    // Invisible children, and children of alpha 0, are skipped.
    list().getCharacterAtDepth(6)->setVisible(false);
    CxForm clear;
    clear.m_[CxForm::ALPHA][CxForm::MULT] = 0;
    list().getCharacterAtDepth(10)->setCxForm(clear);
    handler->calls.clear();
    list().display(false, false);
    // Neither masked child draws any more, yet the mask is still drawn and closed again, so the
    // calls stay balanced.
    EXPECT_EQ((std::vector<std::string>{"matrix 4,0", "beginMask", "matrix 5,0", "endMask", "blend 3", "disableMask"}),
              drawingAndMasks(handler->calls));
}

TEST_F(DisplayListTest, DepthOrderAndLookups) {
    // The next free depth never starts below 16384, even in an empty list. A child at 20000 raises
    // it to 20001.
    EXPECT_EQ(16384, list().getHighestDepth());
    smart_ptr<Clip> one = add("Button1", 1);
    smart_ptr<Clip> high = add("high", 20000);
    EXPECT_EQ(20001, list().getHighestDepth());
    smart_ptr<Clip> again = add("again", 1);  // equal depth: goes before
    smart_ptr<Clip> a1 = add("a", 7);
    smart_ptr<Clip> a2 = add("a", 8);
    EXPECT_EQ((std::vector<std::string>{"again", "Button1", "a", "a", "high"}), names());
    // find_display_index returns the first position whose depth is not below the one asked for.
    // The depths are 1, 1, 7, 8, 20000, so 0 gives 0 and 2 gives 2. get_display_index wants an
    // exact match and gives -1 for depth 2.
    EXPECT_EQ(0, list().find_display_index(0));
    EXPECT_EQ(2, list().find_display_index(2));
    EXPECT_EQ(-1, list().get_display_index(2));
    EXPECT_EQ(again.get_ptr(), list().getCharacterAtDepth(1));

    // The variant taking a StringI ignores case and the other does not. When several children
    // share a name, the first in list order is found.
    EXPECT_EQ(one.get_ptr(), list().getCharacterByNameI(StringI("button1")));
    EXPECT_EQ(nullptr, list().getCharacterByName(String("button1")));
    EXPECT_EQ(a1.get_ptr(), list().getCharacterByNameI(StringI("A")));
    EXPECT_EQ(a1.get_ptr(), list().getCharacterByName(String("a")));
    EXPECT_EQ(nullptr, list().getCharacterByNameI(StringI("none")));

    // Swaps keep the depths; a stranger changes nothing.
    smart_ptr<Clip> stranger = new Clip(player(), nullptr, "stranger");
    list().swap_characters(one.get_ptr(), stranger.get_ptr());
    // Only the positions change, not the stored depths, so the list now reads 1, 20000, 7, 8, 1
    // and is no longer sorted.
    list().swap_characters(one.get_ptr(), high.get_ptr());
    EXPECT_EQ((std::vector<std::string>{"again", "high", "a", "a", "Button1"}), names());
    EXPECT_EQ(20000, high->getDepth());
    // Out of depth order now, a child goes just above the last one below its depth.
    list().change_character_depth(high.get_ptr(), 8);
    // Without the moved child the depths are 1, 7, 8, 1. The last one below 8 is Button1 at index
    // 3, so the child goes in after it, at the end.
    EXPECT_EQ((std::vector<std::string>{"again", "a", "a", "Button1", "high"}), names());
    // The stranger is not in the list, so asking for a new depth does not add it.
    list().change_character_depth(stranger.get_ptr(), 3);
    EXPECT_EQ(5, list().size());
}

TEST_F(DisplayListTest, DepthsAreTheOnesTheChildrenStore) {
    smart_ptr<Clip> low = add("low", 1);
    // The depth is stored in 16 bits, so -1 becomes 65535 and the child sorts last.
    smart_ptr<Clip> top = add("top", -1);
    smart_ptr<Clip> middle = add("middle", 5);
    EXPECT_EQ((std::vector<std::string>{"low", "middle", "top"}), names());
    EXPECT_EQ(65535, top->getDepth());
    // Negative depths are cut to 16 bits as they are when stored, so -65535 finds the child at 1.
    // Values above 65535 are not wrapped: 65537 would otherwise find that child as well.
    const struct {
        int depth;
        Character* found;
    } lookups[] = {{-1, top.get_ptr()}, {65535, top.get_ptr()}, {1, low.get_ptr()}, {-65535, low.get_ptr()},
                   {65536, nullptr}, {65537, nullptr}};
    for (const auto& lookup : lookups)
        EXPECT_EQ(lookup.found, list().getCharacterAtDepth(lookup.depth)) << lookup.depth;
    // Nothing can go above the top child: the next depth is found below it.
    EXPECT_EQ(16384, list().getHighestDepth());
    smart_ptr<Clip> high = add("high", 65534);
    EXPECT_EQ(65535, list().getHighestDepth());
    list().removeDisplayObject(1, -1);
    list().removeDisplayObject(65534, -1);
    EXPECT_EQ((std::vector<std::string>{"middle", "top"}), names());

    // Above the top a child is refused, logged the first time.
    m_host.clearLines();
    smart_ptr<Clip> past = new Clip(player(), m_parent.get_ptr(), "past");
    // The refusal holds even though replacement is asked for, and the list stays as it was.
    EXPECT_FALSE(list().addDisplayObject(past.get_ptr(), 65536, true, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(list().addDisplayObject(past.get_ptr(), 70000, true, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(list().change_character_depth(middle.get_ptr(), 65536));
    EXPECT_EQ(5, middle->getDepth());
    EXPECT_EQ((std::vector<std::string>{"middle", "top"}), names());
    // Three calls were refused, but only the first one logged, so the line names 65536. A refused
    // change of depth also leaves the child at its old depth.
    EXPECT_EQ((std::vector<std::string>{"error: depth 65536 is above the highest depth 65535; 'past' not placed\n"}),
              m_host.texts());
}

TEST_F(DisplayListTest, TheNameIndexFollowsEveryChange) {
    smart_ptr<Clip> a5 = add("A", 5);
    smart_ptr<Clip> b3 = add("b", 3);
    smart_ptr<Clip> a9 = add("a", 9);
    smart_ptr<Clip> a2 = add("a", 2);
    // Only a later step assigns this. The table keeps the address of the pointer and not a copy,
    // so the comparison sees the clip created by then.
    smart_ptr<Clip> a1;
    const smart_ptr<Clip> none;
    struct Step {
        const char* what;
        std::function<void()> change;
        // Each name and the child it finds.
        std::vector<std::pair<const char*, const smart_ptr<Clip>*>> lookups;
    };
    // The steps build on each other. At the start "a" finds the child at depth 2. Renaming it
    // passes the name to depth 5, until the child at depth 3 takes the name and comes first. Each
    // later step changes which "a" is first in list order, not always by depth, as the swap shows.
    const Step steps[] = {
        {"placed", [] {}, {{"a", &a2}, {"B", &b3}, {"c", &none}}},
        {"a child renamed", [&] { a2->setName(String("c")); }, {{"a", &a5}, {"C", &a2}}},
        {"renamed to a name in use", [&] { b3->setName(String("a")); }, {{"a", &b3}, {"b", &none}}},
        {"the first of three removed", [&] { list().removeDisplayObject(b3.get_ptr()); }, {{"a", &a5}}},
        {"the first of two removed", [&] { list().removeDisplayObject(a5.get_ptr()); }, {{"a", &a9}}},
        {"one placed in front", [&] { a1 = add("a", 1); }, {{"a", &a1}}},
        {"swapped", [&] { list().swap_characters(a1.get_ptr(), a9.get_ptr()); }, {{"a", &a9}}},
        {"moved by index", [&] { list().moveToIndex(a1.get_ptr(), 0); }, {{"a", &a1}}},
        {"moved by depth", [&] { list().change_character_depth(a1.get_ptr(), 20); }, {{"a", &a9}}},
        {"the list emptied", [&] { list().clear(); }, {{"a", &none}, {"c", &none}}},
    };
    for (const Step& step : steps) {
        step.change();
        // Looking names up after every change means that an answer kept from the step before would
        // show up as the wrong child.
        for (const auto& lookup : step.lookups) {
            EXPECT_EQ(lookup.second->get_ptr(), list().getCharacterByNameI(StringI(lookup.first)))
                << step.what << ": " << lookup.first;
        }
    }
}

TEST_F(DisplayListTest, LookupsBetweenPlacementsDoNotRebuildTheIndex) {
    constexpr int kChildren = 20000;
    // All clips and the search key are made before the counter starts, so their own allocations do
    // not count. The counter is also destroyed first, before the clips are released.
    std::vector<smart_ptr<Clip>> clips;
    for (int i = 0; i < kChildren; ++i)
        clips.push_back(new Clip(player(), m_parent.get_ptr(), ("c" + std::to_string(i)).c_str()));
    const StringI first("C0");
    swftest::CountingAllocator counting;
    for (int i = 0; i < kChildren; ++i) {
        list().addDisplayObject(clips[size_t(i)].get_ptr(), i, false, nullptr, nullptr, nullptr, 0, 0);
        ASSERT_EQ(clips[0].get_ptr(), list().getCharacterByNameI(first));
    }
    // The entries and the index grow by steps; nothing is made again per lookup.
    EXPECT_LT(counting.allocations(), kChildren / 100);
    EXPECT_EQ(clips[kChildren - 1].get_ptr(), list().getCharacterByNameI(StringI("c19999")));
}

TEST_F(DisplayListTest, MovesAndTheirErrors) {
    m_host.clearLines();
    list().moveDisplayObject(3, nullptr, nullptr, nullptr, 0, 0);
    smart_ptr<Clip> clip = add("clip", 3);
    list().moveDisplayObject(4, nullptr, nullptr, nullptr, 0, 0);  // past the end: silent
    // Depth 2 leads to position 0, which holds the child at depth 3. A child is there but its
    // depth differs, and that is what gets logged.
    list().moveDisplayObject(2, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"error: moveDisplayObject() -- no objects on display list\n",
                                        "error: moveDisplayObject() -- no object at depth 2\n"}),
              m_host.texts());

    // The child keeps the address it is given and not a copy, as the pointer check below shows, so
    // the matrix must outlive it.
    static const Matrix s_placed(1, 0, 30, 0, 1, 0);
    list().moveDisplayObject(3, nullptr, &s_placed, nullptr, 0.5f, 9);
    EXPECT_EQ(&s_placed, clip->getMatrixPointer());
    EXPECT_EQ(0.5f, clip->getRatio());
    // A move takes over the matrix and the ratio, but the clip depth of 9 passed with it is
    // ignored.
    EXPECT_EQ(0, clip->getClipDepth());
    list().moveDisplayObject(3, nullptr, nullptr, nullptr, 0.25f, 0);  // null keeps the record
    EXPECT_EQ(&s_placed, clip->getMatrixPointer());

    clip->acceptMoves = false;  // a clip that script has taken over
    list().moveDisplayObject(3, nullptr, &Matrix::identity, nullptr, 1, 0);
    EXPECT_EQ(&s_placed, clip->getMatrixPointer());

    m_host.clearLines();
    // A child does exist at depth 3; the id is what fails to match, so it stays. An id of -1, used
    // below, accepts whichever child is at the depth.
    list().removeDisplayObject(3, 99);
    EXPECT_EQ((std::vector<std::string>{"removeDisplayObject: no character at depth 3 with id 99\n"}), m_host.texts());
    EXPECT_EQ(1, list().size());
    list().removeDisplayObject(3, -1);
    EXPECT_EQ(0, list().size());
}

TEST_F(DisplayListTest, ReplacementInheritsWhatTheCallerLeavesOut) {
    static const Matrix s_tagMatrix(1, 0, 5, 0, 1, 6);
    static const CxForm s_tagCxForm;
    smart_ptr<Clip> neighbour = new Clip(player(), m_parent.get_ptr(), "neighbour");
    list().addDisplayObject(neighbour.get_ptr(), 9, false, &s_tagCxForm, &s_tagMatrix, nullptr, 0, 0);

    // No object at depth 4: the deeper neighbour lends its records and stays.
    smart_ptr<Clip> fresh = new Clip(player(), m_parent.get_ptr(), "fresh");
    // The position for depth 4 holds the neighbour at depth 9. The new child takes its matrix and
    // colour records by address and is inserted in front of it.
    list().replaceDisplayObject(fresh.get_ptr(), 4, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(&s_tagMatrix, fresh->getMatrixPointer());
    EXPECT_EQ(&s_tagCxForm, fresh->getCxFormPointer());
    EXPECT_EQ((std::vector<std::string>{"fresh", "neighbour"}), names());

    // A matrix the script set is passed on as a copy.
    set(fresh, "_x", ASValue(70));
    smart_ptr<Clip> successor = new Clip(player(), m_parent.get_ptr(), "successor");
    g_events.clear();
    // This time the depth matches exactly, so the old child is unloaded, as its two events show,
    // and the new one takes its place.
    list().replaceDisplayObject(successor.get_ptr(), 4, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"fresh onKillFocus", "fresh onUnload"}), g_events);
    EXPECT_EQ((std::vector<std::string>{"successor", "neighbour"}), names());
    EXPECT_EQ(70.0, get(successor, "_x").toNumber());
    EXPECT_TRUE(successor->ownsMatrix());
    set(successor, "_x", ASValue(1));
    // The successor's x has just been changed to 1. The old clip still reads 70, so the two do not
    // share a matrix.
    EXPECT_EQ(70.0, get(fresh, "_x").toNumber());
    // No script touched the colour record, so it is still passed on by address.
    EXPECT_EQ(&s_tagCxForm, successor->getCxFormPointer());
}

TEST_F(DisplayListTest, RemovalClearsTheMemberAndHandsTheChildToTheCollector) {
    player()->setAS3(true);
    player()->setStage(m_parent.get_ptr());
    // The traits map the name "kid" to member 0 and that member to slot 0. Placing a child with
    // this name therefore fills the parent's slot, and removing the child empties it.
    smart_ptr<ObjectInfo> traits = new ObjectInfo(ObjectInfo::INSTANCE);
    traits->setMemberIndex(String("kid"), 0);
    traits->setSlotIndex(0, 0);
    m_parent->setObjectInfo(traits.get_ptr());
    // The slot needs storage before the child is placed, since placing writes to it.
    m_parent->resizeSlots(1);

    // A lambda without captures converts to a plain function pointer, so the listener reaches the
    // record through a static.
    static std::vector<std::string>* s_seen = &g_events;
    auto listener = [](const FunctionCall& call) {
        auto* event = static_cast<ASEvent*>(call.arg(0).toObject());
        s_seen->push_back(std::string(event->getType().c_str()) + " at " +
                          static_cast<Character*>(event->getCurrentTarget())->getName().c_str());
    };
    smart_ptr<ASFunction> onParent = new ASCppFunction(player(), listener);
    smart_ptr<ASFunction> onKid = new ASCppFunction(player(), listener);
    m_parent->addEventListener(String("added"), onParent.get_ptr(), false, 0, false);
    m_parent->addEventListener(String("removed"), onParent.get_ptr(), false, 0, false);

    // The weak pointer follows the child without keeping it alive. The inner scope below gives up
    // the test's own reference, so from then on the child's life depends on the player's side
    // alone.
    weak_ptr<Clip> watch;
    {
        smart_ptr<Clip> kid = new Clip(player(), m_parent.get_ptr(), "kid");
        kid->addEventListener(String("added"), onKid.get_ptr(), false, 0, false);
        kid->addEventListener(String("removed"), onKid.get_ptr(), false, 0, false);
        list().addDisplayObject(kid.get_ptr(), 1, false, nullptr, nullptr, nullptr, 0, 0);
        watch = kid.get_ptr();
    }
    ASValue slot;
    ASSERT_TRUE(m_parent->getSlot(0, &slot));
    EXPECT_EQ(watch.get_ptr(), slot.toObject());
    // "added" and "removed" do not bubble: only the child's own listeners hear them.
    EXPECT_EQ((std::vector<std::string>{"added at kid"}), g_events);

    g_events.clear();
    list().removeDisplayObject(watch.get_ptr());
    ASSERT_TRUE(m_parent->getSlot(0, &slot));
    EXPECT_TRUE(slot.isUndefined());
    EXPECT_EQ(nullptr, watch->getParent());
    EXPECT_EQ(0, watch->getDepth());
    // The clip events come first and "removed" last. The parent listens for the same event but
    // must not appear here.
    EXPECT_EQ((std::vector<std::string>{"kid onKillFocus", "kid onUnload", "removed at kid"}), g_events);
    ASSERT_NE(nullptr, watch.get_ptr());

    m_root->beginCollection();
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    // The child outlived its removal and is gone only now. A reference left behind in the list or
    // in the parent's slot would have kept it alive.
    EXPECT_EQ(nullptr, watch.get_ptr());
    EXPECT_EQ(0, list().size());
}

TEST_F(DisplayListTest, UnloadScriptsThatChangeTheListDuringARemoval) {
    // In ActionScript 2 the clip events reach the handlers of the clip's members.
    static DisplayList* s_list;
    s_list = &list();
    smart_ptr<Clip> first = add("first", 1);
    smart_ptr<Clip> second = add("second", 2);
    smart_ptr<Clip> third = add("third", 3);
    // second's unload removes the sibling in front of it, third's removes itself again.
    set(second, "onUnload", ASValue(new ASCppFunction(player(), [](const FunctionCall&) {
            s_list->removeDisplayObject(1, -1);
        })));
    set(third, "onUnload", ASValue(new ASCppFunction(player(), [](const FunctionCall& call) {
            // The handler removes the clip that is already being removed. The nested call must not
            // unload it a second time, so each of its events is expected once.
            s_list->removeDisplayObject(static_cast<Character*>(call.thisPtr));
        })));
    weak_ptr<Clip> firstWatch(first.get_ptr());
    // Giving up the test's reference lets the weak pointer show whether something else still holds
    // the removed clip.
    first = nullptr;

    // The removal finds second again after its scripts ran: it moved to the front.
    list().remove(1);
    // Index 1 was second, but its unload script removed first, so second had moved to index 0.
    // Erasing at the old index would have removed third by mistake.
    EXPECT_EQ((std::vector<std::string>{"third"}), names());
    EXPECT_EQ((std::vector<std::string>{"second onKillFocus", "second onUnload", "first onKillFocus",
                                        "first onUnload"}),
              g_events);
    EXPECT_EQ(nullptr, second->getParent());
    ASSERT_NE(nullptr, firstWatch.get_ptr());  // the heap still holds it until a sweep
    EXPECT_EQ(-1, firstWatch->getEpoch());

    g_events.clear();
    list().clear();
    EXPECT_EQ(0, list().size());
    EXPECT_EQ((std::vector<std::string>{"third onKillFocus", "third onUnload"}), g_events);

    // A child kept aside by depth survives clear_unaffected.
    smart_ptr<Clip> kept = add("kept", 5);
    smart_ptr<Clip> gone = add("gone", 6);
    // The array holds depths and not list positions: 5 is the depth of the child that stays.
    array<int> keep;
    keep.push_back(5);
    list().clear_unaffected(keep);
    EXPECT_EQ((std::vector<std::string>{"kept"}), names());
}

TEST_F(DisplayListTest, AdvanceWorksOnASnapshot) {
    // A class defined inside a function cannot use that function's ordinary local variables, so
    // the list and the record are reached through statics. Being static, the record has to be
    // emptied at the start.
    static DisplayList* s_list;
    s_list = &list();
    static std::vector<std::string> s_advanced;
    s_advanced.clear();
    static std::vector<std::string>* s_order = &s_advanced;
    // Advancing the first child removes the second; the second still gets its turn.
    class Advancing : public Clip {
    public:
        using Clip::Clip;
        void advance(float dt) override {
            s_order->push_back(std::string("advance ") + getName().c_str());
            // The removal happens in the middle of the pass, before the child at depth 2 has had
            // its turn.
            if (getName() == "first") s_list->removeDisplayObject(2, -1);
            SpriteInstance::advance(dt);
            // The second child asks for another turn after it has left the list. The last check
            // shows that this request does not keep the list advancing.
            if (getName() == "second") setNeedsAdvance(true);
        }
    };
    smart_ptr<Advancing> first = new Advancing(player(), m_parent.get_ptr(), "first");
    list().addDisplayObject(first.get_ptr(), 1, false, nullptr, nullptr, nullptr, 0, 0);
    {
        // The test's own reference ends with this scope, so during its turn the removed child is
        // not kept alive by the test.
        smart_ptr<Advancing> second = new Advancing(player(), m_parent.get_ptr(), "second");
        list().addDisplayObject(second.get_ptr(), 2, false, nullptr, nullptr, nullptr, 0, 0);
    }
    EXPECT_TRUE(list().advance(0.1f));
    EXPECT_EQ((std::vector<std::string>{"advance first", "advance second"}), s_advanced);
    EXPECT_EQ((std::vector<std::string>{"first"}), names());
    // The player's advance stack must be empty again after the pass, even though the list changed
    // while it ran.
    EXPECT_EQ(0, player()->getAdvanceStack().size());
    EXPECT_FALSE(list().advance(0.1f));  // the first no longer needs it
}

// The player's heap and its epoch-based mark-and-sweep collector, and the script objects
// that movie definitions keep, which a collection between their making and their use must
// leave whole.

#include <gtest/gtest.h>

#include <vector>

#include "swf/core/PlaceObject2.h"
#include "swf/core/SpriteDefinition.h"
#include "swf/core/SwfEvent.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASFrameLabel.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/runtime/Root.h"
#include "swf/core/Timer.h"
#include "tests/swf/core/CountingAllocator.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using swftest::set;

namespace {

// These tests drive the player's garbage collector by hand and watch through weak pointers which
// objects are freed. A collection has a fixed order: setAsGarbage opens a new epoch, the marking
// stamps what the roots reach with that epoch, and the sweep then takes objects of the heap whose
// stamp is older. The Collector fixture marks the player's roots itself, so a test can leave a
// step out or slip something between two steps. The MovieCollector fixture loads real movies and
// leaves the marking to their Root. Fake clocks control how long a timed sweep may run.
void fixedClock(int64_t* seconds, int32_t* microseconds) {
    *seconds = 100;
    *microseconds = 0;
}

class Collector : public swftest::PlayerFixture {
protected:
    // The time source is shared by the whole process, so a clock installed by one test has to be
    // taken out here or the next test would run on it.
    void TearDown() override {
        timer::setTimeSource(nullptr);
        swftest::PlayerFixture::TearDown();
    }

    // What the player itself holds: the global and Stage objects, the engine's packages
    // and shared events.
    void markPlayerRoots() {
        player()->getGlobal()->thisAlive();
        player()->getStage()->thisAlive();
        player()->getAS3Engine().alive();
    }

    // One collection: a new epoch, the player's roots marked, a full sweep.
    void collect() {
        // The epoch has to change before the marking. A mark is the stamp of the current epoch, so
        // roots marked first would carry the old number and count as unreached.
        player()->setAsGarbage();
        markPlayerRoots();
        player()->clearGarbageWait();
    }

    // An object of the player that only the heap holds; the weak pointer tells whether it
    // still lives.
    weak_ptr<ASObject> heapOnly() { return weak_ptr<ASObject>(new ASObject(player())); }
};

}  // namespace

TEST_F(Collector, TwoEpochsFreeWhatBecameUnreachable) {
    ASObject* global = player()->getGlobal();
    weak_ptr<ASObject> a = heapOnly();
    weak_ptr<ASObject> b = heapOnly();
    weak_ptr<ASObject> c = heapOnly();
    weak_ptr<ASObject> d = heapOnly();
    set(global, "a", ASValue(a.get_ptr()));
    set(a, "b", ASValue(b.get_ptr()));
    set(c, "d", ASValue(d.get_ptr()));  // an unreachable cycle
    set(d, "c", ASValue(c.get_ptr()));
    // Counted once all four objects exist, so the later differences are exactly the objects freed:
    // c and d make it before - 2, and b makes it before - 3.
    const int before = player()->getHeapSize();

    collect();
    EXPECT_NE(nullptr, a.get_ptr());
    EXPECT_NE(nullptr, b.get_ptr());
    EXPECT_EQ(nullptr, c.get_ptr());
    EXPECT_EQ(nullptr, d.get_ptr());
    EXPECT_EQ(before - 2, player()->getHeapSize());
    // d was still held by c when it was swept, so a clear-all pass follows.
    EXPECT_EQ(Player::SWEEP_CLEAR_ALL, player()->getSweepState());
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    EXPECT_EQ(Player::SWEEP_IDLE, player()->getSweepState());

    set(a, "b", ASValue());
    // Global still reaches a, but a's member was the only path to b, so this collection takes b
    // alone.
    collect();
    EXPECT_NE(nullptr, a.get_ptr());
    EXPECT_EQ(nullptr, b.get_ptr());
    EXPECT_EQ(before - 3, player()->getHeapSize());
}

TEST_F(Collector, FunctionPrototypesAreMarkedAndObjectsWithoutPlayerNeverSwept) {
    ASObject* global = player()->getGlobal();
    // Only the global's member "f" leads to the function, and only the function leads to its
    // prototype. The prototype and its member therefore survive only if the marking goes from
    // function to prototype to member.
    ASCppFunction* function = new ASCppFunction(player(), &ASObject::init);
    set(global, "f", ASValue(function));
    weak_ptr<ASObject> prototype(function->getPrototype());
    weak_ptr<ASObject> onPrototype = heapOnly();
    set(function->getPrototype(), "member", ASValue(onPrototype.get_ptr()));

    smart_ptr<ASObject> loose = new ASObject(nullptr);
    // The single reference is the smart pointer's own. A player's heap would hold one more.
    EXPECT_EQ(1, loose->getRefCount());  // in no heap
    set(global, "loose", ASValue(loose.get_ptr()));

    // Two collections, because the stamps of the first are out of date in the second: whatever
    // survives both was reached again.
    collect();
    collect();
    EXPECT_NE(nullptr, prototype.get_ptr());
    EXPECT_NE(nullptr, onPrototype.get_ptr());
    EXPECT_EQ(INT_MAX, loose->getEpoch());  // marked once: it has no player to be swept by
    // One reference is the smart pointer, the other the global's member "loose". Two collections
    // have neither added nor dropped one.
    EXPECT_EQ(2, loose->getRefCount());
}

TEST_F(Collector, ObjectsMadeDuringASweepWaitForTheNextEpoch) {
    player()->setAsGarbage();
    // Made after the epoch opened and reached by no marking, so it outlives this sweep only
    // because it is new. The full collection below opens another epoch, and there nothing saves
    // it.
    weak_ptr<ASObject> late = heapOnly();
    player()->clearGarbageWait();
    EXPECT_NE(nullptr, late.get_ptr());
    collect();
    EXPECT_EQ(nullptr, late.get_ptr());
}

TEST_F(Collector, UnregisteredObjectsAreTakenUnlessMarkedAgain) {
    ASObject* global = player()->getGlobal();
    weak_ptr<ASObject> kept = heapOnly();
    set(global, "kept", ASValue(kept.get_ptr()));
    // Sets the stamp to -1 but cuts no links: the global still refers to the object, which is how
    // the next marking finds it.
    Player::unregisterObject(kept.get_ptr());
    EXPECT_EQ(-1, kept->getEpoch());
    collect();  // the marking re-stamps it
    EXPECT_NE(nullptr, kept.get_ptr());
    Player::unregisterObject(nullptr);
}

TEST_F(Collector, DeadObjectHeldOutsideSurvivesAndAClearAllPassCutsLinks) {
    ASObject* global = player()->getGlobal();
    // The smart pointer keeps this object in existence even when the sweep drops it from the heap.
    // Its member inner has no such holder.
    smart_ptr<ASObject> native = new ASObject(player());  // held by native code
    weak_ptr<ASObject> inner = heapOnly();
    set(native, "inner", ASValue(inner.get_ptr()));
    weak_ptr<ASObject> live = heapOnly();
    set(global, "live", ASValue(live.get_ptr()));

    player()->setAsGarbage();
    global->thisAlive();
    // A reference to the unmarked object is made behind the collector's back.
    set(live, "stale", ASValue(native.get_ptr()));
    // Stamps live as marked for this epoch without going on to its members, so native stays
    // unmarked although live now refers to it.
    live->setEpoch(player()->getEpoch());
    // A deadline that cannot pass, so one call sweeps the whole heap and stops where the clear-all
    // pass is due.
    player()->clearGarbage(INT64_MAX);
    EXPECT_EQ(Player::SWEEP_CLEAR_ALL, player()->getSweepState());
    EXPECT_EQ(nullptr, inner.get_ptr());           // the survivor dropped its references
    // The member itself is still there and only its value was emptied, so the lookup result can be
    // dereferenced.
    EXPECT_EQ(nullptr, native->findOwnMember(StringI("inner"))->toObject());
    // This is the clear-all pass. It visits the living objects and resets members that still refer
    // to a dead one, here live's "stale".
    player()->clearGarbageWait();
    EXPECT_TRUE(live->findOwnMember(StringI("stale"))->isUndefined());
    player()->clearGarbageWait();
    EXPECT_EQ(Player::SWEEP_IDLE, player()->getSweepState());
    // Only the test's smart pointer is left: the heap's reference went with the sweep and live's
    // with the clear-all pass.
    EXPECT_EQ(1, native->getRefCount());
}

TEST_F(Collector, SweepsInSlicesOfTheBatchSize) {
    // The clock stands still at 100 s, so a deadline of 0 has passed from the start and the amount
    // swept does not depend on the machine's speed.
    timer::setTimeSource(&fixedClock);
    // Nothing refers to these objects except the heap, so all 5000 are garbage as soon as the next
    // epoch opens.
    for (int i = 0; i < 5000; ++i) new ASObject(player());
    const int before = player()->getHeapSize();
    player()->setAsGarbage();
    markPlayerRoots();
    player()->clearGarbage(0);  // the deadline has passed: one batch
    EXPECT_EQ(before - 1024, player()->getHeapSize());
    EXPECT_EQ(Player::SWEEP_RUNNING, player()->getSweepState());
    player()->clearGarbage(0);
    // Each call with a passed deadline still does one batch of 1024, so two calls free 2048 and
    // leave 2952 of the 5000.
    EXPECT_EQ(before - 2048, player()->getHeapSize());
    // A new epoch finishes the running sweep first.
    player()->setAsGarbage();
    // Opening the epoch freed the remaining 2952 at once. Otherwise they would be mixed with the
    // objects of the new epoch.
    EXPECT_EQ(before - 5000, player()->getHeapSize());
    // The marks made before belong to the finished epoch, so the roots must be marked again before
    // this sweep.
    markPlayerRoots();
    player()->clearGarbageWait();
    EXPECT_EQ(Player::SWEEP_IDLE, player()->getSweepState());
}

namespace {

// The clock reads 65,535.995 s (just before the millisecond tick falls back to 0) until
// it is told that time moved on, then 20 ms past the fall-back.
bool g_pastFallBack = false;

void fallingBackClock(int64_t* seconds, int32_t* microseconds) {
    *seconds = g_pastFallBack ? 65536 : 65535;
    *microseconds = g_pastFallBack ? 20000 : 995000;
}

}  // namespace

TEST_F(Collector, ASliceWhoseDeadlineCameBeforeTheClockFellBackRunsToTheEnd) {
    // The flag is a global that keeps its value after a run, so it is reset before the clock that
    // reads it is installed.
    g_pastFallBack = false;
    timer::setTimeSource(&fallingBackClock);
    weak_ptr<ASObject> first = heapOnly();
    // With first and last this makes 5000 objects, nearly five batches of 1024. A slice that
    // stopped after one batch would leave at least one end of the row alive, whichever end it
    // began with.
    for (int i = 0; i < 4998; ++i) new ASObject(player());
    weak_ptr<ASObject> last = heapOnly();
    player()->setAsGarbage();
    player()->getGlobal()->thisAlive();
    // The tick reads 65,535,995, so the deadline is 65,536,005. The tick falls back to 0 at
    // 65,536,000 and so does not get there.
    const int64_t deadline = timer::getMilliseconds() + 10;
    EXPECT_EQ(65536005, deadline);
    g_pastFallBack = true;
    EXPECT_EQ(20, timer::getMilliseconds());
    // The clock now reads 20, far below the deadline, so time does not stop this slice and it ends
    // only when the heap has been swept.
    player()->clearGarbage(deadline);
    EXPECT_EQ(nullptr, first.get_ptr());
    EXPECT_EQ(nullptr, last.get_ptr());
    // Any state but running will do, since a clear-all pass may still be due after the sweep.
    EXPECT_NE(Player::SWEEP_RUNNING, player()->getSweepState());
}

TEST_F(Collector, PinnedObjectsAreRootsUntilUnpinned) {
    smart_ptr<Root> root = new Root(player());
    weak_ptr<ASObject> pinned = heapOnly();
    weak_ptr<ASObject> member = heapOnly();
    set(pinned, "member", ASValue(member.get_ptr()));
    pinned->pin();
    pinned->pin();
    // Counts pinned objects, not pins: one object pinned twice is 1.
    EXPECT_EQ(1, player()->getPinnedCount());

    // Nothing refers to the pinned object, so only its pin can make it a root, and its member
    // lives only if the marking goes on from there.
    root->beginCollection();
    player()->clearGarbageWait();
    ASSERT_NE(nullptr, pinned.get_ptr());
    ASSERT_NE(nullptr, member.get_ptr());
    EXPECT_EQ(member.get_ptr(), pinned->findOwnMember(StringI("member"))->toObject());
    EXPECT_EQ(Player::SWEEP_IDLE, player()->getSweepState());

    // Stamped for removal, a pinned object is still not swept.
    Player::unregisterObject(pinned.get_ptr());
    // No marking follows this epoch, so the pin alone keeps the object from the sweep.
    player()->setAsGarbage();
    player()->clearGarbageWait();
    EXPECT_NE(nullptr, pinned.get_ptr());

    // Pins are counted: the first unpin takes 2 to 1 and the object stays pinned, the second takes
    // it to 0. The extra call leaves the count at 0 rather than -1.
    pinned->unpin();
    EXPECT_EQ(1, player()->getPinnedCount());
    pinned->unpin();
    pinned->unpin();  // not pinned: nothing
    EXPECT_EQ(0, pinned->getPinCount());
    EXPECT_EQ(0, player()->getPinnedCount());
    root->beginCollection();
    player()->clearGarbageWait();
    EXPECT_EQ(nullptr, pinned.get_ptr());
    EXPECT_EQ(nullptr, member.get_ptr());
}

TEST_F(Collector, PinningDuringASweepMarksWhatTheObjectReaches) {
    weak_ptr<ASObject> pinned = heapOnly();
    weak_ptr<ASObject> other = heapOnly();
    set(pinned, "other", ASValue(other.get_ptr()));
    player()->setAsGarbage();
    player()->getGlobal()->thisAlive();  // neither is reached
    // The marking is already over, so pin itself has to mark the object and what it reaches. If it
    // marked only the object, other would be swept and the link to it emptied.
    pinned->pin();
    player()->clearGarbageWait();
    ASSERT_NE(nullptr, pinned.get_ptr());
    EXPECT_NE(nullptr, other.get_ptr());
    EXPECT_EQ(other.get_ptr(), pinned->findOwnMember(StringI("other"))->toObject());
    pinned->unpin();
}

TEST_F(Collector, LongChainsAreMarkedWithoutRecursingThroughThem) {
    ASObject* global = player()->getGlobal();
    ASObject* previous = global;
    const int base = player()->getHeapSize();
    weak_ptr<ASObject> last;
    // Each object hangs from the one before, 30000 links down from the global. Marking with one
    // nested call per link could exhaust the stack.
    for (int i = 0; i < 30000; ++i) {
        ASObject* next = new ASObject(player());
        set(previous, "next", ASValue(next));
        previous = next;
        last = next;
    }
    collect();
    EXPECT_NE(nullptr, last.get_ptr());
    EXPECT_EQ(base + 30000, player()->getHeapSize());
    set(global, "next", ASValue());
    collect();
    // Cutting the first link made the whole chain unreachable. Its far end is the object to check,
    // as it is the last one a walk along the chain would come to.
    EXPECT_EQ(nullptr, last.get_ptr());
}

TEST_F(Collector, RootMarksItsListenersConnectionsStageAndGlobal) {
    smart_ptr<Root> root = new Root(player());
    smart_ptr<swftest::TestClip> movie = new swftest::TestClip(player(), nullptr);
    root->setRootMovie(movie);
    weak_ptr<ASObject> listener = heapOnly();
    root->getListener().add(listener.get_ptr());
    weak_ptr<ASObject> onMovie = heapOnly();
    set(movie, "child", ASValue(onMovie.get_ptr()));
    // The control: nothing refers to it, so its loss shows that the sweep ran and that the other
    // two were kept by the marking.
    weak_ptr<ASObject> stray = heapOnly();

    root->beginCollection();
    player()->clearGarbageWait();
    EXPECT_NE(nullptr, listener.get_ptr());
    EXPECT_NE(nullptr, onMovie.get_ptr());
    EXPECT_EQ(nullptr, stray.get_ptr());
}

namespace {

class MovieCollector : public swftest::RuntimeFixture {
protected:
    // A whole collection from the root, as a frame of the root would run it.
    void collect() {
        // The root opens the epoch and does the marking, and finishCollection completes the sweep
        // before returning, so a test can check the outcome straight away.
        m_root->beginCollection();
        player()->finishCollection();
    }
};

// The labels of an array of FrameLabel objects as "frame:name" texts ("?" for another value).
std::vector<std::string> labelsOf(ASArray* labels) {
    std::vector<std::string> texts;
    // A null array gives an empty list, so a missing label array shows up as a failed comparison
    // and not as a crash.
    for (int i = 0; labels && i < labels->size(); ++i) {
        ASObject* object = (*labels)[i].toObject();
        if (!object || !object->is(AS_FRAME_LABEL)) {
            texts.push_back("?");
            continue;
        }
        auto* label = static_cast<ASFrameLabel*>(object);
        // Frames are counted from 0 here, so the label of a movie's first frame reads "0:intro".
        texts.push_back(std::to_string(label->getFrame()) + ":" + label->getName().c_str());
    }
    return texts;
}

}  // namespace

TEST_F(MovieCollector, CachedFrameLabelsOfMoviesAndSpritesLiveThroughCollections) {
    using namespace testsupport;
    const Bytes spriteBody = defineSpriteBody(
        1, 2,
        spriteTags({{kTagFrameLabel, frameLabelBody("a")}, {kTagShowFrame, {}}, {kTagFrameLabel, frameLabelBody("b")},
                    {kTagShowFrame, {}}, {kTagEnd, {}}}));
    SwfWriter movie;
    movie.setFrameCount(2);
    movie.addTag(kTagDefineSprite, spriteBody);
    movie.addTag(kTagFrameLabel, frameLabelBody("intro"));
    movie.addShowFrame();
    movie.addTag(kTagFrameLabel, frameLabelBody("outro"));
    movie.addShowFrame();
    movie.addEnd();
    ASSERT_TRUE(loadRoot(movie.fws()));
    MovieDefImpl* def = m_root->getMovieDefinition();
    CharacterDef* character = def->getCharacterDef(1);
    ASSERT_TRUE(character && character->is(AS_SPRITE_DEF));
    auto* sprite = static_cast<SpriteDefinition*>(character);

    // The first request builds the array and the definition keeps it. The test holds it weakly so
    // as not to keep it alive itself.
    weak_ptr<ASArray> movieLabels(def->getCurrentLabels());
    weak_ptr<ASArray> spriteLabels(sprite->getCurrentLabels());
    ASSERT_EQ((std::vector<std::string>{"0:intro", "1:outro"}), labelsOf(movieLabels.get_ptr()));
    ASSERT_EQ((std::vector<std::string>{"0:a", "1:b"}), labelsOf(spriteLabels.get_ptr()));
    // Nothing but the definitions holds them.
    collect();
    collect();
    // The same pointers as before: the definitions still hold their first arrays and did not build
    // new ones after a loss.
    EXPECT_EQ(movieLabels.get_ptr(), def->getCurrentLabels());
    EXPECT_EQ(spriteLabels.get_ptr(), sprite->getCurrentLabels());
    EXPECT_EQ((std::vector<std::string>{"0:intro", "1:outro"}), labelsOf(def->getCurrentLabels()));
    EXPECT_EQ((std::vector<std::string>{"0:a", "1:b"}), labelsOf(sprite->getCurrentLabels()));
    // An equal epoch means that the last collection marked the array, not merely that it has not
    // been swept yet.
    EXPECT_EQ(player()->getEpoch(), movieLabels->getEpoch());

    // Once the definition goes (with the root and, at the next collection, the root
    // movie), the arrays are garbage like any other.
    const int pinned = player()->getPinnedCount();
    m_root = nullptr;
    // With the root gone the steps are done by hand. The first round frees the root movie and with
    // it the definitions, which unpin their arrays, and the second can then take the arrays. The
    // pinned count falls by two, one array for the movie and one for the sprite.
    for (int i = 0; i < 2; ++i) {
        player()->setAsGarbage();
        player()->markPinned();
        player()->getGlobal()->thisAlive();
        player()->finishCollection();
    }
    EXPECT_EQ(pinned - 2, player()->getPinnedCount());
    EXPECT_EQ(nullptr, movieLabels.get_ptr());
    EXPECT_EQ(nullptr, spriteLabels.get_ptr());
}

TEST_F(MovieCollector, ClipEventHandlersLiveUntilTheirPlaceTagPlacesThem) {
    using namespace testsupport;
    PlaceRecord place;
    place.depth = 1;
    place.characterId = 1;
    place.name = "clip";
    place.clipEvents = {{0x1, -1, swftest::traceBlock("loaded")}};  // onClipEvent(load)
    SwfWriter movie;
    movie.setVersion(6);
    movie.setFrameCount(2);
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    // The first frame is left empty so that the place tag belongs to the second and has not run
    // while the collections below take place.
    movie.addShowFrame();
    // The 6 has to agree with the movie's version, because from SWF 6 on the clip event flags are
    // stored in 32 bits instead of 16.
    movie.addTag(kTagPlaceObject2, placeObject2Body(place, 6));
    movie.addShowFrame();
    movie.addEnd();
    ASSERT_TRUE(loadRoot(movie.fws()));
    // Playlists are indexed from 0, so 1 is the second frame. The check that it holds a single tag
    // comes before the cast to PlaceObject2 below.
    const array<ExecuteTag*>& second = m_root->getMovieDefinition()->getPlaylist(1);
    ASSERT_EQ(1, second.size());
    const array<swf_event*>* events = static_cast<PlaceObject2*>(second[0])->getEvents();
    ASSERT_TRUE(events && events->size() == 1);
    ASObject* object = (*events)[0]->m_method.toObject();
    ASSERT_TRUE(object && object->is(AS_FUNCTION));
    auto* handler = static_cast<ASFunction*>(object);

    // Collections before the tag runs: the handler and its prototype stay marked.
    collect();
    collect();
    EXPECT_EQ(player()->getEpoch(), handler->getEpoch());
    ASSERT_NE(nullptr, handler->getPrototype());
    EXPECT_EQ(player()->getEpoch(), handler->getPrototype()->getEpoch());

    // A tiny step runs the first frame without reaching the next. The full frame period then moves
    // on to the second, where the tag places the clip and its load handler traces "loaded".
    m_root->advance(0.0001f, false);
    m_root->advance(m_root->getFramePeriod(), false);
    EXPECT_EQ(std::vector<std::string>{"loaded"}, takeTraces());
    collect();
    EXPECT_NE(nullptr, handler->getPrototype());
}

TEST(CollectorTeardown, DestroyingThePlayerFreesItsWholeHeap) {
    // Declared first so that it outlives everything that uses it: the library keeps the pointer
    // passed in the parameters until finalize.
    testsupport::SwfTestHost host;
    InitializationParameters params;
    params.m_hostInterface = &host;
    initialize(params);
    { smart_ptr<Player> warmUp = new Player(); }  // the context's player list takes its buffer
    {
        // Counts only what is allocated from here on, and the inner scope destroys the player
        // before the count is read.
        swftest::CountingAllocator counter;
        {
            smart_ptr<Player> player = new Player();
            ASObject* global = player->getGlobal();
            ASObject* a = new ASObject(player);
            ASObject* b = new ASObject(player);
            set(global, "a", ASValue(a));
            set(a, "b", ASValue(b));
            set(b, "a", ASValue(a));  // a cycle reachable from _global
            set(b, "f", ASValue(new ASCppFunction(player, &ASObject::init)));
        }
        // Reference counts alone would leave a and b alive, since each refers to the other. A
        // count of 0 shows that the player's destruction breaks such cycles.
        EXPECT_EQ(0, counter.live());
    }
    finalize();
}

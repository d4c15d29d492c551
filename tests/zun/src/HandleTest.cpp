// Handles: reference counting of copies, lookups through the slot counters, handles that
// outlive their object or the engine, and the fade record.

#include <gtest/gtest.h>

#include "zun/src/DataObj.h"
#include "zun/src/Fader.h"
#include "zun/src/Handle.h"
#include "zun/src/HandlableContainer.h"
#include "zun/src/ZunEngineInternal.h"

namespace {

// Counts live instances so tests see that containers destroy what they hold. An empty
// data source, since the engine checks the sources whose handles go.
class Probe : public zun::DataObj {
public:
    explicit Probe(int64_t id) : DataObj(id, nullptr, nullptr, zun::TrackParams(), 0, STATE_READY, 0) { ++s_alive; }
    ~Probe() override { --s_alive; }
    static int s_alive;
};
int Probe::s_alive = 0;

class HandleTest : public ::testing::Test {
protected:
    void SetUp() override { m_engine = zun::ZunEngineInternal::GetZunEngineInternal(); }
    void TearDown() override {
        // This deletes through the static pointer and not m_engine, because a test may have
        // deleted the engine already. The pointer is null then, and deleting null does nothing.
        delete zun::ZunEngineInternal::s_zunEngineInternal;
        EXPECT_EQ(Probe::s_alive, 0);
    }

    // A new object in the active container, in the given slot (or the next one).
    Probe* AddData(int slot = -1) {
        auto* probe = new Probe(m_engine->m_dataSources.GetFreeHandleId());
        probe->SetSlot(slot < 0 ? m_engine->TakeNextSlot() : static_cast<uint32_t>(slot));
        m_engine->m_dataSources.Add(probe);
        return probe;
    }

    // An object dies: its slot counter moves on and it is destroyed.
    void Kill(zun::Handlable* object) {
        // Erase destroys the object, so its slot has to be read before that. Moving the counter on
        // makes the stamps of all handles to this slot out of date.
        m_engine->AdvanceSlotCounter(object->GetSlot());
        m_engine->m_dataSources.Erase(object->GetId());
    }

    zun::ZunEngineInternal* m_engine = nullptr;
};

TEST_F(HandleTest, EveryCopyHoldsOneReference) {
    Probe* a = AddData();
    Probe* b = AddData();
    zun::DataHandle ha = m_engine->MakeDataHandle(a);
    EXPECT_EQ(a->GetRefCount(), 1);
    {
        zun::DataHandle copy(ha);
        EXPECT_EQ(a->GetRefCount(), 2);
        zun::DataHandle assigned = m_engine->MakeDataHandle(b);
        EXPECT_EQ(b->GetRefCount(), 1);
        // Assigning gives back the reference on b and takes one on a, so a goes from 2 to 3 and b
        // drops to 0. A count of 0 does not destroy an object, as b is still there to be asked.
        assigned = ha;
        EXPECT_EQ(a->GetRefCount(), 3);
        EXPECT_EQ(b->GetRefCount(), 0);
        zun::DataHandle& self = assigned;
        assigned = self;
        EXPECT_EQ(a->GetRefCount(), 3) << "self-assignment changes nothing";
        EXPECT_TRUE(assigned == ha);
    }
    EXPECT_EQ(a->GetRefCount(), 1) << "destroyed copies gave their references back";
    // Counts never go below 0.
    a->Release();
    a->Release();
    // The first extra release took the count from 1 to 0 and the second found nothing to take. The
    // handle ha still gives its reference back when it goes, which has to leave 0 as well.
    EXPECT_EQ(a->GetRefCount(), 0);
}

TEST_F(HandleTest, HandleFoundWithoutAPointerIsLookedUp) {
    Probe* a = AddData();
    // The handle gets an id but no object pointer. The constructor itself finds the object by that
    // id and takes the reference, so the count is 1 before any explicit lookup.
    zun::DataHandle byId(a->GetId(), &zun::ZunEngineInternal::s_zunEngineInternal, nullptr, 0, 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    {
        zun::ReadAccess access(m_engine->m_dataAccess);
        EXPECT_EQ(m_engine->GetDataObject(byId), a);
    }
    // Objects still pending are found too.
    auto* pending = new Probe(m_engine->m_pendingDataSources.GetFreeHandleId() + 1000);
    // Each container numbers its ids from 1 on its own, so the 1000 added above keeps this id
    // apart from that of the active object.
    m_engine->m_pendingDataSources.Add(pending);
    zun::DataHandle toPending(pending->GetId(), &zun::ZunEngineInternal::s_zunEngineInternal, nullptr, 0, 0);
    EXPECT_EQ(pending->GetRefCount(), 1);
}

TEST_F(HandleTest, LookupRestampsAfterADeathInTheSameSlot) {
    Probe* doomed = AddData(3);
    Probe* survivor = AddData(3);
    zun::DataHandle toDoomed = m_engine->MakeDataHandle(doomed);
    zun::DataHandle toSurvivor = m_engine->MakeDataHandle(survivor);
    uint32_t before = m_engine->GetSlotCounter(3);

    // Both objects share slot 3, so this death also outdates the survivor's handle. The lookup
    // below has to notice the changed counter and search by id, which finds the survivor and gives
    // null for the dead one.
    Kill(doomed);
    EXPECT_EQ(m_engine->GetSlotCounter(3), before + 1);
    uint32_t stamp = 0;
    uint32_t slot = 0;
    toSurvivor.GetTimeStamp(stamp, slot);
    EXPECT_EQ(stamp, before);
    {
        zun::ReadAccess access(m_engine->m_dataAccess);
        EXPECT_EQ(m_engine->GetDataObject(toSurvivor), survivor);
        EXPECT_EQ(m_engine->GetDataObject(toDoomed), nullptr);
    }
    toSurvivor.GetTimeStamp(stamp, slot);
    EXPECT_EQ(stamp, before + 1) << "re-stamped with the slot's new counter";
    EXPECT_EQ(slot, 3u);
    // The stale handle changes nothing when it goes.
    zun::DataHandle copyOfStale(toDoomed);
    // The one reference is that of toSurvivor. Copying the stale handle must not be counted on
    // whatever object still uses the slot.
    EXPECT_EQ(survivor->GetRefCount(), 1);
}

TEST_F(HandleTest, InvalidAndOrphanedHandles) {
    zun::DataHandle invalid;
    EXPECT_TRUE(invalid.IsInvalid());
    EXPECT_EQ(invalid.GetId(), -1);
    zun::DataHandle copy(invalid);
    copy = invalid;
    {
        zun::ReadAccess access(m_engine->m_dataAccess);
        EXPECT_EQ(m_engine->GetDataObject(copy), nullptr);
    }
    zun::EmitterHandle emitter;
    EXPECT_TRUE(emitter.IsInvalid());

    // A handle may outlive the engine: afterwards it touches nothing.
    Probe* a = AddData();
    // The handle is on the heap so that the test can destroy it after the engine has gone.
    auto* outliving = new zun::DataHandle(m_engine->MakeDataHandle(a));
    delete m_engine;
    // Handles reach the engine through the address of this static pointer, as the constructor
    // calls above show, so the null tells them that there is nothing left to release.
    EXPECT_EQ(zun::ZunEngineInternal::s_zunEngineInternal, nullptr);
    zun::DataHandle stillCopyable(*outliving);
    delete outliving;
}

TEST_F(HandleTest, EmitterHandlesCountOnTheirOwnContainer) {
    auto* emitter = new Probe(m_engine->m_emitters.GetFreeHandleId());
    emitter->SetSlot(m_engine->TakeNextSlot());
    m_engine->m_emitters.Add(emitter);
    zun::EmitterHandle handle = m_engine->MakeEmitterHandle(emitter);
    zun::EmitterHandle copy = handle;
    EXPECT_EQ(emitter->GetRefCount(), 2);
    {
        zun::ReadAccess access(m_engine->m_emitterAccess);
        EXPECT_EQ(m_engine->GetEmitterObject(copy), emitter);
    }
    // Ids are unique only within a container. This data handle carries the emitter's number but is
    // looked up among the data sources, so it takes no reference on the emitter.
    zun::DataHandle sameIdAsData(emitter->GetId(), &zun::ZunEngineInternal::s_zunEngineInternal, nullptr, 0, 0);
    EXPECT_EQ(emitter->GetRefCount(), 2) << "a data handle never finds an emitter";
}

TEST(HandlableContainer, OwnsAndMerges) {
    {
        zun::HandlableContainer main;
        zun::HandlableContainer pending;
        EXPECT_EQ(main.GetFreeHandleId(), 1);
        EXPECT_EQ(main.GetFreeHandleId(), 2);
        main.Add(new Probe(5));
        // A null object is ignored: it does not appear among the ids below.
        main.Add(nullptr);
        pending.Add(new Probe(2));
        pending.Add(new Probe(9));
        main.Merge(pending);
        // After the merge both containers refer to objects 2 and 9. Forget empties pending without
        // destroying them, or they would be deleted twice at the end of the block.
        pending.Forget();
        std::vector<int64_t> ids;
        for (auto& entry : main) ids.push_back(entry.first);
        EXPECT_EQ(ids, (std::vector<int64_t>{2, 5, 9}));
        zun::Handlable* detached = main.Detach(5);
        ASSERT_NE(detached, nullptr);
        EXPECT_EQ(main.Find(5), nullptr);
        // Detach passes ownership to the caller, so the test deletes the object, whereas Erase
        // destroys it directly. Of the three probes only 9 is then alive, and it goes with main
        // when the block ends.
        delete detached;
        main.Erase(2);
        EXPECT_EQ(Probe::s_alive, 1);
    }
    EXPECT_EQ(Probe::s_alive, 0);
}

TEST(Fader, ValueAndAdvance) {
    zun::Fader fade(0.0f, 1.0f, 0.0f, 0.5f, false);
    // The value is interpolated over the duration: after 0.25 of 0.5 seconds it is half way from 0
    // to 1.
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.0f);
    fade.Advance(0.25f);
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.5f);
    fade.Advance(0.25f);
    EXPECT_FLOAT_EQ(fade.GetValue(), 1.0f);
    // Reaching the full duration gives the target but not yet the done mark. Only the next Advance
    // sets it, and the elapsed time stays at 0.5 instead of growing to 0.6.
    EXPECT_FALSE(fade.m_done);
    fade.Advance(0.1f);
    EXPECT_TRUE(fade.m_done);
    EXPECT_FLOAT_EQ(fade.m_elapsed, 0.5f);
    // No duration: the target at once.
    EXPECT_FLOAT_EQ(zun::Fader(0.3f, 0.8f, 0.0f, 0.0f, false).GetValue(), 0.8f);
    // A negative elapsed time means that the fade has not begun, so the start value holds even
    // with no duration.
    EXPECT_FLOAT_EQ(zun::Fader(0.3f, 0.8f, -1.0f, 0.0f, false).GetValue(), 0.3f);
}

}  // namespace

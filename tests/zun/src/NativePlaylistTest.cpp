// Interactive-music playlists: sequential and weighted random groups with their loop and
// play counts and no-repeat history, the two playlist modes, peeking ahead, one-step undo,
// and the playback state moving between copies and between playlists. Random picks come
// from lrand48, seeded here with srand48.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "zun/src/NativePlaylistsManager.h"
#include "zun/src/RandomGroup.h"
#include "zun/src/SequentialGroup.h"

using zun::GroupInfos;
using zun::NativePlaylistsManager;

namespace {

GroupInfos Group(int playlist, int selectMode, int loops, int plays, int noRepeat = 0) {
    GroupInfos infos;
    infos.m_playlist = playlist;
    infos.m_selectMode = selectMode;
    infos.m_loopCount = loops;
    infos.m_playCount = plays;
    infos.m_noRepeatCount = noRepeat;
    return infos;
}

// A manager of playlists built from records; segment n is element n's segment + 100, so
// the segments tell the elements apart.
class Playlists {
public:
    explicit Playlists(int count) { m_manager.Init(count); }

    Playlists& Playlist(int index, int mode, int loops) {
        zun::PlaylistInfos infos;
        infos.m_mode = mode;
        infos.m_loopCount = loops;
        EXPECT_TRUE(m_manager.AddPlaylist(index, infos));
        return *this;
    }
    Playlists& AddGroup(const GroupInfos& infos) {
        EXPECT_TRUE(m_manager.AddGroup(infos));
        return *this;
    }
    // Appends elements to a group of a playlist, with the given weights.
    Playlists& Elements(int playlist, int group, std::initializer_list<int> weights) {
        for (int weight : weights) {
            zun::PlaylistElementInfos infos;
            infos.m_playlist = playlist;
            infos.m_element = m_count[playlist]++;
            infos.m_group = group;
            infos.m_segment = 100 + infos.m_element;
            infos.m_loopCount = 1;
            infos.m_weight = weight;
            EXPECT_TRUE(m_manager.AddPlaylistElement(infos));
        }
        return *this;
    }

    NativePlaylistsManager& Manager() { return m_manager; }

private:
    NativePlaylistsManager m_manager;
    int m_count[8] = {};
};

// The element indices a playlist gives until it runs out (at most limit).
std::vector<int> Drain(NativePlaylistsManager& manager, int playlist, int limit = 50) {
    std::vector<int> order;
    for (int i = 0; i < limit; ++i) {
        const zun::PlaylistElement* element = manager.GetPlaylistElement(playlist, NativePlaylistsManager::ELEMENT_NEXT, 0);
        if (!element) break;
        order.push_back(element->m_segment - 100);
    }
    return order;
}

// A copy of the manager, as every cursor makes: the master is never played.
std::unique_ptr<NativePlaylistsManager> Copy(NativePlaylistsManager& master) {
    auto copy = std::make_unique<NativePlaylistsManager>(master);
    EXPECT_TRUE(copy->IsValid());
    return copy;
}

}  // namespace

TEST(NativePlaylist, SequentialGroupCounts) {
    struct Case {
        int loops;
        int plays;
        std::vector<int> expected;
    };
    // One group of three elements in a playlist that plays once.
    const Case cases[] = {
        {2, -1, {0, 1, 2, 0, 1, 2}},
        {1, -1, {0, 1, 2}},
        {5, 2, {0, 1}},
        {-1, 2, {0, 1}},
        {0, -1, {}},
    };
    for (const Case& c : cases) {
        Playlists lists(1);
        lists.Playlist(0, 0, 1).AddGroup(Group(0, 0, c.loops, c.plays)).Elements(0, 0, {1, 1, 1});
        EXPECT_EQ(Drain(*Copy(lists.Manager()), 0), c.expected) << c.loops << " loops, " << c.plays << " plays";
    }
}

// Between passes over the playlist the groups keep their plays: a play count limits the
// picks over all loops of the playlist.
TEST(NativePlaylist, PlayCountsSpanPlaylistLoops) {
    Playlists lists(1);
    lists.Playlist(0, 0, 2).AddGroup(Group(0, 0, 1, 3)).Elements(0, 0, {1, 1});
    EXPECT_EQ(Drain(*Copy(lists.Manager()), 0), (std::vector<int>{0, 1, 0}));

    Playlists unlimited(1);
    unlimited.Playlist(0, 0, 2).AddGroup(Group(0, 0, 1, -1)).Elements(0, 0, {1, 1});
    EXPECT_EQ(Drain(*Copy(unlimited.Manager()), 0), (std::vector<int>{0, 1, 0, 1}));
}

TEST(NativePlaylist, PlaylistModes) {
    // Mode 0: the first group's elements, then the second's.
    Playlists byGroup(1);
    byGroup.Playlist(0, 0, 1)
        .AddGroup(Group(0, 0, 1, -1))
        .AddGroup(Group(0, 0, 1, -1))
        .Elements(0, 0, {1, 1})
        .Elements(0, 1, {1, 1});
    EXPECT_EQ(Drain(*Copy(byGroup.Manager()), 0), (std::vector<int>{0, 1, 2, 3}));

    // Any other mode: one element from each group in turn, the playlist looping.
    Playlists inTurn(1);
    inTurn.Playlist(0, 1, 2)
        .AddGroup(Group(0, 0, 1, -1))
        .AddGroup(Group(0, 0, 1, -1))
        .Elements(0, 0, {1, 1})
        .Elements(0, 1, {1, 1});
    EXPECT_EQ(Drain(*Copy(inTurn.Manager()), 0), (std::vector<int>{0, 2, 1, 3, 0, 2, 1, 3}));
}

TEST(NativePlaylist, RandomGroupHistory) {
    for (long seed : {1L, 7L, 42L, 1234L}) {
        srand48(seed);
        // Four equal weights, no repeat of any: each element once in the first four.
        Playlists all(1);
        all.Playlist(0, 0, 1).AddGroup(Group(0, 1, 2, -1, -1)).Elements(0, 0, {1, 1, 1, 1});
        auto copy = Copy(all.Manager());
        auto* group = static_cast<const zun::RandomGroup*>(copy->GetPlaylist(0)->GetGroup(0));
        EXPECT_EQ(group->GetHistorySize(), 3);
        std::vector<int> order = Drain(*copy, 0);
        ASSERT_EQ(order.size(), 8u) << seed;
        EXPECT_EQ(std::set<int>(order.begin(), order.begin() + 4).size(), 4u) << seed;

        // Two elements, no-repeat 5: history 1, never the same twice in a row.
        Playlists two(1);
        two.Playlist(0, 0, 1).AddGroup(Group(0, 1, -1, 200, 5)).Elements(0, 0, {3, 1});
        auto pair = Copy(two.Manager());
        EXPECT_EQ(static_cast<const zun::RandomGroup*>(pair->GetPlaylist(0)->GetGroup(0))->GetHistorySize(), 1);
        order = Drain(*pair, 0, 200);
        ASSERT_EQ(order.size(), 200u);
        for (size_t i = 1; i < order.size(); ++i) ASSERT_NE(order[i], order[i - 1]) << seed << " at " << i;

        // A weight of 0 is never drawn.
        Playlists weighted(1);
        weighted.Playlist(0, 0, 1).AddGroup(Group(0, 1, -1, 50, 0)).Elements(0, 0, {1, 0});
        order = Drain(*Copy(weighted.Manager()), 0);
        EXPECT_EQ(order, std::vector<int>(50, 0)) << seed;
    }
}

// The next pick is drawn in advance, so while a group still has elements a peek reports
// what the next pick gives.
TEST(NativePlaylist, PeekAgreesWithTheNextPick) {
    srand48(99);
    Playlists lists(2);
    lists.Playlist(0, 0, 1).AddGroup(Group(0, 1, 4, -1, 1)).Elements(0, 0, {1, 2, 3});
    lists.Playlist(1, 0, 2)
        .AddGroup(Group(1, 0, 1, -1))
        .AddGroup(Group(1, 0, 2, -1))
        .Elements(1, 0, {1, 1})
        .Elements(1, 1, {1, 1});
    auto copy = Copy(lists.Manager());
    const int expected[] = {12, 12};
    for (int playlist = 0; playlist < 2; ++playlist) {
        int agreed = 0;
        for (;;) {
            const zun::PlaylistElement* peeked = copy->PeekAtNextPlaylistElement(playlist);
            const zun::PlaylistElement* taken =
                copy->GetPlaylistElement(playlist, NativePlaylistsManager::ELEMENT_NEXT, 0);
            if (!taken) break;
            EXPECT_EQ(peeked, taken) << playlist << " at " << agreed;
            EXPECT_EQ(copy->GetPlaylistElement(playlist, NativePlaylistsManager::ELEMENT_CURRENT, 0), taken);
            ++agreed;
        }
        EXPECT_EQ(agreed, expected[playlist]) << playlist;
    }
    // Once a playlist has run out it gives nothing, also at an index.
    EXPECT_EQ(copy->PeekAtNextPlaylistElement(1), nullptr);
    EXPECT_EQ(copy->GetPlaylistElement(1, NativePlaylistsManager::ELEMENT_AT, 1), nullptr);
    EXPECT_EQ(copy->GetPlaylistElement(7, NativePlaylistsManager::ELEMENT_NEXT, 0), nullptr);
    copy->ResetPlaylist(1);
    EXPECT_EQ(copy->GetPlaylistElement(1, NativePlaylistsManager::ELEMENT_AT, 1)->m_segment, 101);
    EXPECT_EQ(copy->GetPlaylistElement(1, NativePlaylistsManager::ELEMENT_AT, 4), nullptr);
}

TEST(NativePlaylist, UndoTheLastPick) {
    Playlists lists(1);
    lists.Playlist(0, 0, 1).AddGroup(Group(0, 0, 1, -1)).Elements(0, 0, {1, 1, 1});
    auto copy = Copy(lists.Manager());
    Drain(*copy, 0, 1);
    const zun::PlaylistElement* second = copy->GetPlaylistElement(0, NativePlaylistsManager::ELEMENT_NEXT, 0);
    copy->SetPlaylistToPreviousState(0);
    EXPECT_EQ(copy->GetPlaylistElement(0, NativePlaylistsManager::ELEMENT_CURRENT, 0)->m_segment, 100);
    EXPECT_EQ(copy->GetPlaylistElement(0, NativePlaylistsManager::ELEMENT_NEXT, 0), second);

    // A random group keeps every element in exactly one of its lists through picks and
    // undos, with the total weight in step.
    srand48(5);
    zun::RandomGroup master(Group(0, 1, -1, -1, 2));
    for (int i = 0; i < 4; ++i) master.AddElement({i, i + 1});
    std::unique_ptr<zun::SegmentGroup> group(master.Clone());
    auto* random = static_cast<zun::RandomGroup*>(group.get());
    auto check = [&](const char* step) {
        std::multiset<int> all;
        int weight = 0;
        for (const auto& element : random->GetCandidates()) {
            all.insert(element.m_element);
            weight += element.m_weight;
        }
        for (const auto& element : random->GetHistory()) all.insert(element.m_element);
        EXPECT_EQ(all, (std::multiset<int>{0, 1, 2, 3})) << step;
        EXPECT_EQ(weight, random->GetTotalWeight()) << step;
    };
    for (int i = 0; i < 3; ++i) ASSERT_GE(random->GetGroupElementPosition(), 0);
    check("three picks");
    random->SetToPreviousState();
    check("undo after an element came back");
    random->SetToPreviousState();
    check("second undo");
    ASSERT_GE(random->GetGroupElementPosition(), 0);
    check("pick after undo");
}

// A snapshot's copy takes over the complete state and continues exactly like the
// original, random groups included.
TEST(NativePlaylist, CopiesContinueAlike) {
    srand48(3);
    Playlists lists(2);
    lists.Playlist(0, 1, -1)
        .AddGroup(Group(0, 1, -1, -1, 2))
        .AddGroup(Group(0, 0, -1, -1))
        .Elements(0, 0, {5, 1, 2, 7})
        .Elements(0, 1, {1, 1, 1});
    lists.Playlist(1, 0, 1).AddGroup(Group(1, 0, 1, -1)).Elements(1, 0, {1});
    auto playing = Copy(lists.Manager());
    auto snapshot = Copy(lists.Manager());
    Drain(*playing, 0, 9);
    snapshot->SetState(*playing);

    long state = lrand48();
    srand48(state);
    std::vector<int> original = Drain(*playing, 0, 30);
    srand48(state);
    std::vector<int> restored = Drain(*snapshot, 0, 30);
    EXPECT_EQ(original, restored);
}

// One playlist takes over another's position; a playlist handed its own state changes
// nothing.
TEST(NativePlaylist, TransposeBetweenPlaylists) {
    Playlists lists(2);
    for (int p = 0; p < 2; ++p) lists.Playlist(p, 0, 1).AddGroup(Group(p, 0, 1, -1)).Elements(p, 0, {1, 1, 1, 1});
    auto copy = Copy(lists.Manager());
    Drain(*copy, 0, 2);
    copy->TransposePlaylistParameters(0, 0);
    EXPECT_EQ(copy->GetPlaylistElement(0, NativePlaylistsManager::ELEMENT_CURRENT, 0)->m_segment, 101);
    copy->TransposePlaylistParameters(0, 1);
    EXPECT_EQ(copy->GetPlaylistElement(1, NativePlaylistsManager::ELEMENT_CURRENT, 0)->m_segment, 101);
    EXPECT_EQ(Drain(*copy, 1), (std::vector<int>{2, 3}));
    EXPECT_EQ(Drain(*copy, 0), (std::vector<int>{2, 3}));
    // A reset starts over; unknown playlists are ignored.
    copy->ResetPlaylist(1);
    copy->ResetPlaylist(-1);
    copy->TransposePlaylistParameters(0, 9);
    EXPECT_EQ(Drain(*copy, 1), (std::vector<int>{0, 1, 2, 3}));
}

// A state taken from a larger playlist of another kind does not lead out of range.
TEST(NativePlaylist, TransposeFromALargerPlaylist) {
    srand48(11);
    Playlists lists(2);
    lists.Playlist(0, 0, -1).AddGroup(Group(0, 0, 1, -1)).AddGroup(Group(0, 1, -1, -1, 3)).Elements(0, 0, {1, 1, 1, 1, 1});
    lists.Elements(0, 1, {1, 1, 1, 1, 1, 1});
    lists.Playlist(1, 0, -1).AddGroup(Group(1, 0, -1, -1)).Elements(1, 0, {1});
    auto copy = Copy(lists.Manager());
    Drain(*copy, 0, 8);
    copy->TransposePlaylistParameters(0, 1);
    for (int segment : Drain(*copy, 1, 20)) EXPECT_EQ(segment, 0);
}

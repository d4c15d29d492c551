#pragma once
// All playlists of an interactive-music container, by index. The decoder keeps the master
// copy built while parsing, which is never played; every cursor and every snapshot holds a
// deep copy and moves playback state between copies.

#include "zun/src/NativePlaylist.h"

namespace zun {

class NativePlaylistsManager : public ZunAllocated {
public:
    enum ElementMode : int {
        // The playlist's next element (advances).
        ELEMENT_NEXT = 0,
        ELEMENT_CURRENT = 1,
        // The element at an index.
        ELEMENT_AT = 2,
    };

    NativePlaylistsManager() = default;
    // A deep copy of every playlist, group and element; IsValid() is false when memory
    // was short.
    NativePlaylistsManager(const NativePlaylistsManager& other);
    ~NativePlaylistsManager();
    NativePlaylistsManager& operator=(const NativePlaylistsManager&) = delete;

    // count empty playlist slots, dropping any earlier ones.
    bool Init(int count);
    // Building from the file; each leaves the manager invalid when the record names a
    // playlist that does not exist or the playlist became invalid.
    bool AddPlaylist(int index, const PlaylistInfos& infos);
    bool AddGroup(const GroupInfos& infos);
    bool AddPlaylistElement(const PlaylistElementInfos& infos);

    // Null for a playlist that does not exist, a mode other than the three, or a playlist
    // that gives nothing.
    const PlaylistElement* GetPlaylistElement(int playlist, int mode, int index);
    const PlaylistElement* PeekAtNextPlaylistElement(int playlist);
    // Ignored for a playlist that does not exist (a negative index, say).
    void ResetPlaylist(int playlist);
    void SetPlaylistToPreviousState(int playlist);
    void ResetAll();
    // Playlist to takes over the playback state of playlist from.
    void TransposePlaylistParameters(int from, int to);
    // Every playlist takes over the state of the same playlist of another copy.
    void SetState(const NativePlaylistsManager& other);

    int GetNbPlaylists() const { return static_cast<int>(m_playlists.size()); }
    bool IsValid() const { return m_valid; }
    NativePlaylist* GetPlaylist(int index) const;

private:
    void Clear();
    // Keeps the manager valid only while the playlist concerned is.
    bool Concerned(NativePlaylist* playlist);

    bool m_valid = true;
    ZunVector<NativePlaylist*> m_playlists;
};

}  // namespace zun

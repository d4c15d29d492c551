/*
 * Owns the playlists of a container in a vector of raw pointers and routes each call to the
 * playlist at the given index. Init lays out empty slots, AddPlaylist fills them, and AddGroup and
 * AddPlaylistElement hand their records to the playlist they name, so that slot must be filled
 * first. Failures gather in one validity flag, which Init alone sets back to true. Playback calls
 * look the playlist up through GetPlaylist, and state moves between playlists or whole managers
 * without replacing the objects.
 */
#include "zun/src/NativePlaylistsManager.h"

#include <new>

namespace zun {

// Null slots are copied as null, so indices still match the source and a gap does not count as a
// failure. Reserving first means push_back has no need to allocate, so a fresh copy cannot be lost
// on its way into the vector. When memory runs out, the playlists copied so far stay owned here.
NativePlaylistsManager::NativePlaylistsManager(const NativePlaylistsManager& other) : m_valid(other.m_valid) {
    try {
        m_playlists.reserve(other.m_playlists.size());
        for (const NativePlaylist* playlist : other.m_playlists) {
            NativePlaylist* copy = playlist ? new NativePlaylist(*playlist) : nullptr;
            if (playlist && !copy) m_valid = false;
            m_playlists.push_back(copy);
            if (copy && !copy->IsValid()) m_valid = false;
        }
    } catch (const std::bad_alloc&) {
        m_valid = false;
    }
}

NativePlaylistsManager::~NativePlaylistsManager() { Clear(); }

void NativePlaylistsManager::Clear() {
    for (NativePlaylist* playlist : m_playlists) delete playlist;
    m_playlists.clear();
}

// Slots are null until AddPlaylist fills them: Init(3) gives indices 0 to 2, all empty. A negative
// count is taken as 0.
bool NativePlaylistsManager::Init(int count) {
    Clear();
    m_valid = true;
    if (count < 0) count = 0;
    try {
        m_playlists.assign(static_cast<size_t>(count), nullptr);
    } catch (const std::bad_alloc&) {
        m_valid = false;
    }
    return m_valid;
}

NativePlaylist* NativePlaylistsManager::GetPlaylist(int index) const {
    return index >= 0 && index < GetNbPlaylists() ? m_playlists[static_cast<size_t>(index)] : nullptr;
}

// The flag can only go down here, so after one bad record a later good one still returns false.
bool NativePlaylistsManager::Concerned(NativePlaylist* playlist) {
    if (!playlist || !playlist->IsValid()) m_valid = false;
    return m_valid;
}

bool NativePlaylistsManager::AddPlaylist(int index, const PlaylistInfos& infos) {
    if (index < 0 || index >= GetNbPlaylists()) return Concerned(nullptr);
    NativePlaylist*& slot = m_playlists[static_cast<size_t>(index)];
    delete slot;
    slot = new NativePlaylist(infos);
    return Concerned(slot);
}

bool NativePlaylistsManager::AddGroup(const GroupInfos& infos) {
    NativePlaylist* playlist = GetPlaylist(infos.m_playlist);
    if (playlist) playlist->AddGroup(infos);
    return Concerned(playlist);
}

bool NativePlaylistsManager::AddPlaylistElement(const PlaylistElementInfos& infos) {
    NativePlaylist* playlist = GetPlaylist(infos.m_playlist);
    if (playlist) playlist->AddPlaylistElement(infos);
    return Concerned(playlist);
}

const PlaylistElement* NativePlaylistsManager::GetPlaylistElement(int playlist, int mode, int index) {
    NativePlaylist* list = GetPlaylist(playlist);
    if (!list) return nullptr;
    switch (mode) {
        case ELEMENT_NEXT: return list->GetPlaylistElement();
        case ELEMENT_CURRENT: return list->GetCurrentElement();
        case ELEMENT_AT: return list->GetPlaylistElement(index);
        default: return nullptr;
    }
}

const PlaylistElement* NativePlaylistsManager::PeekAtNextPlaylistElement(int playlist) {
    NativePlaylist* list = GetPlaylist(playlist);
    return list ? list->PeekAtNextElement() : nullptr;
}

void NativePlaylistsManager::ResetPlaylist(int playlist) {
    if (NativePlaylist* list = GetPlaylist(playlist)) list->Reset();
}

void NativePlaylistsManager::SetPlaylistToPreviousState(int playlist) {
    if (NativePlaylist* list = GetPlaylist(playlist)) list->SetToPreviousState();
}

void NativePlaylistsManager::ResetAll() {
    for (NativePlaylist* playlist : m_playlists) {
        if (playlist) playlist->Reset();
    }
}

void NativePlaylistsManager::TransposePlaylistParameters(int from, int to) {
    if (from == to) return;
    NativePlaylist* source = GetPlaylist(from);
    NativePlaylist* target = GetPlaylist(to);
    if (!source || !target) return;
    PlaylistState state;
    source->GetState(&state);
    target->SetState(&state);
}

void NativePlaylistsManager::SetState(const NativePlaylistsManager& other) {
    // Only indices that both managers have are visited: with 3 playlists here and 5 there, 0 to 2
    // take part. A slot that is empty on either side is skipped.
    for (size_t i = 0; i < m_playlists.size() && i < other.m_playlists.size(); ++i) {
        if (m_playlists[i] && other.m_playlists[i]) m_playlists[i]->SetState(*other.m_playlists[i]);
    }
}

}  // namespace zun

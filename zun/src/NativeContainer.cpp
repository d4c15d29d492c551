/*
 * Resets and sizes the tables that the parser fills, and answers lookups by state. The Create
 * methods discard earlier contents, so they have to run before their table is filled.
 */
#include "zun/src/NativeContainer.h"

namespace zun {

void NativeContainer::Clear() {
    m_chunks = NativeChunks();
    m_segments.clear();
    m_playlists.Init(0);
    m_states.clear();
    m_rules.clear();
    m_cues.clear();
    m_transitions.clear();
    m_stateNames.clear();
    m_extension = FmtExtendedInfos();
    m_hasExtension = false;
    m_needsParsing = true;
}

FmtExtendedInfos* NativeContainer::CreateFmtExtendedInfosContainer() {
    m_extension = FmtExtendedInfos();
    m_hasExtension = true;
    return &m_extension;
}

void NativeContainer::CreateSegmentsInfoContainers(int count) {
    m_segments.clear();
    m_cues.clear();
    // Segments are only reserved and still have to be appended, while the cue lists exist at once
    // and can be indexed by segment.
    m_segments.reserve(static_cast<size_t>(count));
    m_cues.resize(static_cast<size_t>(count));
}

void NativeContainer::CreateStatesContainer(int count) { m_states.assign(static_cast<size_t>(count), 0); }

void NativeContainer::CreateTransitionRulesContainer(int count) {
    m_rules.clear();
    m_rules.reserve(static_cast<size_t>(count));
}

void NativeContainer::CreateTransitionsContainer(int stateCount) {
    // Clearing first matters: resize alone would keep the old rows.
    m_transitions.clear();
    m_transitions.resize(static_cast<size_t>(stateCount));
}

int NativeContainer::FindState(const char* name) const {
    if (!name) return -1;
    auto found = m_stateNames.find(name);
    return found == m_stateNames.end() ? -1 : found->second;
}

const TransitionParams* NativeContainer::GetTransition(int from, int to) const {
    // Only from is checked against the table; rows may differ in length, so to is checked against
    // its own row.
    if (from < 0 || to < 0 || from >= static_cast<int>(m_transitions.size())) return nullptr;
    const TransitionRow& row = m_transitions[static_cast<size_t>(from)];
    return to < static_cast<int>(row.size()) ? &row[static_cast<size_t>(to)] : nullptr;
}

}  // namespace zun

/*
 * Fills a group's counters from its playlist infos and copies them from one group to another.
 */
#include "zun/src/SegmentGroup.h"

namespace zun {

// The previous counts start equal to the remaining ones, so an undo before the first pick leaves
// the counts unchanged.
SegmentGroup::SegmentGroup(const GroupInfos& infos)
    : m_selectMode(infos.m_selectMode),
      m_loopCount(infos.m_loopCount),
      m_playCount(infos.m_playCount),
      m_loopsRemaining(infos.m_loopCount),
      m_playsRemaining(infos.m_playCount),
      m_previousLoopsRemaining(infos.m_loopCount),
      m_previousPlaysRemaining(infos.m_playCount) {}

// Copies the configured counts and select mode too, so a later Reset refills from the other
// group's values.
void SegmentGroup::SetState(const SegmentGroup& other) {
    m_valid = other.m_valid;
    m_loopCount = other.m_loopCount;
    m_playCount = other.m_playCount;
    m_loopsRemaining = other.m_loopsRemaining;
    m_playsRemaining = other.m_playsRemaining;
    m_previousLoopsRemaining = other.m_previousLoopsRemaining;
    m_previousPlaysRemaining = other.m_previousPlaysRemaining;
    m_selectMode = other.m_selectMode;
}

}  // namespace zun

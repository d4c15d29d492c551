/*
 * One process-wide set is copied in whole, then each field below 1 is raised to 1, so a limit of
 * zero or less still allows one item.
 */
#include "swf/render/TessellationLimits.h"

namespace swf {

namespace {

TessellationLimits g_limits;

}  // namespace

const TessellationLimits& getTessellationLimits() { return g_limits; }

void setTessellationLimits(const TessellationLimits& limits) {
    g_limits = limits;
    if (g_limits.m_flattenedPoints < 1) g_limits.m_flattenedPoints = 1;
    if (g_limits.m_runRecords < 1) g_limits.m_runRecords = 1;
    if (g_limits.m_crossings < 1) g_limits.m_crossings = 1;
    if (g_limits.m_sweepPairs < 1) g_limits.m_sweepPairs = 1;
}

}  // namespace swf

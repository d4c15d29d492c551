#include "zun/src/MinibusDataGeneratorInterface.h"

#include <atomic>

namespace zun {

namespace {
// Voices are made on the GL thread and external generators anywhere.
std::atomic<int> s_nextGeneratorId{1};
}  // namespace

MinibusDataGeneratorInterface::MinibusDataGeneratorInterface()
    : m_generatorId(s_nextGeneratorId.fetch_add(1, std::memory_order_relaxed)) {}

}  // namespace zun

/*
 * Drives the sound manager from the engine's scheduler: construction schedules the tick, and each
 * tick calls the manager's update. The manager's constructor creates the object and stores it in
 * s_instance.
 */
#include "zun/soundmng/SoundMngUpdater.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "zun/soundmng/ZunSoundMng.h"

namespace zun {

SoundMngUpdater* SoundMngUpdater::s_instance = nullptr;

SoundMngUpdater::SoundMngUpdater(ZunSoundMng* manager) : m_manager(manager) {
    engine::Director::getInstance()->getScheduler()->schedule(schedule_selector(SoundMngUpdater::tick), this,
                                                              kInterval, false);
}

SoundMngUpdater::~SoundMngUpdater() {
    // Another updater may have taken the place by now, and its pointer has to stay.
    if (s_instance == this) s_instance = nullptr;
}

void SoundMngUpdater::tick(float) {
    if (m_manager) m_manager->update();
}

}  // namespace zun

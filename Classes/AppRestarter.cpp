#include "Classes/AppRestarter.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"

namespace {
AppRestarter& restarter() {
    static AppRestarter* instance = new AppRestarter;  // lives for the process
    return *instance;
}
}  // namespace

void AppRestarter::request() {
    engine::Director::getInstance()->getScheduler()->scheduleUpdateForTarget(&restarter(), 0, false);
}

void AppRestarter::update(float) {
    engine::Director::getInstance()->getScheduler()->unscheduleUpdateForTarget(this);
    _restart();
}

void AppRestarter::_restart() {
    // The steps of the restart come with the restart itself.
}

#pragma once
// The sound manager's tick: an engine object scheduled every 0.05 s that runs the
// manager's completion scan. A restart of the script state unschedules it for good.

#include "platform/engine/Ref.h"

namespace zun {

class ZunSoundMng;

class SoundMngUpdater : public engine::Ref {
public:
    static constexpr float kInterval = 0.05f;

    explicit SoundMngUpdater(ZunSoundMng* manager);
    ~SoundMngUpdater() override;

    void tick(float dt);

    static SoundMngUpdater* s_instance;

private:
    ZunSoundMng* m_manager;
};

}  // namespace zun

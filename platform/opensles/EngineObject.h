#pragma once
// The engine object: realized, it hands out the engine interface, which makes output mixes
// and audio players.

#include "platform/opensles/Object.h"

namespace opensles {

class EngineObject : public Object {
public:
    EngineObject();

protected:
    SLresult OnRealize(Shared&) override { return SL_RESULT_SUCCESS; }
    SLresult OnGetInterface(Shared& shared, SLInterfaceID iid, void* out) override;

private:
    static SLresult CreateAudioPlayer(SLEngineItf self, SLObjectItf* player, SLDataSource* source, SLDataSink* sink,
                                      SLuint32 count, const SLInterfaceID* ids, const SLboolean* required);
    static SLresult CreateOutputMix(SLEngineItf self, SLObjectItf* mix, SLuint32 count, const SLInterfaceID* ids,
                                    const SLboolean* required);
    static const SLEngineItf_ kEngineTable;

    InterfaceSlot<SLEngineItf_, EngineObject> m_engine;
};

}  // namespace opensles

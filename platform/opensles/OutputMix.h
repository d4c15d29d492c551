#pragma once
// An output mix: where players play to. It has no interface of its own here.

#include "platform/opensles/Object.h"

namespace opensles {

class EngineObject;

class OutputMix : public Object {
public:
    explicit OutputMix(EngineObject* engine) : Object(Kind::kOutputMix), m_engine(engine) {}

    EngineObject* GetEngine() const { return m_engine; }

protected:
    SLresult OnRealize(Shared&) override { return SL_RESULT_SUCCESS; }
    SLresult OnGetInterface(Shared&, SLInterfaceID, void*) override { return SL_RESULT_FEATURE_UNSUPPORTED; }

private:
    EngineObject* m_engine;
};

}  // namespace opensles

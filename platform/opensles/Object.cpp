/*
 * Runs the life cycle shared by engines, mixes and players: realize, query, hand out interfaces,
 * destroy. The static functions in the table turn a handle back into its object, check state under
 * the shared mutex and leave the work of each kind to the virtual hooks. Realization must succeed
 * before any interface is given out, and Destroy frees the object, so its handles must not be used
 * afterwards.
 */
#include "platform/opensles/Object.h"

namespace opensles {

namespace {

// Each kind has its own realize step, so failure can be asked for one kind without touching the
// others.
Step RealizeStep(Object::Kind kind) {
    switch (kind) {
        case Object::Kind::kEngine: return Step::kRealizeEngine;
        case Object::Kind::kOutputMix: return Step::kRealizeOutputMix;
        case Object::Kind::kPlayer: return Step::kRealizePlayer;
    }
    return Step::kNone;
}

}  // namespace

const SLObjectItf_ Object::kTable = {&Object::Realize, &Object::GetState, &Object::GetInterface, &Object::Destroy};

Object::Object(Kind kind) : m_self{&kTable, this}, m_kind(kind) {}

void Object::NoteCreated(Shared& shared, Kind kind) {
    Counters& c = shared.counters;
    switch (kind) {
        case Kind::kEngine: ++c.enginesCreated; break;
        case Kind::kOutputMix: ++c.mixesCreated; break;
        case Kind::kPlayer: ++c.playersCreated; break;
    }
}

SLresult Object::Realize(SLObjectItf self, SLboolean async) {
    Object* object = From(self);
    if (!object) return SL_RESULT_PARAMETER_INVALID;
    if (async != SL_BOOLEAN_FALSE) return SL_RESULT_FEATURE_UNSUPPORTED;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // A second realization must not reach OnRealize: for a player it would assign over a running
    // std::thread, which terminates the program.
    if (object->IsRealized()) return SL_RESULT_PRECONDITIONS_VIOLATED;
    if (Fails(shared, RealizeStep(object->m_kind))) return SL_RESULT_RESOURCE_ERROR;
    SLresult result = object->OnRealize(shared);
    // The state is still unrealized here, so the caller may try again.
    if (result != SL_RESULT_SUCCESS) return result;
    object->m_state = SL_OBJECT_STATE_REALIZED;
    Counters& c = shared.counters;
    switch (object->m_kind) {
        case Kind::kEngine: ++c.enginesRealized; break;
        case Kind::kOutputMix: ++c.mixesRealized; break;
        case Kind::kPlayer: ++c.playersRealized; break;
    }
    return SL_RESULT_SUCCESS;
}

SLresult Object::GetState(SLObjectItf self, SLuint32* state) {
    Object* object = From(self);
    if (!object || !state) return SL_RESULT_PARAMETER_INVALID;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    *state = object->m_state;
    return SL_RESULT_SUCCESS;
}

SLresult Object::GetInterface(SLObjectItf self, const SLInterfaceID iid, void* out) {
    Object* object = From(self);
    if (!object || !iid || !out) return SL_RESULT_PARAMETER_INVALID;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (!object->IsRealized()) return SL_RESULT_PRECONDITIONS_VIOLATED;
    return object->OnGetInterface(shared, iid, out);
}

void Object::Destroy(SLObjectItf self) {
    Object* object = From(self);
    if (!object) return;
    // Called without the mutex, since a player's OnDestroy locks it and then joins a thread that
    // needs it to finish. It also has to precede the delete, while the derived object is still
    // whole.
    object->OnDestroy();
    Shared& shared = State();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        Counters& c = shared.counters;
        switch (object->m_kind) {
            case Kind::kEngine: ++c.enginesDestroyed; break;
            case Kind::kOutputMix: ++c.mixesDestroyed; break;
            case Kind::kPlayer: ++c.playersDestroyed; break;
        }
        // The kind is recorded before the delete because it is read from the object itself.
        shared.destroyed.push_back(object->m_kind);
        shared.Changed();
    }
    delete object;
}

}  // namespace opensles

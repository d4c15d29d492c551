// The internal engine's emitters: creation, kills, the handle operations, the
// operations on all emitters of some groups, and the emitter pass.

#include "zun/src/DataObj.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderInterface.h"
#include "zun/src/DriverSourceInterface.h"
#include "zun/src/PriorityBankManager.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/TrackLimits.h"
#include "zun/src/ZunEngineInternal.h"

namespace zun {

namespace {

// Longest time step one emitter pass may take. After a 2 second stall the faders and emitters
// advance by 0.1 s instead of jumping; the other 1.9 s are dropped, not carried into the next
// pass.
constexpr float kMaxPassSeconds = 0.1f;

}  // namespace

// Looks the handle up and runs op while the read access is held, so KillEmitter(handle), which
// needs the write access to detach, cannot delete the emitter under op. Result is deduced from
// fallback, so the literal a caller passes fixes the type: 0.0f gives float, -1 gives int.
template <class Op, class Result>
Result ZunEngineInternal::WithEmitter(EmitterHandle& handle, Result fallback, Op op) {
    ReadAccess emitters(m_emitterAccess);
    EmitterObj* emitter = FindEmitter(handle);
    return emitter ? op(emitter) : fallback;
}

// The form for operations without an answer: a handle that finds no emitter makes the call a
// silent no-op.
template <class Op>
void ZunEngineInternal::WithEmitter(EmitterHandle& handle, Op op) {
    ReadAccess emitters(m_emitterAccess);
    if (EmitterObj* emitter = FindEmitter(handle)) op(emitter);
}

// Visits the merged emitters and then the pending ones, so an emitter created since the last pass
// is reached too. The emitter access stays held through the second walk; without it a pass could
// merge between the two walks and the moved emitters would be missed. The lock order, emitters
// before pending, is the one KillEmitter and UpdateEmitters use.
template <class Op>
void ZunEngineInternal::ForEachEmitter(uint32_t groupMask, Op op) {
    ReadAccess emitters(m_emitterAccess);
    for (auto& entry : m_emitters) {
        auto* emitter = static_cast<EmitterObj*>(entry.second);
        if (emitter->IsGroup(groupMask)) op(emitter);
    }
    ReadAccess pending(m_pendingEmitterAccess);
    for (auto& entry : m_pendingEmitters) {
        auto* emitter = static_cast<EmitterObj*>(entry.second);
        if (emitter->IsGroup(groupMask)) op(emitter);
    }
}

// Builds an emitter from a source in steps: cursor, driver voice, buffer size, object. The
// synchronous form opens the decoder cursor now and trusts its track parameters; the asynchronous
// form leaves the cursor null and works from those the source holds. Each failure gives back what
// was acquired so far, the voice to the driver and the cursor to the source, and returns the
// default handle.
EmitterHandle ZunEngineInternal::MakeEmitter(DataHandle& handle, int priority, void* driverParams, bool asynchronous) {
    // The data access is held until the emitter is in the pending container: a source
    // pass cannot destroy the source in between and miss the new emitter.
    ReadAccess data(m_dataAccess);
    DataObj* source = FindData(handle);
    // The source must be ready even for asynchronous creation; what that form defers is opening
    // the cursor, not loading the data.
    if (!source || !source->IsReady() || !source->GetStream() || !source->GetDecoder() || !m_driver) {
        return EmitterHandle();
    }

    DecoderCursorInterface* cursor = nullptr;
    TrackParams track = source->GetTrackParams();
    if (!asynchronous) {
        cursor = source->OpenCursor();
        if (!cursor) return EmitterHandle();
        track = cursor->GetTrackParams();
        // A track without channels would make the frame size below 0, so it is turned away before
        // a voice is requested.
        if (track.m_channels < 1) {
            source->CloseCursor(cursor);
            return EmitterHandle();
        }
    }
    DriverSourceInterface* voice = m_driver->CreateDriverSource(&track, driverParams, priority);
    if (!voice) {
        source->CloseCursor(cursor);
        return EmitterHandle();
    }

    // Bytes for one sample of every channel: 2 channels at 16 bits give 2 * 16 / 8 = 4. The cast
    // comes first so that the product is computed in 64 bits.
    int64_t frameBytes = static_cast<int64_t>(track.m_channels) * track.m_bitsPerSample / 8;
    int64_t size = 0;
    // When both voice and cursor can work by reference, the size spans the whole track instead of
    // a short buffer: 88200 samples at 16 bits give 176400 bytes. The kMaxEmitterBufferBytes cap
    // does not apply here, only the 32-bit limit further down. An asynchronous emitter has no
    // cursor yet and takes the other branch.
    if (cursor && voice->AllowBufferReference() && cursor->AllowBufferReference()) {
        size = static_cast<int64_t>(track.m_sampleCount) * track.m_bitsPerSample / 8;
    } else {
        // A quarter second, bounded whatever the source says of itself.
        size = track.m_sampleRate * frameBytes / 4;
        // For 48000 Hz stereo at 16 bits the size before the cap is 48000 * 4 / 4 = 48000 bytes.
        if (size > kMaxEmitterBufferBytes) size = kMaxEmitterBufferBytes;
    }
    // Rounds down so that the buffer holds whole frames. At 22050 Hz with 6-byte frames, 22050 * 6
    // / 4 = 33075 becomes 33072. The test keeps the remainder from dividing by zero.
    if (frameBytes > 0) size -= size % frameBytes;
    // The emitter takes its size as an int32_t, so a larger value is rejected here rather than cut
    // by the cast below.
    if (size <= 0 || size > INT32_MAX) {
        m_driver->DestroyDriverSource(voice);
        source->CloseCursor(cursor);
        return EmitterHandle();
    }

    EmitterObj* emitter = nullptr;
    {
        // Creation takes the write access of the pending container alone, so it need not wait for
        // the pass to finish walking m_emitters.
        WriteAccess pending(m_pendingEmitterAccess);
        // The id comes from m_emitters although the emitter is added to the pending container: one
        // source of ids serves both, and the later merge keeps them.
        int64_t id = m_emitters.GetFreeHandleId();
        emitter = new EmitterObj(id, priority, source->GetPriorityBankId(), static_cast<int32_t>(size), voice, cursor,
                                 source, asynchronous);
        if (!emitter) {
            m_driver->DestroyDriverSource(voice);
            source->CloseCursor(cursor);
            return EmitterHandle();
        }
        // Group, registration and slot are set before Add, so the emitter is complete once it can
        // be found. RegisterEmitter is undone by UnregisterEmitter in _KillEmitter.
        emitter->SetGroup(source->GetGroup());
        source->RegisterEmitter(id);
        emitter->SetSlot(TakeNextSlot());
        m_pendingEmitters.Add(emitter);
    }
    return MakeEmitterHandle(emitter);
}

EmitterHandle ZunEngineInternal::CreateEmitter(DataHandle& handle, int priority, void* driverParams) {
    return MakeEmitter(handle, priority, driverParams, false);
}

EmitterHandle ZunEngineInternal::CreateEmitterAsync(DataHandle& handle, int priority, void* driverParams) {
    return MakeEmitter(handle, priority, driverParams, true);
}

// Tears down an emitter that the caller has already detached from its container, with the data
// access held so that the source stays alive. Everything that still refers to the emitter is
// released before the final delete.
void ZunEngineInternal::_KillEmitter(EmitterObj* emitter) {
    // The kill by handle has done this once already under the write access; the kill from the pass
    // relies on this call.
    AdvanceSlotCounter(emitter->GetSlot());
    // The bank keeps a pointer to the emitter, which would dangle after the delete.
    if (m_banks && emitter->IsInBank()) m_banks->RemoveEmitter(emitter->GetBankId(), emitter);
    DriverSourceInterface* voice = emitter->GetDriverSource();
    // The voice goes back to the driver that made it; it is deleted directly when there is no
    // driver any more.
    if (voice) {
        if (m_driver) {
            m_driver->DestroyDriverSource(voice);
        } else {
            delete voice;
        }
    }
    emitter->CleanUp();

    // Takes the cursor out of the emitter, so that it is closed through the source that opened it.
    // It can be null, for example when an asynchronous emitter never got one.
    DecoderCursorInterface* cursor = emitter->DetachDecoderCursor();
    if (DataObj* source = emitter->GetSource()) {
        source->CloseCursor(cursor);
        source->UnregisterEmitter(emitter->GetId());
        // The source may just have lost its last emitter, so it is queued to be looked at later
        // instead of being dealt with here, in the middle of a kill.
        QueueForCheck(source);
    } else if (cursor) {
        // The stream cursor has to be fetched before its decoder cursor is deleted, since that is
        // where the pointer lives.
        StreamCursorInterface* streamCursor = cursor->GetStreamCursor();
        delete cursor;
        delete streamCursor;
    }
    delete emitter;
}

// For an emitter that is already out of its container, as in the last step of UpdateEmitters. Null
// is ignored.
void ZunEngineInternal::KillEmitter(EmitterObj* emitter) {
    if (!emitter) return;
    ReadAccess data(m_dataAccess);
    _KillEmitter(emitter);
}

void ZunEngineInternal::KillEmitter(EmitterHandle& handle) {
    // Data access first, held to the end: the source outlives the kill.
    ReadAccess data(m_dataAccess);
    Handlable* emitter = nullptr;
    {
        WriteAccess emitters(m_emitterAccess);
        // The whole handle is checked before anything is detached, because Detach looks at the id
        // alone.
        if (!FindEmitter(handle)) return;
        emitter = m_emitters.Detach(handle.GetId());
        if (!emitter) {
            // The emitter may not have been merged yet, in which case it is found in the pending
            // container.
            WriteAccess pending(m_pendingEmitterAccess);
            emitter = m_pendingEmitters.Detach(handle.GetId());
        }
        if (!emitter) return;
        // Cached pointers stop being trusted before the write access goes.
        AdvanceSlotCounter(emitter->GetSlot());
    }
    // Once detached, the emitter can no longer be looked up, so the driver and cursor work runs
    // without blocking other handle calls.
    _KillEmitter(static_cast<EmitterObj*>(emitter));
}

// Starts an emitter if its priority bank admits it. Without a bank manager nothing is played.
void ZunEngineInternal::Play(EmitterObj* emitter, bool loop, float fade) {
    if (!m_banks) return;
    int bank = emitter->GetBankId();
    // An emitter already in its bank leaves first, so a repeated Play competes afresh and does not
    // hold two places.
    if (emitter->IsInBank()) m_banks->RemoveEmitter(bank, emitter);
    // The bank can refuse the emitter, and then the request ends in an immediate stop without a
    // fade. The caller gets no error.
    if (!m_banks->AddEmitter(bank, emitter)) {
        emitter->SetInBank(false);
        emitter->Stop(0.0f);
        return;
    }
    // Playing an emitter that is already playing starts it over.
    if (emitter->IsPlaying()) emitter->Reset();
    emitter->Play(fade);
    emitter->SetLoop(loop);
}

// The emitter leaves its bank at once, before the fade is over, so with a 2 second fade its place
// is free while it can still be heard.
void ZunEngineInternal::Stop(EmitterObj* emitter, float fade) {
    if (m_banks && emitter->IsInBank()) m_banks->RemoveEmitter(emitter->GetBankId(), emitter);
    emitter->Stop(fade);
}

DataHandle ZunEngineInternal::GetData(EmitterHandle& handle) {
    return WithEmitter(handle, DataHandle(), [&](EmitterObj* e) {
        return e->GetSource() ? MakeDataHandle(e->GetSource()) : DataHandle();
    });
}

void ZunEngineInternal::SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill) {
    WithEmitter(handle, [&](EmitterObj* e) { e->SetAutoKillAfterDone(autoKill); });
}

void ZunEngineInternal::SetUserData(EmitterHandle& handle, int value) {
    WithEmitter(handle, [&](EmitterObj* e) { e->SetUserData(value); });
}

// -1 stands for an unknown handle, but it is also what an emitter with -1 stored answers.
int ZunEngineInternal::GetUserData(EmitterHandle& handle) {
    return WithEmitter(handle, -1, [](EmitterObj* e) { return static_cast<int>(e->GetUserData()); });
}

void ZunEngineInternal::SetGain(EmitterHandle& handle, float gain, float fade) {
    WithEmitter(handle, [&](EmitterObj* e) { e->SetGain(gain, fade); });
}

float ZunEngineInternal::GetGain(EmitterHandle& handle) {
    return WithEmitter(handle, 0.0f, [](EmitterObj* e) { return e->GetGain(); });
}

void ZunEngineInternal::SetLoop(EmitterHandle& handle, bool loop) {
    WithEmitter(handle, [&](EmitterObj* e) { e->SetLoop(loop); });
}

bool ZunEngineInternal::GetLoop(EmitterHandle& handle) {
    return WithEmitter(handle, false, [](EmitterObj* e) { return e->GetLoop(); });
}

void ZunEngineInternal::SetPitch(EmitterHandle& handle, float pitch, float fade) {
    WithEmitter(handle, [&](EmitterObj* e) { e->SetPitch(pitch, fade); });
}

float ZunEngineInternal::GetPitch(EmitterHandle& handle) {
    return WithEmitter(handle, 0.0f, [](EmitterObj* e) { return e->GetPitch(); });
}

void ZunEngineInternal::SetPriority(EmitterHandle& handle, int priority) {
    WithEmitter(handle, [&](EmitterObj* e) { e->SetPriority(priority); });
}

// An unknown handle answers 0, which can also be a real priority.
int ZunEngineInternal::GetPriority(EmitterHandle& handle) {
    return WithEmitter(handle, 0, [](EmitterObj* e) { return static_cast<int>(e->GetPriority()); });
}

void ZunEngineInternal::Play(EmitterHandle& handle, bool loop, float fade) {
    WithEmitter(handle, [&](EmitterObj* e) { Play(e, loop, fade); });
}

void ZunEngineInternal::Stop(EmitterHandle& handle, float fade) {
    WithEmitter(handle, [&](EmitterObj* e) { Stop(e, fade); });
}

void ZunEngineInternal::Pause(EmitterHandle& handle, float fade) {
    WithEmitter(handle, [&](EmitterObj* e) { e->Pause(fade); });
}

void ZunEngineInternal::Resume(EmitterHandle& handle, float fade) {
    WithEmitter(handle, [&](EmitterObj* e) { e->Resume(fade); });
}

void ZunEngineInternal::SetGroup(EmitterHandle& handle, int group) {
    // An index outside the range falls back to group 0 instead of being refused, which keeps the
    // emitter on a real gain fader.
    if (group < 0 || group >= kGroupCount) group = 0;
    WithEmitter(handle, [&](EmitterObj* e) { e->SetGroup(group); });
}

int ZunEngineInternal::GetGroup(EmitterHandle& handle) {
    return WithEmitter(handle, 0, [](EmitterObj* e) { return static_cast<int>(e->GetGroup()); });
}

float ZunEngineInternal::GetPlayCursor(EmitterHandle& handle) {
    return WithEmitter(handle, 0.0f, [](EmitterObj* e) { return e->GetPlayCursor(); });
}

bool ZunEngineInternal::SetPlayCursor(EmitterHandle& handle, float seconds) {
    return WithEmitter(handle, false, [&](EmitterObj* e) {
        DataObj* source = e->GetSource();
        // Seeking is refused for native music, whatever the position, and for a source that is not
        // ready.
        if (!source || !source->IsReady() || source->GetDecoderType() == DecoderInterface::TYPE_NATIVE) return false;
        return e->SetPlayCursor(seconds);
    });
}

bool ZunEngineInternal::IsReady(EmitterHandle& handle) {
    return WithEmitter(handle, false, [](EmitterObj* e) { return e->IsReady(); });
}

bool ZunEngineInternal::IsValid(EmitterHandle& handle) {
    // Finding the emitter is the whole test; its state does not matter.
    return WithEmitter(handle, false, [](EmitterObj*) { return true; });
}

bool ZunEngineInternal::IsAlive(EmitterHandle& handle) {
    return WithEmitter(handle, false, [](EmitterObj* e) { return e->IsAlive(); });
}

bool ZunEngineInternal::IsPlaying(EmitterHandle& handle) {
    return WithEmitter(handle, false, [](EmitterObj* e) { return e->IsPlaying(); });
}

// An unknown handle gives false, so an emitter that has been killed is not reported as done.
// IsValid tells the two apart.
bool ZunEngineInternal::IsDone(EmitterHandle& handle) {
    return WithEmitter(handle, false, [](EmitterObj* e) { return e->IsDone(); });
}

int ZunEngineInternal::GetStatus(EmitterHandle& handle) {
    return WithEmitter(handle, 0, [](EmitterObj* e) { return static_cast<int>(e->GetStatus()); });
}

void ZunEngineInternal::SetDSPEmitterParameter(EmitterHandle& handle, int id, const char* text) {
    WithEmitter(handle, [&](EmitterObj* e) { e->SetDSPParameter(id, text); });
}

bool ZunEngineInternal::SetInteractiveMusicState(EmitterHandle& handle, const char* name) {
    return WithEmitter(handle, false, [&](EmitterObj* e) {
        DataObj* source = e->GetSource();
        // The reverse of the test in SetPlayCursor: named music states exist for native music
        // alone.
        if (!source || !source->IsReady() || source->GetDecoderType() != DecoderInterface::TYPE_NATIVE) return false;
        return e->SetInteractiveMusicState(name);
    });
}

void ZunEngineInternal::Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z) {
    // Id 8 is the position, the same id Get3DEmitterPosition reads back; velocity uses 9 and
    // direction 10.
    WithEmitter(handle, [&](EmitterObj* e) { e->Set3DParameter3f(8, x, y, z); });
}

void ZunEngineInternal::Set3DEmitterVelocity(EmitterHandle& handle, float x, float y, float z) {
    WithEmitter(handle, [&](EmitterObj* e) { e->Set3DParameter3f(9, x, y, z); });
}

void ZunEngineInternal::Set3DEmitterDirection(EmitterHandle& handle, float x, float y, float z) {
    WithEmitter(handle, [&](EmitterObj* e) { e->Set3DParameter3f(10, x, y, z); });
}

// Applies the whole struct with a single lookup. The list mirrors Get3DEmitterParameters, so a
// field added to one belongs in the other as well, or it will not survive a get and set round
// trip.
void ZunEngineInternal::Set3DEmitterParameters(EmitterHandle& handle, const Zun3DEmitterParameters& p) {
    WithEmitter(handle, [&](EmitterObj* e) {
        e->Set3DParameteri(ZUN_3D_RELATIVE, p.m_relative);
        e->Set3DParameterf(ZUN_3D_MAX_DISTANCE, p.m_maxDistance);
        e->Set3DParameterf(ZUN_3D_REFERENCE_DISTANCE, p.m_referenceDistance);
        e->Set3DParameterf(ZUN_3D_ROLLOFF, p.m_rolloff);
        e->Set3DParameterf(ZUN_3D_INNER_CONE, p.m_innerCone);
        e->Set3DParameterf(ZUN_3D_OUTER_CONE, p.m_outerCone);
        e->Set3DParameterf(ZUN_3D_OUTER_CONE_GAIN, p.m_outerConeGain);
        e->Set3DParameterf(7, p.m_spare);
        e->Set3DParameterfv(ZUN_3D_POSITION, p.m_position);
        e->Set3DParameterfv(ZUN_3D_VELOCITY, p.m_velocity);
        e->Set3DParameterfv(ZUN_3D_DIRECTION, p.m_direction);
    });
}

void ZunEngineInternal::Set3DEmitterParameterf(EmitterHandle& handle, int id, float value) {
    WithEmitter(handle, [&](EmitterObj* e) { e->Set3DParameterf(id, value); });
}

void ZunEngineInternal::Set3DEmitterParameteri(EmitterHandle& handle, int id, int value) {
    WithEmitter(handle, [&](EmitterObj* e) { e->Set3DParameteri(id, value); });
}

void ZunEngineInternal::Get3DEmitterPosition(EmitterHandle& handle, float& x, float& y, float& z) {
    WithEmitter(handle, [&](EmitterObj* e) {
        // Starts from the caller's values, so a component the getter does not write comes back
        // unchanged.
        float v[3] = {x, y, z};
        e->Get3DParameterfv(8, v);
        x = v[0], y = v[1], z = v[2];
    });
}

void ZunEngineInternal::Get3DEmitterVelocity(EmitterHandle& handle, float& x, float& y, float& z) {
    WithEmitter(handle, [&](EmitterObj* e) {
        float v[3] = {x, y, z};
        e->Get3DParameterfv(9, v);
        x = v[0], y = v[1], z = v[2];
    });
}

void ZunEngineInternal::Get3DEmitterDirection(EmitterHandle& handle, float& x, float& y, float& z) {
    WithEmitter(handle, [&](EmitterObj* e) {
        float v[3] = {x, y, z};
        e->Get3DParameterfv(10, v);
        x = v[0], y = v[1], z = v[2];
    });
}

// Writes straight into the caller's struct; an unknown handle leaves it as it was.
void ZunEngineInternal::Get3DEmitterParameters(EmitterHandle& handle, Zun3DEmitterParameters& p) {
    WithEmitter(handle, [&](EmitterObj* e) {
        e->Get3DParameteri(ZUN_3D_RELATIVE, p.m_relative);
        e->Get3DParameterf(ZUN_3D_MAX_DISTANCE, p.m_maxDistance);
        e->Get3DParameterf(ZUN_3D_REFERENCE_DISTANCE, p.m_referenceDistance);
        e->Get3DParameterf(ZUN_3D_ROLLOFF, p.m_rolloff);
        e->Get3DParameterf(ZUN_3D_INNER_CONE, p.m_innerCone);
        e->Get3DParameterf(ZUN_3D_OUTER_CONE, p.m_outerCone);
        e->Get3DParameterf(ZUN_3D_OUTER_CONE_GAIN, p.m_outerConeGain);
        e->Get3DParameterf(7, p.m_spare);
        e->Get3DParameterfv(ZUN_3D_POSITION, p.m_position);
        e->Get3DParameterfv(ZUN_3D_VELOCITY, p.m_velocity);
        e->Get3DParameterfv(ZUN_3D_DIRECTION, p.m_direction);
    });
}

void ZunEngineInternal::Get3DEmitterParameterf(EmitterHandle& handle, int id, float& value) {
    WithEmitter(handle, [&](EmitterObj* e) { e->Get3DParameterf(id, value); });
}

void ZunEngineInternal::Get3DEmitterParameteri(EmitterHandle& handle, int id, int& value) {
    WithEmitter(handle, [&](EmitterObj* e) {
        // The getter fills an int32_t, and the caller's value is replaced only if the getter
        // succeeds.
        int32_t v = value;
        if (e->Get3DParameteri(id, v)) value = v;
    });
}

void ZunEngineInternal::RegisterForEmitterStateChangeNotification(EmitterHandle& handle, EmitterStateCallback callback,
                                                                  void* user) {
    WithEmitter(handle, [&](EmitterObj* e) { e->RegisterStateChangedCallback(callback, user); });
}

void ZunEngineInternal::UnregisterForEmitterStateChangeNotification(EmitterHandle& handle) {
    WithEmitter(handle, [](EmitterObj* e) { e->UnregisterStateChangedCallback(); });
}

void ZunEngineInternal::PlayAllEmitters(uint32_t groupMask, float fade) {
    // Each emitter keeps the loop setting last requested for it. Going through Play means the
    // banks decide here too, so some emitters may be refused.
    ForEachEmitter(groupMask, [&](EmitterObj* e) { Play(e, e->GetLoopRequested(), fade); });
}

void ZunEngineInternal::StopAllEmitters(uint32_t groupMask, float fade) {
    ForEachEmitter(groupMask, [&](EmitterObj* e) { Stop(e, fade); });
}

void ZunEngineInternal::PauseAllEmitters(uint32_t groupMask, float fade) {
    // Unlike stopping, pausing does not take the emitters out of their banks.
    ForEachEmitter(groupMask, [&](EmitterObj* e) { e->Pause(fade); });
}

void ZunEngineInternal::ResumeAllEmitters(uint32_t groupMask, float fade) {
    ForEachEmitter(groupMask, [&](EmitterObj* e) { e->Resume(fade); });
}

// Returns how many handles were written, not how many emitters exist: with 10 emitters and max 4
// the answer is 4.
int ZunEngineInternal::GetAllEmitters(EmitterHandle* handles, int max) {
    if (!handles || max <= 0) return 0;
    int count = 0;
    ForEachEmitter(kAllGroups, [&](EmitterObj* e) {
        if (count < max) handles[count++] = MakeEmitterHandle(e);
    });
    return count;
}

// One pass in four stages, each with its own locks: advance the faders, merge pending emitters,
// update them all, then kill the finished ones. The engine mutex is released before the container
// accesses are taken.
void ZunEngineInternal::UpdateEmitters(float dt) {
    // A copy made under the engine mutex, so the walk can run without it and every emitter in this
    // pass sees the same gains.
    float modifiers[kGroupCount];
    {
        MutexLock lock(m_engineMutex);
        // A suspended engine stops here: fades stand still, new emitters stay pending and finished
        // ones are not removed.
        if (m_suspendCount > 0) return;
        // Written as a negation so that NaN becomes 0 as well; the pass still runs with a zero
        // step.
        if (!(dt > 0.0f)) dt = 0.0f;
        if (dt > kMaxPassSeconds) dt = kMaxPassSeconds;
        Update3D();
        UpdateDSP(dt);
        m_masterFader.Advance(dt);
        float master = m_masterFader.GetValue();
        for (int group = 0; group < kGroupCount; ++group) {
            m_groupFaders[group].Advance(dt);
            // Master and group gains multiply: a master of 0.5 and a group at 0.8 give 0.4.
            m_groupModifiers[group] = master * m_groupFaders[group].GetValue();
            modifiers[group] = m_groupModifiers[group];
        }
    }
    {
        // Both write accesses are held together, so no reader can catch an emitter missing from
        // both containers or present in both.
        WriteAccess emitters(m_emitterAccess);
        WriteAccess pending(m_pendingEmitterAccess);
        if (!m_pendingEmitters.Empty()) {
            m_emitters.Merge(m_pendingEmitters);
            // The emitters belong to m_emitters now, so the pending container just drops its
            // entries.
            m_pendingEmitters.Forget();
        }
    }
    {
        ReadAccess emitters(m_emitterAccess);
        for (auto& entry : m_emitters) {
            auto* emitter = static_cast<EmitterObj*>(entry.second);
            int group = emitter->GetGroup();
            // An emitter whose group has no fader is silenced rather than read past the array.
            emitter->SetGainModifier(group >= 0 && group < kGroupCount ? modifiers[group] : 0.0f);
            emitter->Update(dt);
        }
        for (auto& entry : m_emitters) {
            // Ids are kept instead of pointers, because the read access ends before the removal
            // and a handle call may kill an emitter in between.
            if (static_cast<EmitterObj*>(entry.second)->ShouldDie()) m_dying.push_back(entry.first);
        }
        if (m_banks) m_banks->Update();
    }
    // With nothing to remove, the pass ends without asking for the write access.
    if (m_dying.empty()) return;
    WriteAccess emitters(m_emitterAccess);
    for (auto it = m_dying.rbegin(); it != m_dying.rend(); ++it) {
        // Detach gives null for an emitter that has meanwhile been killed by handle, and it is
        // skipped.
        if (Handlable* emitter = m_emitters.Detach(*it)) KillEmitter(static_cast<EmitterObj*>(emitter));
    }
    // The list is a member that outlives the pass; ids left in it would be tried again next time.
    m_dying.clear();
}

}  // namespace zun

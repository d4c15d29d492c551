// The façade's forwarding: each method calls the internal engine's method of the same
// name, or answers with its neutral value when there is no internal engine.

#include "zun/src/ZunEngine.h"

namespace zun {

// The pointer is tested and then used without a lock, here and in the methods below, so none of
// them may overlap DestroyZunEngine.
int ZunEngine::RegisterStreamType(StreamFactory factory) {
    return m_internal ? m_internal->RegisterStreamType(factory) : -1;
}

// Decoder types are numbered separately from stream types: 0 is raw here but memory there, so the
// two ids cannot be swapped.
int ZunEngine::RegisterDecoderType(DecoderFactory factory) {
    return m_internal ? m_internal->RegisterDecoderType(factory) : -1;
}

// Both parameter pointers are untyped and passed on as they are; what they point to has to suit
// the stream and decoder types given beside them.
DataHandle ZunEngine::LoadDataSource(int streamType, void* streamParams, int decoderType, void* decoderParams, int group) {
    return m_internal ? m_internal->LoadDataSource(streamType, streamParams, decoderType, decoderParams, group) : DataHandle();
}

// The handle can be returned before the data is ready. Until IsReady(handle) is true,
// CreateEmitter and CreateEmitterAsync both answer with the invalid handle.
DataHandle ZunEngine::LoadDataSourceAsync(int streamType, void* streamParams, int decoderType, void* decoderParams, int group, int flags) {
    return m_internal ? m_internal->LoadDataSourceAsync(streamType, streamParams, decoderType, decoderParams, group, flags) : DataHandle();
}

// Without an internal engine the result is the invalid handle, not the one passed in, so assigning
// it back to the same variable would lose the original.
DataHandle ZunEngine::ConvertToRawSource(DataHandle& handle) {
    return m_internal ? m_internal->ConvertToRawSource(handle) : DataHandle();
}

DataHandle ZunEngine::ConvertToRamBufferSource(DataHandle& handle) {
    return m_internal ? m_internal->ConvertToRamBufferSource(handle) : DataHandle();
}

void ZunEngine::SetUserData(DataHandle& handle, int value) {
    if (m_internal) m_internal->SetUserData(handle, value);
}

// -1 does not prove that the engine is absent, since SetUserData can store that value too.
int ZunEngine::GetUserData(DataHandle& handle) {
    return m_internal ? m_internal->GetUserData(handle) : -1;
}

// A new emitter is given the bank id its source has at that moment, so set it before creating the
// emitters that are to compete in that bank.
void ZunEngine::SetPriorityBankId(DataHandle& handle, int bank) {
    if (m_internal) m_internal->SetPriorityBankId(handle, bank);
}

void ZunEngine::SetUid(DataHandle& handle, int uid) {
    if (m_internal) m_internal->SetUid(handle, uid);
}

int ZunEngine::GetUid(DataHandle& handle) {
    return m_internal ? m_internal->GetUid(handle) : -1;
}

void ZunEngine::ReleaseDatasource(DataHandle& handle) {
    if (m_internal) m_internal->ReleaseDatasource(handle);
}

// The overload is chosen by argument type: a plain integer lands here and is taken as a mask of
// groups, not as the id of one source.
void ZunEngine::ReleaseDatasource(uint32_t groupMask) {
    if (m_internal) m_internal->ReleaseDatasource(groupMask);
}

// 0 can mean a source without emitters as well as no engine.
int ZunEngine::GetEmitterHandles(DataHandle& handle, EmitterHandle* handles, int max) {
    return m_internal ? m_internal->GetEmitterHandles(handle, handles, max) : 0;
}

int ZunEngine::GetAllDataSources(DataHandle* handles, int max) {
    return m_internal ? m_internal->GetAllDataSources(handles, max) : 0;
}

bool ZunEngine::IsReady(DataHandle& handle) {
    return m_internal ? m_internal->IsReady(handle) : false;
}

bool ZunEngine::IsValid(DataHandle& handle) {
    return m_internal ? m_internal->IsValid(handle) : false;
}

float ZunEngine::GetDuration(DataHandle& handle) {
    return m_internal ? m_internal->GetDuration(handle) : 0.0f;
}

// Opens the decoder cursor before returning, so that cost falls on the calling thread. The invalid
// handle also comes back when the source is not ready, its track has no channels or the driver
// gives no voice. Creating an emitter does not play it; that takes a call to Play.
EmitterHandle ZunEngine::CreateEmitter(DataHandle& handle, int priority, void* driverParams) {
    return m_internal ? m_internal->CreateEmitter(handle, priority, driverParams) : EmitterHandle();
}

// Returns without opening a cursor, sizing the voice and buffer from the track parameters the
// source already holds.
EmitterHandle ZunEngine::CreateEmitterAsync(DataHandle& handle, int priority, void* driverParams) {
    return m_internal ? m_internal->CreateEmitterAsync(handle, priority, driverParams) : EmitterHandle();
}

void ZunEngine::SetUserData(EmitterHandle& handle, int value) {
    if (m_internal) m_internal->SetUserData(handle, value);
}

int ZunEngine::GetUserData(EmitterHandle& handle) {
    return m_internal ? m_internal->GetUserData(handle) : -1;
}

// The voice is destroyed before the call returns, so a running fade is cut off. For a soft ending,
// use Stop with a fade.
void ZunEngine::KillEmitter(EmitterHandle& handle) {
    if (m_internal) m_internal->KillEmitter(handle);
}

DataHandle ZunEngine::GetData(EmitterHandle& handle) {
    return m_internal ? m_internal->GetData(handle) : DataHandle();
}

// Removal is left to the update pass, so a finished emitter stays until the next one, and for as
// long as the engine is suspended.
void ZunEngine::SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill) {
    if (m_internal) m_internal->SetAutoKillAfterDone(handle, autoKill);
}

// This gain belongs to the emitter alone. The update pass hands over the product of master and
// group gain separately, so changing those does not overwrite it.
void ZunEngine::SetGain(EmitterHandle& handle, float gain, float fade) {
    if (m_internal) m_internal->SetGain(handle, gain, fade);
}

float ZunEngine::GetGain(EmitterHandle& handle) {
    return m_internal ? m_internal->GetGain(handle) : 0.0f;
}

// Play sets the loop flag from its own argument, so a value set here before Play is replaced by
// it.
void ZunEngine::SetLoop(EmitterHandle& handle, bool loop) {
    if (m_internal) m_internal->SetLoop(handle, loop);
}

bool ZunEngine::GetLoop(EmitterHandle& handle) {
    return m_internal ? m_internal->GetLoop(handle) : false;
}

void ZunEngine::SetPitch(EmitterHandle& handle, float pitch, float fade) {
    if (m_internal) m_internal->SetPitch(handle, pitch, fade);
}

float ZunEngine::GetPitch(EmitterHandle& handle) {
    return m_internal ? m_internal->GetPitch(handle) : 0.0f;
}

void ZunEngine::SetPriority(EmitterHandle& handle, int priority) {
    if (m_internal) m_internal->SetPriority(handle, priority);
}

// Absence has two answers: kNoPriority without an internal engine, but 0 for a handle the engine
// does not know.
int ZunEngine::GetPriority(EmitterHandle& handle) {
    return m_internal ? m_internal->GetPriority(handle) : kNoPriority;
}

// Nothing is returned even if the priority bank refuses the emitter; IsPlaying shows whether it
// started.
void ZunEngine::Play(EmitterHandle& handle, bool loop, float fade) {
    if (m_internal) m_internal->Play(handle, loop, fade);
}

// Gives up the emitter's place in its bank, so playing it again means being admitted anew.
void ZunEngine::Stop(EmitterHandle& handle, float fade) {
    if (m_internal) m_internal->Stop(handle, fade);
}

void ZunEngine::Pause(EmitterHandle& handle, float fade) {
    if (m_internal) m_internal->Pause(handle, fade);
}

// Does not go back through the priority bank as Play does, because Pause did not take the emitter
// out of it.
void ZunEngine::Resume(EmitterHandle& handle, float fade) {
    if (m_internal) m_internal->Resume(handle, fade);
}

// The gain of the new group reaches the emitter with the next update pass, which reads the group
// afresh each time.
void ZunEngine::SetGroup(EmitterHandle& handle, int group) {
    if (m_internal) m_internal->SetGroup(handle, group);
}

int ZunEngine::GetGroup(EmitterHandle& handle) {
    return m_internal ? m_internal->GetGroup(handle) : 0;
}

float ZunEngine::GetPlayCursor(EmitterHandle& handle) {
    return m_internal ? m_internal->GetPlayCursor(handle) : 0.0f;
}

// False also covers native music, which cannot be moved this way, and a source that is not ready.
bool ZunEngine::SetPlayCursor(EmitterHandle& handle, float seconds) {
    return m_internal ? m_internal->SetPlayCursor(handle, seconds) : false;
}

bool ZunEngine::IsReady(EmitterHandle& handle) {
    return m_internal ? m_internal->IsReady(handle) : false;
}

// Turns false once the emitter is killed, whether by KillEmitter or by the update pass, so a kept
// handle can be tested before use.
bool ZunEngine::IsValid(EmitterHandle& handle) {
    return m_internal ? m_internal->IsValid(handle) : false;
}

bool ZunEngine::IsAlive(EmitterHandle& handle) {
    return m_internal ? m_internal->IsAlive(handle) : false;
}

bool ZunEngine::IsPlaying(EmitterHandle& handle) {
    return m_internal ? m_internal->IsPlaying(handle) : false;
}

// True without an engine, so a loop waiting for the end of a sound does not hang. A handle that no
// longer finds its emitter gives false instead, so such a loop should test IsValid too.
bool ZunEngine::IsDone(EmitterHandle& handle) {
    return m_internal ? m_internal->IsDone(handle) : true;
}

int ZunEngine::GetStatus(EmitterHandle& handle) {
    return m_internal ? m_internal->GetStatus(handle) : 0;
}

void ZunEngine::SetDSPEmitterParameter(EmitterHandle& handle, int id, const char* text) {
    if (m_internal) m_internal->SetDSPEmitterParameter(handle, id, text);
}

// True is possible for native music alone; other sources are refused before the name is looked at.
bool ZunEngine::SetInteractiveMusicState(EmitterHandle& handle, const char* name) {
    return m_internal ? m_internal->SetInteractiveMusicState(handle, name) : false;
}

void ZunEngine::Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z) {
    if (m_internal) m_internal->Set3DEmitterPosition(handle, x, y, z);
}

void ZunEngine::Set3DEmitterVelocity(EmitterHandle& handle, float x, float y, float z) {
    if (m_internal) m_internal->Set3DEmitterVelocity(handle, x, y, z);
}

void ZunEngine::Set3DEmitterDirection(EmitterHandle& handle, float x, float y, float z) {
    if (m_internal) m_internal->Set3DEmitterDirection(handle, x, y, z);
}

// Overwrites every 3D value of the emitter, position, velocity and direction included. To change a
// few, read the struct with Get3DEmitterParameters first.
void ZunEngine::Set3DEmitterParameters(EmitterHandle& handle, const Zun3DEmitterParameters& parameters) {
    if (m_internal) m_internal->Set3DEmitterParameters(handle, parameters);
}

void ZunEngine::Set3DEmitterParameterf(EmitterHandle& handle, int id, float value) {
    if (m_internal) m_internal->Set3DEmitterParameterf(handle, id, value);
}

void ZunEngine::Set3DEmitterParameteri(EmitterHandle& handle, int id, int value) {
    if (m_internal) m_internal->Set3DEmitterParameteri(handle, id, value);
}

// Give x, y and z values beforehand: they are read as starting values, and they stay as they are
// when the handle finds nothing or there is no engine.
void ZunEngine::Get3DEmitterPosition(EmitterHandle& handle, float& x, float& y, float& z) {
    if (m_internal) m_internal->Get3DEmitterPosition(handle, x, y, z);
}

void ZunEngine::Get3DEmitterVelocity(EmitterHandle& handle, float& x, float& y, float& z) {
    if (m_internal) m_internal->Get3DEmitterVelocity(handle, x, y, z);
}

void ZunEngine::Get3DEmitterDirection(EmitterHandle& handle, float& x, float& y, float& z) {
    if (m_internal) m_internal->Get3DEmitterDirection(handle, x, y, z);
}

// The struct is left untouched without an engine or for an unknown handle, and no return value
// says so.
void ZunEngine::Get3DEmitterParameters(EmitterHandle& handle, Zun3DEmitterParameters& parameters) {
    if (m_internal) m_internal->Get3DEmitterParameters(handle, parameters);
}

void ZunEngine::Get3DEmitterParameterf(EmitterHandle& handle, int id, float& value) {
    if (m_internal) m_internal->Get3DEmitterParameterf(handle, id, value);
}

void ZunEngine::Get3DEmitterParameteri(EmitterHandle& handle, int id, int& value) {
    if (m_internal) m_internal->Get3DEmitterParameteri(handle, id, value);
}

// The handles are a snapshot; an emitter can be killed as soon as the call returns, so later calls
// may find nothing behind one.
int ZunEngine::GetAllEmitters(EmitterHandle* handles, int max) {
    return m_internal ? m_internal->GetAllEmitters(handles, max) : 0;
}

// The mask can name several groups at once, whereas SetGroup takes a single index from 0 to
// kGroupCount - 1. Each emitter keeps the loop setting requested for it.
void ZunEngine::PlayAllEmitters(uint32_t groupMask, float fade) {
    if (m_internal) m_internal->PlayAllEmitters(groupMask, fade);
}

void ZunEngine::StopAllEmitters(uint32_t groupMask, float fade) {
    if (m_internal) m_internal->StopAllEmitters(groupMask, fade);
}

void ZunEngine::PauseAllEmitters(uint32_t groupMask, float fade) {
    if (m_internal) m_internal->PauseAllEmitters(groupMask, fade);
}

void ZunEngine::ResumeAllEmitters(uint32_t groupMask, float fade) {
    if (m_internal) m_internal->ResumeAllEmitters(groupMask, fade);
}

// Heard through the update pass, which advances the fade and multiplies the result into every
// group, so a fade does not progress while the engine is suspended.
void ZunEngine::SetMasterGain(float gain, float fade) {
    if (m_internal) m_internal->SetMasterGain(gain, fade);
}

// 0 is also the answer of an engine that is faded out completely.
float ZunEngine::GetMasterGain() {
    return m_internal ? m_internal->GetMasterGain() : 0.0f;
}

// Each group has a fader of its own, and the master gain is multiplied on top rather than
// replaced.
void ZunEngine::SetGroupGain(uint32_t groupMask, float gain, float fade) {
    if (m_internal) m_internal->SetGroupGain(groupMask, gain, fade);
}

// Takes one group index, not the mask that SetGroupGain takes.
float ZunEngine::GetGroupGain(int group) {
    return m_internal ? m_internal->GetGroupGain(group) : 0.0f;
}

void ZunEngine::Set3DListenerPosition(float x, float y, float z) {
    if (m_internal) m_internal->Set3DListenerPosition(x, y, z);
}

void ZunEngine::Set3DListenerVelocity(float x, float y, float z) {
    if (m_internal) m_internal->Set3DListenerVelocity(x, y, z);
}

void ZunEngine::Set3DListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    if (m_internal) m_internal->Set3DListenerOrientation(atX, atY, atZ, upX, upY, upZ);
}

// The references are not written without an internal engine, so they need values beforehand; the
// other getters that return through references behave the same way.
void ZunEngine::Get3DListenerPosition(float& x, float& y, float& z) {
    if (m_internal) m_internal->Get3DListenerPosition(x, y, z);
}

void ZunEngine::Get3DListenerVelocity(float& x, float& y, float& z) {
    if (m_internal) m_internal->Get3DListenerVelocity(x, y, z);
}

void ZunEngine::Get3DListenerOrientation(float& atX, float& atY, float& atZ, float& upX, float& upY, float& upZ) {
    if (m_internal) m_internal->Get3DListenerOrientation(atX, atY, atZ, upX, upY, upZ);
}

void ZunEngine::Set3DGeneralParameter(const Zun3DGeneralParameters& parameters) {
    if (m_internal) m_internal->Set3DGeneralParameter(parameters);
}

void ZunEngine::Get3DGeneralParameter(Zun3DGeneralParameters& parameters) {
    if (m_internal) m_internal->Get3DGeneralParameter(parameters);
}

void ZunEngine::Set3DGeneralParameterf(int id, float value) {
    if (m_internal) m_internal->Set3DGeneralParameterf(id, value);
}

void ZunEngine::Get3DGeneralParameterf(int id, float& value) {
    if (m_internal) m_internal->Get3DGeneralParameterf(id, value);
}

void ZunEngine::Set3DGeneralParameteri(int id, int value) {
    if (m_internal) m_internal->Set3DGeneralParameteri(id, value);
}

void ZunEngine::Get3DGeneralParameteri(int id, int& value) {
    if (m_internal) m_internal->Get3DGeneralParameteri(id, value);
}

void ZunEngine::SetDSPGeneralParameter(const ZunDSPGeneralParameters& parameters) {
    if (m_internal) m_internal->SetDSPGeneralParameter(parameters);
}

void ZunEngine::GetDSPGeneralParameter(ZunDSPGeneralParameters& parameters) {
    if (m_internal) m_internal->GetDSPGeneralParameter(parameters);
}

void ZunEngine::SetDSPGeneralParameteri(const char* busName, int id, int value) {
    if (m_internal) m_internal->SetDSPGeneralParameteri(busName, id, value);
}

void ZunEngine::SetDSPGeneralParameterf(const char* busName, int id, float value) {
    if (m_internal) m_internal->SetDSPGeneralParameterf(busName, id, value);
}

void ZunEngine::GetDSPGeneralParameteri(const char* busName, int id, int& value) {
    if (m_internal) m_internal->GetDSPGeneralParameteri(busName, id, value);
}

void ZunEngine::GetDSPGeneralParameterf(const char* busName, int id, float& value) {
    if (m_internal) m_internal->GetDSPGeneralParameterf(busName, id, value);
}

// The text is a non-const pointer, so the callee is free to write into it; pass a writable buffer,
// not a string literal.
void ZunEngine::SetStaticBusRouting(char* text) {
    if (m_internal) m_internal->SetStaticBusRouting(text);
}

void ZunEngine::SetDynamicBusRouting(char* text) {
    if (m_internal) m_internal->SetDynamicBusRouting(text);
}

void ZunEngine::SetRoutingVolume(const char* sourceBus, const char* targetBus, int routingType, float dry, float wet, float fade) {
    if (m_internal) m_internal->SetRoutingVolume(sourceBus, targetBus, routingType, dry, wet, fade);
}

void ZunEngine::SetSFXPresetActive(int preset, bool active, float fade) {
    if (m_internal) m_internal->SetSFXPresetActive(preset, active, fade);
}

// -1 is kept for a missing engine here, while SetOutputMode answers 0 in the same case.
int ZunEngine::GetOutputMode() {
    return m_internal ? m_internal->GetOutputMode() : -1;
}

int ZunEngine::SetOutputMode(ZunOutputMode mode) {
    return m_internal ? m_internal->SetOutputMode(mode) : 0;
}

// The bank is consulted when an emitter is played, where it can turn the emitter away.
bool ZunEngine::SetPriorityBank(int bank, int minPriority, int maxVoices, int behavior) {
    return m_internal ? m_internal->SetPriorityBank(bank, minPriority, maxVoices, behavior) : false;
}

int ZunEngine::SetMicrophoneCallback(RecordedAudioReceptor* receptor) {
    return m_internal ? m_internal->SetMicrophoneCallback(receptor) : 0;
}

void ZunEngine::RemoveMicrophoneCallback() {
    if (m_internal) m_internal->RemoveMicrophoneCallback();
}

bool ZunEngine::RegisterExternalDataGenerator(MinibusDataGeneratorInterface* generator, const char* busName) {
    return m_internal ? m_internal->RegisterExternalDataGenerator(generator, busName) : false;
}

void ZunEngine::UnregisterExternalDataGenerator(MinibusDataGeneratorInterface* generator) {
    if (m_internal) m_internal->UnregisterExternalDataGenerator(generator);
}

void ZunEngine::PrintDebug() {
    if (m_internal) m_internal->PrintDebug();
}

// Without an internal engine the struct keeps what it held, so clear it before the call.
void ZunEngine::GetDebugInfo(ZunEngineDebugInfo& info) {
    if (m_internal) m_internal->GetDebugInfo(info);
}

// Being empty, it cannot advance time a second time beside the update thread, so a caller with its
// own frame loop may call it without speeding up fades.
void ZunEngine::Update(float) {}

void ZunEngine::UpdateSources() {}

// The real pass is the internal engine's method of the same name, which takes the time step.
void ZunEngine::UpdateEmitters(float) {}

// The callback is dropped here although the internal engine can store one on an emitter. Callers
// that need to follow the state poll GetStatus or IsPlaying.
void ZunEngine::RegisterForEmitterStateChangeNotification(EmitterHandle&, EmitterStateCallback, void*) {}

void ZunEngine::UnregisterForEmitterStateChangeNotification(EmitterHandle&) {}

}  // namespace zun

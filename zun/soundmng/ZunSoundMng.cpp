/*
 * Keeps the table of sounds and turns script calls into engine calls on their emitters. loadSnd
 * only fills a record; playSnd loads the data when it is missing, creates an emitter and clears
 * m_done, and update reports the sound once its instances are done. The volume, pitch, group and
 * stop calls look up a sound's instances afresh each time, as the records hold no emitters. An id
 * is an index into the table and stays valid because records are never erased. The constructor
 * installs the file hooks before it starts the engine.
 */
#include "zun/soundmng/ZunSoundMng.h"

#include "platform/engine/Log.h"
#include "platform/engine/ScriptEngine.h"
#include "zun/soundmng/SoundMngUpdater.h"
#include "zun/soundmng/ZunFileSystem.h"
#include "zun/src/FileSystemInterface.h"
#include "zun/src/ZunEngine.h"
#include "zun/src/ZunUtils.h"

namespace zun {

ZunSoundMng* ZunSoundMng::s_instance = nullptr;

namespace {

constexpr uint32_t kAllGroups = 0xFFFFFFFFu;
// A new music replaces the current one at once.
constexpr float kMusicChangeFade = 0.0f;

}  // namespace

ZunSoundMng* ZunSoundMng::sharedMng() {
    // Made once and kept for the whole process, never destroyed at exit: by then the Java
    // VM has stopped its threads, and the output writer, blocked in its next track call,
    // could never be joined by the engine's teardown.
    static ZunSoundMng* manager = new ZunSoundMng();
    return manager;
}

ZunSoundMng::ZunSoundMng() {
    // A file system that already exists keeps the hooks it has. The hooks go in ahead of
    // Initialize, so the engine starts with package access in place.
    if (!FileSystemInterface::m_instance) {
        FileSystemInterface::GetInstance();
        FileSystemInterface::m_IOFunc = ZunFileSystem::Hooks();
    }
    m_engine = ZunEngine::GetZunEngine();
    m_engine->Initialize();
    s_instance = this;
    SoundMngUpdater::s_instance = new SoundMngUpdater(this);
}

const ZunDataStruct* ZunSoundMng::record(int id) const {
    return inTable(id) ? &m_records[static_cast<size_t>(id)] : nullptr;
}

// The caller's array must hold kMaxInstances handles. A sound that has not been loaded yet gives
// 0, so the loops in the callers simply do nothing for it.
int ZunSoundMng::instances(const ZunDataStruct& record, EmitterHandle* handles) {
    if (!record.m_data) return 0;
    return m_engine->GetEmitterHandles(*record.m_data, handles, kMaxInstances);
}

void ZunSoundMng::dropData(ZunDataStruct& record) {
    if (!record.m_data) return;
    // The release needs the handle, so it comes before the delete. The null pointer afterwards is
    // what makes the next playSnd load again.
    m_engine->ReleaseDatasource(*record.m_data);
    delete record.m_data;
    record.m_data = nullptr;
}

int ZunSoundMng::loadSnd(const char* path, int decoderType, int instanceLimit) {
    // The lowest free record is reused before the table grows. With ids 0 to 2 in use and 1
    // unloaded, the next load returns 1 and the one after it 3. unLoadSnd has already reset the
    // data, the handler and m_done, so only the other fields are set here.
    for (size_t id = 0; id < m_records.size(); ++id) {
        ZunDataStruct& record = m_records[id];
        if (!record.m_free) continue;
        record.m_path = path ? path : "";
        record.m_decoderType = decoderType;
        record.m_instanceLimit = instanceLimit;
        record.m_free = false;
        return static_cast<int>(id);
    }
    ZunDataStruct record;
    record.m_path = path ? path : "";
    record.m_instanceLimit = instanceLimit;
    record.m_decoderType = decoderType;
    m_records.push_back(record);
    return static_cast<int>(m_records.size() - 1);
}

void ZunSoundMng::_loadSndData(int id, int channel) {
    if (!inUse(id)) return;
    ZunDataStruct& record = m_records[static_cast<size_t>(id)];
    dropData(record);
    // A finish handler set before the first play goes with this load: scripts set it
    // after playing.
    record.m_finishHandler = 0;
    DataHandle loaded = ZunUtils::LoadDataSourceFromFile(record.m_path.c_str(), record.m_decoderType,
                                                         _getGroupIdByChannel(channel));
    // Kept even when the load failed (an invalid handle).
    record.m_data = new DataHandle(loaded);
}

int ZunSoundMng::playSnd(int id, int channel, int loop, float gain, float cursorSeconds, float fadeSeconds) {
    if (!inUse(id)) return 0;
    int group = _getGroupIdByChannel(channel);

    if (group == kMusicGroup) {
        // Asking for the music that is already playing leaves it running from where it is. While
        // the music is switched off Isbackgroundplaying is false, so the same call goes on and
        // starts it again.
        if (id == m_currentIds[1] && Isbackgroundplaying()) return 1;
        // Before the first music the current id is -1, which isPlay answers with false. If 4 plays
        // and 7 is requested, 4 is stopped here, and stopSnd also keeps its finish handler from
        // being called.
        if (isPlay(m_currentIds[1])) stopSnd(m_currentIds[1], kMusicChangeFade);
    }

    // The channel of this first play decides the group the data is loaded into; later plays reuse
    // the data.
    if (!m_records[static_cast<size_t>(id)].m_data) _loadSndData(id, channel);
    ZunDataStruct* record = &m_records[static_cast<size_t>(id)];
    if (!record->m_data || !m_engine->IsReady(*record->m_data)) {
        engine::printLog("load sound file error %s", record->m_path.c_str());
        // A later play starts from a fresh load.
        _loadSndData(id, channel);
        return 0;
    }

    EmitterHandle handles[kMaxInstances];
    // A limit of N lets N instances play.
    if (record->m_instanceLimit != 0 && instances(*record, handles) >= record->m_instanceLimit) return 1;

    EmitterHandle emitter = m_engine->CreateEmitter(*record->m_data, 0, nullptr);
    if (emitter.IsInvalid()) return 0;
    m_engine->Set3DEmitterParameteri(emitter, 0, 1);
    // The cursor, like the gain below, goes to all instances found, including those of earlier
    // plays.
    if (cursorSeconds > 0.0f) {
        int count = instances(*record, handles);
        for (int i = 0; i < count; ++i) m_engine->SetPlayCursor(handles[i], cursorSeconds);
    }
    // Groups are also addressed as bits of a 32-bit mask (1u << group), so 31 is the highest
    // usable number.
    if (group >= 1 && group <= 31) m_engine->SetGroup(emitter, group);
    // Only a loop value of exactly 1 repeats; any other number plays once.
    if (m_engine->IsAlive(emitter)) m_engine->Play(emitter, loop == 1, fadeSeconds);
    int count = instances(*record, handles);
    for (int i = 0; i < count; ++i) m_engine->SetGain(handles[i], gain, 0.0f);

    // Arms the completion scan again, which passes over records marked done.
    record->m_done = false;
    // Every channel but the music's plays as effects, and is recorded as such.
    m_currentIds[channel == kMusicChannel ? 1 : 0] = id;
    return 1;
}

void ZunSoundMng::stopSnd(int id, float fadeSeconds) {
    if (!inTable(id)) return;
    ZunDataStruct& record = m_records[static_cast<size_t>(id)];
    if (!record.m_data || !m_engine->IsReady(*record.m_data)) return;
    EmitterHandle handles[kMaxInstances];
    int count = instances(record, handles);
    for (int i = 0; i < count; ++i) m_engine->Stop(handles[i], fadeSeconds);
    // Set even when no instance was found, so the scan has nothing left to report for this sound.
    record.m_done = true;
}

void ZunSoundMng::stopChannelSnd(int channel) {
    // The engine takes a bit mask here: the music channel gives 1u << 1 = 2, any other channel 1u
    // << 2 = 4. The records are not marked done, so unlike after stopSnd their finish handlers can
    // still be called by the scan.
    m_engine->StopAllEmitters(1u << _getGroupIdByChannel(channel), 0.0f);
}

bool ZunSoundMng::isPlay(int id) {
    if (!inTable(id)) return false;
    const ZunDataStruct& record = m_records[static_cast<size_t>(id)];
    EmitterHandle handles[kMaxInstances];
    int count = instances(record, handles);
    for (int i = 0; i < count; ++i) {
        if (m_engine->IsPlaying(handles[i])) return true;
    }
    return false;
}

// A sound without instances, or an id outside the table, counts as done. One unfinished instance
// is enough to hold the notice back.
bool ZunSoundMng::_isDone(int id) {
    if (!inTable(id)) return true;
    EmitterHandle handles[kMaxInstances];
    int count = instances(m_records[static_cast<size_t>(id)], handles);
    for (int i = 0; i < count; ++i) {
        if (!m_engine->IsDone(handles[i])) return false;
    }
    return true;
}

bool ZunSoundMng::_isStop(int id) {
    if (!inTable(id)) return true;
    EmitterHandle handles[kMaxInstances];
    return instances(m_records[static_cast<size_t>(id)], handles) == 0;
}

// The handler stays in the record after a notice, so it is called again for each later play that
// finishes, until it is replaced or cleared.
void ZunSoundMng::setUserData(int id, int handler) {
    if (inTable(id)) m_records[static_cast<size_t>(id)].m_finishHandler = handler;
}

// Reaches the instances that exist now. The record stores no volume, and the next playSnd sets its
// own gain on all of them.
void ZunSoundMng::setVolume(float gain, int id, float fadeSeconds) {
    if (!inTable(id)) return;
    EmitterHandle handles[kMaxInstances];
    int count = instances(m_records[static_cast<size_t>(id)], handles);
    for (int i = 0; i < count; ++i) m_engine->SetGain(handles[i], gain, fadeSeconds);
}

void ZunSoundMng::setPitch(float pitch, int id, float fadeSeconds) {
    if (!inTable(id)) return;
    EmitterHandle handles[kMaxInstances];
    int count = instances(m_records[static_cast<size_t>(id)], handles);
    for (int i = 0; i < count; ++i) m_engine->SetPitch(handles[i], pitch, fadeSeconds);
}

// Moves existing instances only; a later play puts its new emitter into the group of its own
// channel.
void ZunSoundMng::setGroup(int id, int channel) {
    int group = _getGroupIdByChannel(channel);
    if (!inTable(id) || group < 1 || group > 31) return;
    EmitterHandle handles[kMaxInstances];
    int count = instances(m_records[static_cast<size_t>(id)], handles);
    for (int i = 0; i < count; ++i) m_engine->SetGroup(handles[i], group);
}

int ZunSoundMng::_getGroupIdByChannel(int channel) const {
    return channel == kMusicChannel ? kMusicGroup : kEffectsGroup;
}

// Reading takes the plain group number, while setChannelVolume has to pass a mask: for the music
// channel 1 here and 2 there.
float ZunSoundMng::getChannelVolume(int channel) { return m_engine->GetGroupGain(_getGroupIdByChannel(channel)); }

void ZunSoundMng::setChannelVolume(float volume, int channel) {
    m_engine->SetGroupGain(1u << _getGroupIdByChannel(channel), volume, 0.0f);
}

// The music is muted, not stopped, and the flag makes getCrtPlayingMusicId answer -1 meanwhile.
// Switching on sets the gain to 1.0, whatever setChannelVolume had set before.
void ZunSoundMng::setSoundEnable(bool on) {
    m_soundEnabled = on;
    m_engine->SetGroupGain(1u << kMusicGroup, on ? 1.0f : 0.0f, 0.0f);
}

void ZunSoundMng::setSFXEnable(bool on) { m_engine->SetGroupGain(1u << kEffectsGroup, on ? 1.0f : 0.0f, 0.0f); }

int ZunSoundMng::getCrtPlayingMusicId() {
    int music = m_currentIds[1];
    return m_soundEnabled && isPlay(music) ? music : -1;
}

// The -1 for no music falls outside the table, so isPlay turns it into false.
bool ZunSoundMng::Isbackgroundplaying() { return isPlay(getCrtPlayingMusicId()); }

void ZunSoundMng::suspendSnd() { m_engine->PauseAllEmitters(kAllGroups, 0.0f); }

void ZunSoundMng::resumeSnd() { m_engine->ResumeAllEmitters(kAllGroups, 0.0f); }

void ZunSoundMng::suspendEngine() { m_engine->SuspendEngine(); }

void ZunSoundMng::resumeEngine() { m_engine->ResumeEngine(); }

// The record keeps its place in the table, so the other ids do not shift. With the handler cleared
// and m_done set, no finish notice follows.
void ZunSoundMng::unLoadSnd(int id) {
    if (!inTable(id)) return;
    ZunDataStruct& record = m_records[static_cast<size_t>(id)];
    record.m_free = true;
    record.m_path.clear();
    dropData(record);
    record.m_done = true;
    record.m_finishHandler = 0;
}

// The table keeps its length; later loads fill it again from id 0.
void ZunSoundMng::clearSnds() {
    for (size_t id = 0; id < m_records.size(); ++id) unLoadSnd(static_cast<int>(id));
}

void ZunSoundMng::update() {
    // Each call advances the engine by the same 0.05 s, however much time has really passed.
    m_engine->Update(SoundMngUpdater::kInterval);
    // Handlers may load, unload or play: the table is read afresh after each call.
    for (size_t id = 0; id < m_records.size(); ++id) {
        if (m_records[id].m_done || m_records[id].m_finishHandler == 0) continue;
        if (!_isDone(static_cast<int>(id))) continue;
        // Marked before the handler runs: a handler that plays the same sound again clears the
        // flag, and that must not be overwritten afterwards. It also keeps an update call made
        // inside the handler from reporting this sound twice.
        m_records[id].m_done = true;
        engine::ScriptEngineProtocol* script = engine::ScriptEngineManager::getInstance()->getScriptEngine();
        if (script) script->executeMessageBox(m_records[id].m_finishHandler, static_cast<int>(id));
    }
}

// With the handler at 0 the scan passes over these records, so a sound still playing ends without
// a call into the old script state.
void ZunSoundMng::dropFinishHandlers() {
    for (ZunDataStruct& record : m_records) record.m_finishHandler = 0;
}

}  // namespace zun

#pragma once
// The scripts' one way to the audio engine: a table of sounds addressed by small ids,
// loaded on their first play and played on one of two channels, music (channel 1, group
// 1) or effects (any other channel, group 2). Volumes, pitch and groups apply to all
// playing instances of a sound; a finished sound is reported to its script function by
// the completion scan (the 0.05 s tick, or the script's own update calls). Every file the
// engine opens comes from the resource packages.
//
// Everything here runs on the GL thread and takes no lock; the engine works on its own
// threads behind its façade.

#include <cstdint>
#include <vector>

#include "zun/soundmng/ZunDataStruct.h"

namespace zun {

class EmitterHandle;
class ZunEngine;

class ZunSoundMng {
public:
    static constexpr int kMusicChannel = 1;
    static constexpr int kMusicGroup = 1;
    static constexpr int kEffectsGroup = 2;
    // What a sound's operations reach of its instances.
    static constexpr int kMaxInstances = 10;

    // The manager, made on the first call (the engine file system with the resource
    // package hooks, the engine started, the tick scheduled) and kept until the process
    // ends.
    static ZunSoundMng* sharedMng();
    // The manager when it has been made, else null (never makes it).
    static ZunSoundMng* existingMng() { return s_instance; }

    // A record for the path; no file is touched. The id.
    int loadSnd(const char* path, int decoderType, int instanceLimit);
    // (Re)loads a record's data into the channel's group.
    void _loadSndData(int id, int channel);
    void unLoadSnd(int id);
    void clearSnds();

    // 1 when played, or skipped by the instance limit or because the music is already
    // playing; 0 when the sound could not be loaded or no instance could be made.
    int playSnd(int id, int channel, int loop, float gain, float cursorSeconds, float fadeSeconds);
    // Stops every instance; no finish notice follows.
    void stopSnd(int id, float fadeSeconds);
    void stopChannelSnd(int channel);

    bool isPlay(int id);
    bool _isDone(int id);
    // True when the sound has no instance.
    bool _isStop(int id);

    void setUserData(int id, int handler);
    void setVolume(float gain, int id, float fadeSeconds);
    void setPitch(float pitch, int id, float fadeSeconds);
    void setGroup(int id, int channel);

    int _getGroupIdByChannel(int channel) const;
    float getChannelVolume(int channel);
    void setChannelVolume(float volume, int channel);
    void setSoundEnable(bool on);
    void setSFXEnable(bool on);

    int getCrtPlayingMusicId();
    bool Isbackgroundplaying();

    void suspendSnd();
    void resumeSnd();
    void suspendEngine();
    void resumeEngine();

    // The completion scan.
    void update();

    // The script state is going: every stored finish handler belongs to it. Records,
    // data and playing sounds stay.
    void dropFinishHandlers();

    // Read access for tests and bindings.
    size_t recordCount() const { return m_records.size(); }
    const ZunDataStruct* record(int id) const;
    int currentId(int slot) const { return slot == 0 || slot == 1 ? m_currentIds[slot] : -1; }

private:
    ZunSoundMng();
    // Never destroyed (see sharedMng).
    ~ZunSoundMng() = delete;
    ZunSoundMng(const ZunSoundMng&) = delete;
    ZunSoundMng& operator=(const ZunSoundMng&) = delete;

    bool inTable(int id) const { return id >= 0 && static_cast<size_t>(id) < m_records.size(); }
    // In the table and not free.
    bool inUse(int id) const { return inTable(id) && !m_records[static_cast<size_t>(id)].m_free; }
    // Releases and deletes a record's data.
    void dropData(ZunDataStruct& record);
    // The sound's instances (at most kMaxInstances) into handles; the count.
    int instances(const ZunDataStruct& record, EmitterHandle* handles);

    ZunEngine* m_engine;
    std::vector<ZunDataStruct> m_records;
    bool m_soundEnabled = true;
    // Channel 0 (effects) and 1 (music).
    int32_t m_currentIds[2] = {-1, -1};

    static ZunSoundMng* s_instance;
};

}  // namespace zun

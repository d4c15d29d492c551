#pragma once
// An audio track that records: the writer's PCM, every call in order (with the sleeps of
// a clock that reports to it), and how the track class answers the driver's start-up
// questions. Thread-safe.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zun/src/AudioTrackSink.h"

namespace zuntest {

class RecordingSink : public zun::AudioTrackSink {
public:
    struct Setup {
        bool opens = true;
        int nativeRate = 44100;
        // Bytes getMinBufferSize answers; 0 means about 20 ms of the rate.
        int minBufferBytes = 0;
        bool createsTrack = true;
        // Bytes one write takes at most (0: all it is given); a failing track answers -3.
        int writeLimit = 0;
        bool writeFails = false;
    };

    struct Counts {
        int opens = 0, attaches = 0, detaches = 0, creates = 0, destroys = 0;
        int plays = 0, pauses = 0, stops = 0, releases = 0, writes = 0;
        int createdRate = 0, createdBytes = 0;
        int lastWriteBytes = 0;
    };

    RecordingSink() = default;
    explicit RecordingSink(const Setup& setup) : m_setup(setup) {}

    bool Open() override;
    int GetNativeOutputSampleRate() override;
    int GetMinBufferSize(int rate) override;
    bool AttachWriter() override;
    void DetachWriter() override;
    bool CreateTrack(int rate, int bufferBytes) override;
    void DestroyTrack() override;
    int Write(const int16_t* frames, int bytes) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Release() override;
    int GetPlayState() override;

    // One character per call, in order: W write, P play, Z pause, T stop, R release; a
    // reporting clock adds S for each sleep.
    void Note(char event);
    std::string Events();
    std::vector<unsigned> Sleeps();
    void NoteSleep(unsigned us);

    Counts GetCounts();
    std::vector<int16_t> Samples();
    // Waits (up to a generous real-time limit) until at least writes writes were made.
    bool WaitForWrites(int writes);

private:
    Setup m_setup;
    std::mutex m_mutex;
    std::condition_variable m_written;
    Counts m_counts;
    std::vector<int16_t> m_samples;
    std::string m_events;
    std::vector<unsigned> m_sleeps;
    bool m_playing = false;
};

}  // namespace zuntest

/*
 * Stands in for a platform audio track: it answers from a fixed Setup, and counts, logs and stores
 * what it is asked to do. The writer's thread and the test's thread share the counts, samples,
 * event string and sleeps, so one mutex guards them and the getters return copies. Each Write
 * signals a condition variable, on which WaitForWrites lets a test sleep until enough writes have
 * been made.
 */
#include "tests/zun/src/RecordingSink.h"

#include <chrono>

namespace zuntest {

bool RecordingSink::Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.opens;
    return m_setup.opens;
}

// m_setup is set only at construction, so it is read here without the lock.
int RecordingSink::GetNativeOutputSampleRate() { return m_setup.nativeRate; }

int RecordingSink::GetMinBufferSize(int rate) {
    if (m_setup.minBufferBytes != 0) return m_setup.minBufferBytes;
    // A fiftieth of a second, rounded up to whole frames of 4 bytes: 44100 gives 882 frames or
    // 3528 bytes, and 11025 gives 221 frames or 884 bytes.
    return (rate + 49) / 50 * 4;
}

bool RecordingSink::AttachWriter() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.attaches;
    return true;
}

void RecordingSink::DetachWriter() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.detaches;
}

bool RecordingSink::CreateTrack(int rate, int bufferBytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A refused track leaves no trace in the counts.
    if (!m_setup.createsTrack) return false;
    ++m_counts.creates;
    m_counts.createdRate = rate;
    m_counts.createdBytes = bufferBytes;
    return true;
}

void RecordingSink::DestroyTrack() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.destroys;
}

int RecordingSink::Write(const int16_t* frames, int bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counts.writes;
        // Taken before the limit applies, so it is the size offered: with a limit of 1000, a write
        // of 3528 bytes records 3528, stores 500 samples and returns 1000.
        m_counts.lastWriteBytes = bytes;
        m_events += 'W';
        if (m_setup.writeFails) {
            // A failed write counts and wakes waiters too, but stores no samples.
            m_written.notify_all();
            return -3;
        }
        if (m_setup.writeLimit > 0 && bytes > m_setup.writeLimit) bytes = m_setup.writeLimit;
        m_samples.insert(m_samples.end(), frames, frames + bytes / 2);
    }
    m_written.notify_all();
    return bytes;
}

void RecordingSink::Play() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.plays;
    m_playing = true;
    m_events += 'P';
}

void RecordingSink::Pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.pauses;
    m_playing = false;
    m_events += 'Z';
}

void RecordingSink::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.stops;
    m_playing = false;
    m_events += 'T';
}

void RecordingSink::Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.releases;
    m_events += 'R';
}

int RecordingSink::GetPlayState() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // 3 after Play; 2 after Pause or Stop, and before the first Play.
    return m_playing ? 3 : 2;
}

void RecordingSink::Note(char event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events += event;
}

void RecordingSink::NoteSleep(unsigned us) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events += 'S';
    m_sleeps.push_back(us);
}

std::string RecordingSink::Events() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

std::vector<unsigned> RecordingSink::Sleeps() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sleeps;
}

RecordingSink::Counts RecordingSink::GetCounts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

std::vector<int16_t> RecordingSink::Samples() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_samples;
}

bool RecordingSink::WaitForWrites(int writes) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before sleeping, so earlier writes count; the result is false if 60
    // seconds pass first.
    return m_written.wait_for(lock, std::chrono::seconds(60), [&] { return m_counts.writes >= writes; });
}

}  // namespace zuntest

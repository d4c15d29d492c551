/*
 * Keeps a reader count and a writer count under a briefly held mutex; the Get calls poll until the
 * counts let them in, and each needs one matching Release, because the counts alone are the lock
 * while access is held.
 */
#include "zun/src/AccessController.h"

#include <unistd.h>

namespace zun {

namespace {
constexpr unsigned kSpinSleepMicros = 1000;
}

void AccessController::GetReadAccess() {
    for (;;) {
        m_mutex.Lock();
        if (m_writer == 0) {
            ++m_readers;
            m_mutex.Unlock();
            return;
        }
        // The mutex must be free during the sleep, or no holder could get in to lower its count.
        m_mutex.Unlock();
        usleep(kSpinSleepMicros);
    }
}

void AccessController::ReleaseReadAccess() {
    MutexLock lock(m_mutex);
    --m_readers;
}

void AccessController::GetWriteAccess() {
    for (;;) {
        m_mutex.Lock();
        if (m_writer == 0 && m_readers == 0) {
            m_writer = 1;
            m_mutex.Unlock();
            return;
        }
        m_mutex.Unlock();
        usleep(kSpinSleepMicros);
    }
}

void AccessController::ReleaseWriteAccess() {
    MutexLock lock(m_mutex);
    --m_writer;
}

int32_t AccessController::GetReaderCount() {
    MutexLock lock(m_mutex);
    return m_readers;
}

bool AccessController::HasWriter() {
    MutexLock lock(m_mutex);
    return m_writer != 0;
}

}  // namespace zun

/*
 * Forwards to pthread with default attributes, so a thread must not lock a Mutex it already holds.
 */
#include "zun/src/Mutex.h"

namespace zun {

Mutex::Mutex() { pthread_mutex_init(&m_mutex, nullptr); }

Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }

void Mutex::Lock() { pthread_mutex_lock(&m_mutex); }

void Mutex::Unlock() { pthread_mutex_unlock(&m_mutex); }

bool Mutex::TryLock() { return pthread_mutex_trylock(&m_mutex) == 0; }

}  // namespace zun

#pragma once
// Reader/writer lock of the engine's object containers: any number of readers or one
// writer. Waiters spin in 1 ms sleeps. Not re-entrant: a thread that reads and then asks
// to write on the same controller waits forever, and so does a second write request.
// Writers get no priority over new readers.

#include <cstdint>

#include "zun/src/Mutex.h"

namespace zun {

class AccessController {
public:
    AccessController() = default;
    AccessController(const AccessController&) = delete;
    AccessController& operator=(const AccessController&) = delete;

    void GetReadAccess();
    void ReleaseReadAccess();
    void GetWriteAccess();
    void ReleaseWriteAccess();

    int32_t GetReaderCount();
    bool HasWriter();

private:
    int32_t m_readers = 0;
    int32_t m_writer = 0;
    Mutex m_mutex;
};

// Read access for the lifetime of the scope.
class ReadAccess {
public:
    explicit ReadAccess(AccessController& controller) : m_controller(controller) { m_controller.GetReadAccess(); }
    ~ReadAccess() { m_controller.ReleaseReadAccess(); }
    ReadAccess(const ReadAccess&) = delete;
    ReadAccess& operator=(const ReadAccess&) = delete;

private:
    AccessController& m_controller;
};

// Write access for the lifetime of the scope.
class WriteAccess {
public:
    explicit WriteAccess(AccessController& controller) : m_controller(controller) { m_controller.GetWriteAccess(); }
    ~WriteAccess() { m_controller.ReleaseWriteAccess(); }
    WriteAccess(const WriteAccess&) = delete;
    WriteAccess& operator=(const WriteAccess&) = delete;

private:
    AccessController& m_controller;
};

}  // namespace zun

#pragma once
// Base of the program's process-wide services: at most one instance of T at a time.
// A second construction, or access and destruction without an instance, fail the
// assertion with Poco's assertion exception (Poco::AssertionViolationException), naming
// this header and the line of the check: 13 for construction, 18 for destruction and 23
// for access (the numbers are fixed so messages stay the same when the file changes).

#include <Poco/Bugcheck.h>

template <typename T>
class Singleton {
protected:
    // Kept as the base pointer: while the base is being constructed the object is not a
    // T yet, so the cast to T happens on access.
    static Singleton* ms_Singleton;

    Singleton() {
        if (ms_Singleton) Poco::Bugcheck::assertion("!ms_Singleton", kHeader, 13);
        ms_Singleton = this;
    }

    // Can only fail if the instance was never registered; the destructor is noexcept,
    // so that ends the process.
    ~Singleton() {
        if (!ms_Singleton) Poco::Bugcheck::assertion("ms_Singleton", kHeader, 18);
        ms_Singleton = nullptr;
    }

public:
    static T& getSingleton() {
        if (!ms_Singleton) Poco::Bugcheck::assertion("ms_Singleton", kHeader, 23);
        return *static_cast<T*>(ms_Singleton);
    }
    static T* getSingletonPtr() { return static_cast<T*>(ms_Singleton); }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static constexpr const char* kHeader = "Classes/Singleton.h";
};

template <typename T>
Singleton<T>* Singleton<T>::ms_Singleton = nullptr;

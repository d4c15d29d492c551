#pragma once
// 64-bit handles to engine objects. A handle carries the object's id, a cached pointer
// and the slot counter value at which that pointer was last confirmed; every copy holds
// one reference to the object. Handles reach the engine through the address of its static
// pointer, so they may outlive it: once the engine is gone they touch nothing.
// Id -1 is the invalid handle.

#include <cstdint>

#include "zun/src/Handlable.h"

namespace zun {

class ZunEngineInternal;

class Handle {
public:
    static constexpr int64_t kInvalidId = -1;

    virtual ~Handle() = default;

    virtual int64_t GetId() const { return m_id; }
    virtual Handlable* GetObjectPointer() const { return m_object; }
    virtual void GetTimeStamp(uint32_t& timestamp, uint32_t& slot) const;
    virtual void SetTimeStamp(uint32_t timestamp, uint32_t slot);

    bool operator==(const Handle& other) const { return m_id == other.m_id; }
    bool operator!=(const Handle& other) const { return m_id != other.m_id; }
    bool IsInvalid() const { return m_id == kInvalidId; }

protected:
    enum class Kind { Data, Emitter };

    Handle() = default;
    Handle(int64_t id, ZunEngineInternal** engine, Handlable* object, uint32_t timestamp, uint32_t slot);
    Handle(const Handle&) = default;
    Handle& operator=(const Handle&) = default;

    // The engine, or null once it is gone (or for the invalid handle).
    ZunEngineInternal* Engine() const { return m_engine ? *m_engine : nullptr; }
    // Reference changes through the engine's lookup of the given kind.
    void RetainByLookup(Kind kind);
    void ReleaseByLookup(Kind kind);
    // Construction from the engine: retains the object directly, or finds it first.
    void RetainOnCreation(Kind kind);
    // Assignment: gives the old reference back and takes the new one.
    void AssignFrom(const Handle& other, Kind kind);

    int64_t m_id = kInvalidId;
    uint32_t m_timestamp = 0;
    uint32_t m_slot = 0;
    Handlable* m_object = nullptr;
    ZunEngineInternal** m_engine = nullptr;
};

// Names a data source.
class DataHandle : public Handle {
public:
    DataHandle() = default;
    DataHandle(int64_t id, ZunEngineInternal** engine, Handlable* object, uint32_t timestamp, uint32_t slot);
    DataHandle(const DataHandle& other);
    DataHandle& operator=(const DataHandle& other);
    ~DataHandle() override;
};

// Names an emitter.
class EmitterHandle : public Handle {
public:
    EmitterHandle() = default;
    EmitterHandle(int64_t id, ZunEngineInternal** engine, Handlable* object, uint32_t timestamp, uint32_t slot);
    EmitterHandle(const EmitterHandle& other);
    EmitterHandle& operator=(const EmitterHandle& other);
    ~EmitterHandle() override;
};

}  // namespace zun

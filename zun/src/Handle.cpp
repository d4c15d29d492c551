/*
 * Keeps an object's reference count in step with the handles naming it. Construction, copying,
 * assignment and destruction each go through the engine, which finds the object from the handle; a
 * new handle that already has a pointer retains it directly. Without an engine all of these leave
 * the counts alone.
 */
#include "zun/src/Handle.h"

#include "zun/src/ZunEngineInternal.h"

namespace zun {

Handle::Handle(int64_t id, ZunEngineInternal** engine, Handlable* object, uint32_t timestamp, uint32_t slot)
    : m_id(id), m_timestamp(timestamp), m_slot(slot), m_object(object), m_engine(engine) {}

void Handle::GetTimeStamp(uint32_t& timestamp, uint32_t& slot) const {
    timestamp = m_timestamp;
    slot = m_slot;
}

void Handle::SetTimeStamp(uint32_t timestamp, uint32_t slot) {
    m_timestamp = timestamp;
    m_slot = slot;
}

void Handle::RetainByLookup(Kind kind) {
    ZunEngineInternal* engine = Engine();
    if (!engine) return;
    if (kind == Kind::Data) {
        // The cast holds because the derived classes pass their own kind, and do so from their own
        // constructors, assignments and destructors.
        engine->IncreaseDataObjectRefCount(static_cast<DataHandle&>(*this));
    } else {
        engine->IncreaseEmitterObjectRefCount(static_cast<EmitterHandle&>(*this));
    }
}

void Handle::ReleaseByLookup(Kind kind) {
    ZunEngineInternal* engine = Engine();
    if (!engine) return;
    if (kind == Kind::Data) {
        engine->DecreaseDataObjectRefCount(static_cast<DataHandle&>(*this));
    } else {
        engine->DecreaseEmitterObjectRefCount(static_cast<EmitterHandle&>(*this));
    }
}

void Handle::RetainOnCreation(Kind kind) {
    if (!Engine()) return;
    if (m_object) {
        m_object->Retain();
        return;
    }
    RetainByLookup(kind);
}

void Handle::AssignFrom(const Handle& other, Kind kind) {
    // Without this check, self-assignment would release first and could give up the last reference
    // before taking it again.
    if (this == &other) return;
    // Must come before the copy, which overwrites the id and engine needed to find the old object.
    // The copy is the base class assignment, so it moves fields only and does not come back here.
    ReleaseByLookup(kind);
    *this = other;
    RetainByLookup(kind);
}

DataHandle::DataHandle(int64_t id, ZunEngineInternal** engine, Handlable* object, uint32_t timestamp, uint32_t slot)
    : Handle(id, engine, object, timestamp, slot) {
    RetainOnCreation(Kind::Data);
}

// Retains by lookup and not through the copied pointer, which may be out of date by now.
DataHandle::DataHandle(const DataHandle& other) : Handle(other) { RetainByLookup(Kind::Data); }

DataHandle& DataHandle::operator=(const DataHandle& other) {
    AssignFrom(other, Kind::Data);
    return *this;
}

// Released here and not in the base destructor, where the object would no longer be a DataHandle.
DataHandle::~DataHandle() { ReleaseByLookup(Kind::Data); }

EmitterHandle::EmitterHandle(int64_t id, ZunEngineInternal** engine, Handlable* object, uint32_t timestamp,
                             uint32_t slot)
    : Handle(id, engine, object, timestamp, slot) {
    RetainOnCreation(Kind::Emitter);
}

EmitterHandle::EmitterHandle(const EmitterHandle& other) : Handle(other) { RetainByLookup(Kind::Emitter); }

EmitterHandle& EmitterHandle::operator=(const EmitterHandle& other) {
    AssignFrom(other, Kind::Emitter);
    return *this;
}

EmitterHandle::~EmitterHandle() { ReleaseByLookup(Kind::Emitter); }

}  // namespace zun

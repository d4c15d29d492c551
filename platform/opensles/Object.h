#pragma once
// The object interface every stand-in object hands out first: realize (synchronously),
// state, get-interface and destroy, with the counters of each kind kept on the way.

#include "platform/opensles/StandIn.h"

namespace opensles {

class Object {
public:
    using Kind = ObjectKind;

    explicit Object(Kind kind);
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    SLObjectItf Handle() const { return m_self.Handle(); }
    // The object behind a handle the stand-in gave out (null for null).
    static Object* From(SLObjectItf handle) { return InterfaceSlot<SLObjectItf_, Object>::OwnerOf(handle); }
    Kind GetKind() const { return m_kind; }
    // With the shared mutex held.
    bool IsRealized() const { return m_state == SL_OBJECT_STATE_REALIZED; }

    // Counts a new object of the kind (with the shared mutex held).
    static void NoteCreated(Shared& shared, Kind kind);

protected:
    // With the shared mutex held; the object is realized when they succeed.
    virtual SLresult OnRealize(Shared& shared) = 0;
    virtual SLresult OnGetInterface(Shared& shared, SLInterfaceID iid, void* out) = 0;
    // Before the object is freed, without the shared mutex held.
    virtual void OnDestroy() {}

private:
    static SLresult Realize(SLObjectItf self, SLboolean async);
    static SLresult GetState(SLObjectItf self, SLuint32* state);
    static SLresult GetInterface(SLObjectItf self, const SLInterfaceID iid, void* out);
    static void Destroy(SLObjectItf self);
    static const SLObjectItf_ kTable;

    InterfaceSlot<SLObjectItf_, Object> m_self;
    Kind m_kind;
    SLuint32 m_state = SL_OBJECT_STATE_UNREALIZED;
};

}  // namespace opensles

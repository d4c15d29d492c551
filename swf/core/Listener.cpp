/*
 * Keeps a slot array of weak references and walks it for lookups, marking and notification.
 * Lookups pass over empty slots, so an index counts live members and may shift when one dies. The
 * notifying calls share one helper that copies the slots first, because the script code they run
 * may change the list during the pass.
 */
#include "swf/core/Listener.h"

#include <cstdlib>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/vm/EventId.h"
#include "swf/core/FunctionCall.h"
#include "swf/runtime/Player.h"
#include "swf/core/StackArray.h"
#include "swf/runtime/StaticString.h"

namespace swf {

namespace {

constexpr int kInlineCopy = 64;

}  // namespace

void Listener::add(ASObject* object) {
    if (!object) return;
    int freeSlot = -1;
    // The loop does not stop at a free slot, since the object may still sit further on. With A,
    // empty, B, empty, adding C fills slot 3, not slot 1.
    for (int i = 0; i < m_slots.size(); ++i) {
        ASObject* member = m_slots[i].get_ptr();
        if (member == object) return;
        if (!member) freeSlot = i;
    }
    if (freeSlot >= 0)
        m_slots[freeSlot] = object;
    else
        m_slots.push_back(weak_ptr<ASObject>(object));
}

void Listener::remove(ASObject* object) {
    for (int i = 0; i < m_slots.size(); ++i) {
        ASObject* member = m_slots[i].get_ptr();
        if (member && member == object) m_slots[i] = nullptr;
    }
}

int Listener::size() const {
    int count = 0;
    for (int i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].get_ptr()) ++count;
    }
    return count;
}

// Counts index down over live members. With A, empty, B, index 1 drops to 0 at A, passes the empty
// slot and returns B. An index past the last live member gives null.
ASObject* Listener::operator[](int index) const {
    if (index < 0) return nullptr;
    for (int i = 0; i < m_slots.size(); ++i) {
        ASObject* member = m_slots[i].get_ptr();
        if (!member) continue;
        if (index == 0) return member;
        --index;
    }
    return nullptr;
}

ASObject* Listener::operator[](const StringI& name) const { return (*this)[std::atoi(name.c_str())]; }

void Listener::enumerate(ASEnvironment* env) const {
    if (!env) return;
    int number = 0;
    for (int i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].get_ptr()) env->push(ASValue(number++));
    }
}

void Listener::alive() {
    for (int i = 0; i < m_slots.size(); ++i) {
        if (ASObject* member = m_slots[i].get_ptr()) member->thisAlive();
    }
}

template <class Visit>
void Listener::forEachLiveCopy(Visit visit) {
    stack_array<weak_ptr<ASObject>, kInlineCopy> copy(m_slots.size() - 1);
    for (int i = 0; i < m_slots.size(); ++i) {
        m_slots[i].check_proxy();
        copy.push_back(m_slots[i]);
    }
    // The copy is weak as well, so a member destroyed by an earlier visit is skipped, while one
    // merely removed from the list is still visited. The strong reference lasts for one visit and
    // keeps the member alive while its own code runs.
    for (int i = 0; i < copy.size(); ++i) {
        smart_ptr<ASObject> member(copy[i].get_ptr());
        if (member) visit(member.get_ptr());
    }
}

void Listener::advance(float deltaSeconds) {
    forEachLiveCopy([deltaSeconds](ASObject* member) { member->advance(deltaSeconds); });
}

void Listener::notify(const EventId& id) {
    forEachLiveCopy([&id](ASObject* member) { member->onEvent(id); });
}

void Listener::notify(const String& name, const FunctionCall& call) {
    ASEnvironment* env = call.env;
    Player* player = env ? env->getPlayer() : nullptr;
    if (!player || !player->getRoot()) return;
    const StringI& method = asStringI(name);
    forEachLiveCopy([&](ASObject* member) {
        ASValue function;
        if (!member->getMember(method, &function)) return;
        // Nothing is pushed here: the argument count and the current stack top let call_method
        // find the arguments that the caller left on the stack.
        call_method(function, env, ASValue(member), call.nargs, env->getTopIndex(), "???");
    });
}

}  // namespace swf

#include "swf/lib/ASListener.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/ActionRunState.h"

namespace swf {

ASListener::ASListener(Player* player) : ASObject(player) {}

ASListener::~ASListener() {
    while (!m_pending.isEmpty()) m_pending.pop();
}

bool ASListener::is(int typeId) const { return typeId == AS_LISTENER || ASObject::is(typeId); }

bool ASListener::getStandardMember(as_standard_member member, ASValue* result) {
    if (member != M_LENGTH) return ASObject::getStandardMember(member, result);
    result->setDouble(m_listeners.size());
    return true;
}

bool ASListener::getMemberByName(const StringI& name, ASValue* result) {
    result->setObject(m_listeners[name]);
    return true;
}

void ASListener::enumerate(ASEnvironment* env) { m_listeners.enumerate(env); }

bool ASListener::deliver(ASEnvironment* env, const array<ASValue>& request) {
    if (!ActionRunState::current().spendIfRunning(1 + m_listeners.slotCount())) return false;
    const String& method = request[0].toString();
    const int count = request.size() - 1;
    const int stackSize = env->getStackSize();
    for (int i = count; i >= 1; --i) env->push(request[i]);
    ASValue result;
    m_listeners.notify(method, FunctionCall(&result, nullptr, nullptr, env, count, env->getTopIndex(), method.c_str()));
    env->setStackSize(stackSize);
    return true;
}

void ASListener::broadcast(const FunctionCall& call) {
    ASEnvironment* env = call.env;
    if (call.nargs < 1 || !env) return;
    // The arguments are copied first: pushing onto the stack may move them.
    array<ASValue> request;
    for (int i = 0; i < call.nargs; ++i) request.push_back(call.arg(i));
    if (m_busy) {
        m_pending.push(request);
        return;
    }
    // A listener may drop the list (replace "_listeners") while it is called.
    smart_ptr<ASListener> hold(this);
    m_busy = true;
    bool charged = deliver(env, request);
    while (charged && !m_pending.isEmpty()) {
        // A copy: the delivery may queue more behind it.
        const array<ASValue> next = m_pending.front();
        m_pending.pop();
        charged = deliver(env, next);
    }
    // The budget ended the script: nothing it asked for runs on.
    while (!m_pending.isEmpty()) m_pending.pop();
    m_busy = false;
}

}  // namespace swf

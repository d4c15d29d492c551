#include "swf/lib/ASListener.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"

namespace swf {

ASListener::ASListener(Player* player) : ASObject(player) {}

ASListener::~ASListener() {
    m_pending.resize(0);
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

void ASListener::deliver(ASEnvironment* env, const String& method, const ASValue* args, int count) {
    const int stackSize = env->getStackSize();
    for (int i = count - 1; i >= 0; --i) env->push(args[i]);
    ASValue result;
    m_listeners.notify(method, FunctionCall(&result, nullptr, nullptr, env, count, env->getTopIndex(), method.c_str()));
    env->setStackSize(stackSize);
}

void ASListener::broadcast(const FunctionCall& call) {
    ASEnvironment* env = call.env;
    if (call.nargs < 1 || !env) return;
    // The arguments are copied first: pushing onto the stack may move them.
    array<ASValue> request;
    for (int i = 0; i < call.nargs; ++i) request.push_back(call.arg(i));
    if (m_busy) {
        m_pending.push_back(request);
        return;
    }
    // A listener may drop the list (replace "_listeners") while it is called.
    smart_ptr<ASListener> hold(this);
    m_busy = true;
    deliver(env, request[0].toString(), &request[0] + 1, request.size() - 1);
    while (m_pending.size() > 0) {
        array<ASValue> next = m_pending[0];
        m_pending.remove(0);
        deliver(env, next[0].toString(), &next[0] + 1, next.size() - 1);
    }
    m_busy = false;
}

}  // namespace swf

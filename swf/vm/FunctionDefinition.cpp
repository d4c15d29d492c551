// DefineFunction and DefineFunction2: a script function over the code that follows the
// record, sharing the body. A named definition becomes a member of the current target
// and is reused when the same definition runs again (a frame entered again); an unnamed
// one is pushed.

#include "swf/core/ASObject.h"
#include "swf/core/Character.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/ASScriptFunction.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/ActionRun.h"

namespace swf {

namespace {

struct Definition {
    const char* name = "";
    int registerCount = 0;
    uint16_t flags = 0;
    array<ASScriptFunction::arg_spec> parameters;
    int codeSize = 0;
};

// False when the record is too short for what it declares.
bool readDefinition(ActionRun& run, bool function2, Definition* out) {
    ActionPayload in = run.payload();
    in.text(&out->name);
    const int count = in.u16();
    if (function2) {
        out->registerCount = in.u8();
        out->flags = static_cast<uint16_t>(in.u16());
    }
    for (int i = 0; i < count && !in.isShort(); ++i) {
        ASScriptFunction::arg_spec parameter;
        if (function2) parameter.m_register = in.u8();
        const char* name = "";
        in.text(&name);
        parameter.m_name = name;
        out->parameters.push_back(parameter);
    }
    out->codeSize = in.u16();
    return !in.isShort();
}

}  // namespace

void doDefineFunction(ActionRun& run, bool function2) {
    Definition definition;
    if (!readDefinition(run, function2, &definition)) {
        run.fault(FAULT_RECORD, "error: function definition at %d is cut short\n", run.pc);
        return;
    }
    const int start = run.next;
    const int end = start + definition.codeSize;
    const bool named = definition.name[0] != 0;
    const StringI name(definition.name);

    if (named) {
        ASValue existing;
        if (run.env->getMember(name, &existing)) {
            ASObject* object = existing.toObject();
            if (object && object->is(AS_S_FUNCTION)) {
                const ASScriptFunction* function = static_cast<const ASScriptFunction*>(object);
                if (function->getActionBuffer().getBody() == run.body && function->getStartPc() == start) {
                    run.next = end;
                    return;
                }
            }
        }
    }

    smart_ptr<ASScriptFunction> function(new ASScriptFunction(run.player, &run.buffer, start, run.withStack));
    function->setTarget(run.env->get_target());
    if (function2) {
        function->setFunction2(true);
        function->setRegisterCount(definition.registerCount);
        function->setFunction2Flags(definition.flags);
    }
    for (const ASScriptFunction::arg_spec& parameter : definition.parameters)
        function->addParameter(parameter.m_register, parameter.m_name);
    function->setLength(definition.codeSize);

    if (named) {
        const int depth = run.stackSize();
        run.env->setMember(name, ASValue(function.get_ptr()));
        run.env->setStackSize(depth);
    } else {
        run.env->push(function.get_ptr());
    }
    run.next = end;
}

}  // namespace swf

// Fuzzes the ActionScript 3 interpreter with method bodies: the first three bytes give a
// body's max_stack, local_count and max_scope_depth, the rest is its code. The code is
// the body of the entry script, of a method "f" the script's global holds (so the code
// can call itself), and of the instance initialiser of a class "Thing", in a block whose
// pools hold names of every kind, numbers, strings and a class, so that operands point
// somewhere; one exception record covers the whole code. A small instruction budget ends
// loops quickly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Library.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/AS3FunctionBinding.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ActionRunState.h"
#include "tests/support/AbcWriter.h"

using namespace swf;
using testsupport::AbcWriter;

namespace {

// Drops the log and has no textures.
class SilentHost : public HostInterface {
public:
    void removeTexture(const char*) override {}
    void removeTexture(TextureHandle) override {}
    void logMessage(bool, const char*) override {}
};

SilentHost g_host;

void ignore(const FunctionCall&) {}

std::vector<uint8_t> blockOf(const uint8_t* data, size_t size) {
    const int maxStack = size > 0 ? data[0] % 16 : 0;
    const int localCount = size > 1 ? data[1] % 16 : 0;
    const int maxScopeDepth = size > 2 ? data[2] % 16 : 0;
    const std::vector<uint8_t> code(data + (size < 3 ? size : 3), data + size);

    AbcWriter w;
    const int top = w.addNamespace(AbcWriter::kPackageNamespace, "");
    const int game = w.addNamespace(AbcWriter::kPackageNamespace, "game");
    const int hidden = w.addNamespace(AbcWriter::kPrivateNs, "game:Thing");
    const int set = w.addNamespaceSet({top, game});
    w.addInt(-1);
    w.addInt(7);
    w.addUInt(0xFFFFFFFFu);
    w.addDouble(0.5);
    w.addDouble(1e300);
    w.addString("text");
    const int trace = w.addQName(top, "trace");
    const int f = w.addQName(top, "f");
    const int x = w.addQName(top, "x");
    const int object = w.addQName(top, "Object");
    w.addQName(top, "String");
    w.addQName(top, "Array");
    const int thing = w.addQName(game, "Thing");
    w.addQName(hidden, "secret");
    w.addMultiname("Thing", set);
    w.addMultinameL(set);
    w.addRTQName("r");
    w.addTypeName(object, {x});
    // Names of the language built-ins and their members, after the names above so that
    // the seeds' indices keep their meaning.
    for (const char* name : {"Math", "int", "Error", "push", "split", "fromCharCode", "length", "sort", "join", "PI",
                             "max", "message"})
        w.addQName(top, name);
    (void)trace;

    AbcWriter::Method plain;
    AbcWriter::Method oneParameter;
    oneParameter.paramTypes = {0};
    const int entry = w.addMethod(plain);
    const int method = w.addMethod(oneParameter);
    const int init = w.addMethod(oneParameter);
    const int staticInit = w.addMethod(plain);

    AbcWriter::Instance instance;
    instance.name = thing;
    instance.superName = object;
    instance.init = init;
    instance.traits = {AbcWriter::slot(x, 0, 0), AbcWriter::method(f, AbcWriter::kMethod, method)};
    AbcWriter::Class statics;
    statics.staticInit = staticInit;
    const int cls = w.addClass(instance, statics);

    AbcWriter::Script script;
    script.init = entry;
    script.traits = {AbcWriter::classTrait(thing, 1, cls), AbcWriter::slot(x, 2, 0)};
    w.addScript(script);

    for (int index : {entry, method, init}) {
        AbcWriter::Body body;
        body.method = index;
        body.maxStack = maxStack;
        body.localCount = localCount;
        body.maxScopeDepth = maxScopeDepth;
        body.code = code;
        // One handler for the whole code, somewhere inside it.
        if (!code.empty()) body.exceptions = {{0, int(code.size()), int(code.size() / 2), 0, 0}};
        w.addBody(body);
    }
    AbcWriter::Body nothing;
    nothing.method = staticInit;
    w.addBody(nothing);
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializationParameters params;
    params.m_hostInterface = &g_host;
    initialize(params);
    ActionRunState::current().setInstructionBudget(20000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    smart_ptr<Player> player = new Player();
    player->setAS3(true);
    const std::vector<uint8_t> bytes = blockOf(data, size);
    smart_ptr<abc_def> block = new abc_def(player.get_ptr(), String("fuzz"));
    if (!block->read(bytes.data(), static_cast<int>(bytes.size()), player.get_ptr())) return 0;
    if (ASPackage* topLevel = player->getAS3Engine().findPackage(String(), false))
        topLevel->registerFunction(String("trace"), ASValue(new ASCppFunction(player.get_ptr(), &ignore)));

    AS3Function* entry = block->getEntryScript();
    if (!entry) return 0;
    // As a movie runs it: on the entry record's global.
    const ASValue self(block->getEntryGlobal());
    self.toObject()->setMember(StringI("f"),
                               ASValue(new AS3FunctionBinding(player.get_ptr(), block->getMethod(1), self.toObject())));
    ASEnvironment env(player.get_ptr(), 0);
    call_method(ASValue(entry), &env, self, 0, 0, "<Entry Script>");
    return 0;
}

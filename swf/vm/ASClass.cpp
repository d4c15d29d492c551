/*
 * Ties a class to its super class, bytecode records and native methods, then sets up instances and
 * answers type and method lookups. initialize has to run before initializeInstance, because it
 * fills the m_chain that initializeInstance walks. Bytecode methods are looked up through the
 * block of the instance record, so without a record or block those lookups give null. Walks along
 * super links stop at ChainDepthGuard::kMaxDepth.
 */
#include "swf/vm/ASClass.h"

#include <cstdio>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/ChainDepth.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderFX.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ObjectInfo.h"

namespace swf {

ASClass::ASClass(Player* player, const String& name, Allocator allocator, const ASValue& constructor)
    : ASFunction(player, WithoutPrototype()),
      m_name(name),
      m_allocator(allocator),
      m_constructor(constructor.toFunction()) {}

ASClass::ASClass(Player* player, ASClass* superClass, const String& name, Allocator allocator,
                 const ASValue& constructor, instance_info* record)
    : ASClass(player, name, allocator, constructor) {
    // Assigned in the body because a delegating constructor cannot also initialise members.
    m_instanceInfo = record;
    m_superClass = superClass;
    // A snapshot: methods the super class gets later do not reach this table.
    if (superClass && superClass->m_builtinMethods) {
        for (auto it = superClass->m_builtinMethods->begin(); it != superClass->m_builtinMethods->end(); ++it)
            builtinMethod(it->first, it->second);
    }
}

ASClass::~ASClass() {
    // The table was built by placement new in malloc_internal memory, so it goes through destruct,
    // not delete.
    destruct(m_builtinMethods);
    m_builtinMethods = nullptr;
    m_interfaces.resize(0);
    m_chain.resize(0);
    m_package = nullptr;
    m_superClass = nullptr;
    m_constructor = nullptr;
}

bool ASClass::is(int typeId) const { return typeId == AS_CLASS || ASFunction::is(typeId); }

const char* ASClass::toString() {
    // The next call overwrites the text. Names of up to 119 characters fit whole; longer ones lose
    // their end and the closing bracket.
    static char s_text[128];
    std::snprintf(s_text, sizeof s_text, "<class %s>", m_name.c_str());
    return s_text;
}

bool ASClass::getMemberByName(const StringI& name, ASValue* result) {
    if (static_cast<const String&>(name) == m_name) {
        result->setObject(this);
        return true;
    }
    return ASObject::getMemberByName(name, result);
}

void ASClass::clearRefs(int epoch) {
    ASFunction::clearRefs(epoch);
    ASFunction* constructor = m_constructor.get_ptr();
    // A constructor with an epoch below the given one is let go: for epoch 7, one at 6 is dropped
    // and one at 7 stays. The base call has treated the prototype the same way.
    if (constructor && constructor->getEpoch() < epoch) m_constructor = nullptr;
}

void ASClass::thisAlive() {
    // A refused mark ends the walk here, so references that lead back to this class do not recurse
    // for ever. The base version is not called, as it would begin a mark of its own.
    if (!beginMark()) return;
    markReferences();
    if (ASObject* prototype = m_prototype.get_ptr()) prototype->thisAlive();
    if (ASFunction* constructor = m_constructor.get_ptr()) constructor->thisAlive();
    if (m_builtinMethods) {
        for (auto it = m_builtinMethods->begin(); it != m_builtinMethods->end(); ++it) {
            if (ASObject* method = it->second.toObject()) method->thisAlive();
        }
    }
    endMark();
}

void ASClass::operator()(const FunctionCall& call) {
    // Without an environment there is no stack to take arguments from, and call.result stays
    // untouched.
    if (!call.env) return;
    const ASValue constructor(m_constructor.get_ptr());
    const ASValue thisValue(call.thisPtr);
    *call.result =
        call_method(constructor, call.env, thisValue, call.nargs, call.env->getTopIndex(), m_name.c_str());
}

ASObject* ASClass::newOp(Player* player) {
    if (m_allocator) return m_allocator(player);
    // Only a class with an instance record logs; a native class without an allocator gives null
    // silently.
    if (getInstanceInfo())
        logError("can't create an instance of class '%s': its super class was not found\n", m_name.c_str());
    return nullptr;
}

ASPackage* ASClass::getPackage() const { return m_package.get_ptr(); }

void ASClass::setPackage(ASPackage* package) { m_package = package; }

void ASClass::addInterface(ASClass* interfaceClass) {
    if (interfaceClass) m_interfaces.push_back(weak_ptr<ASClass>(interfaceClass));
}

// An existing name is overwritten, so a method registered after construction replaces the copy
// taken from the super class. The table is made on first use.
void ASClass::builtinMethod(const String& name, const ASValue& function) {
    if (!m_builtinMethods)
        m_builtinMethods = new (malloc_internal(sizeof(string_hash<ASValue>), MemHint_None)) string_hash<ASValue>();
    (*m_builtinMethods)[name] = function;
}

bool ASClass::findBuiltinMethod(const String& name, ASValue* result) const {
    if (!m_builtinMethods) return false;
    const int index = m_builtinMethods->find_index(name);
    if (index < 0) return false;
    if (result) *result = m_builtinMethods->entry_at(index).second;
    return true;
}

namespace {

// Tells the player's façade, last thing, that the class is initialised, on every way out.
class InitializedNotice {
public:
    explicit InitializedNotice(ASClass* cls) : m_class(cls) {}
    ~InitializedNotice() {
        Player* player = m_class->getPlayer();
        if (RenderFX* facade = player ? player->getRenderFX() : nullptr) facade->notifyClassInitialized(m_class.get_ptr());
    }

private:
    // A strong reference, so the class still exists when the destructor sends the notice.
    smart_ptr<ASClass> m_class;
};

}  // namespace

void ASClass::initialize() {
    // Set before any work, so a super link that leads back here, or script run by the static
    // initialiser, finds the class initialised. The flag is not tested here; callers check
    // isInitialized first.
    m_initialized = true;
    InitializedNotice notice(this);
    instance_info* record = getInstanceInfo();
    if (!record) return;
    // Held strongly for the whole run: the record is only weakly held and would go with its block
    // while script runs.
    smart_ptr<abc_def> block = record->getBlock();
    if (!block) return;
    smart_ptr<ASClass> hold(this);
    class_info* statics = block->getClassInfo(record->m_index);

    // The class object acts as its own class and takes the static record as its object info, so
    // static members live on the class object itself.
    setClass(this);
    setObjectInfo(statics);
    m_constructor = block->getMethod(record->m_init);

    // For C extends B extends A this gives C, B, A. The depth limit keeps a cycle of super links
    // from growing it without end.
    m_chain.resize(0);
    for (ASClass* cls = this; cls && m_chain.size() < ChainDepthGuard::kMaxDepth; cls = cls->getSuperClass())
        m_chain.push_back(weak_ptr<ASClass>(cls));

    if (ASClass* superClass = getSuperClass()) {
        smart_ptr<ASClass> holdSuper(superClass);
        ChainDepthGuard depth;
        // The super class goes first because its own initialize sets the constructor that
        // linkOverriddenMethods reads. If the nesting is too deep it is left uninitialised, but
        // linking still happens.
        if (!superClass->isInitialized() && !depth.tooDeep()) superClass->initialize();
        linkOverriddenMethods(superClass);
    }

    block->initializeObjectInfo(record, this);
    if (!statics) return;
    block->initializeObjectInfo(statics, statics);

    ASEnvironment env(getPlayer(), 1000);
    // The static slots get their values before the static initialiser runs with the class as this,
    // so its assignments are not overwritten afterwards.
    block->initializeTraits(this, statics);
    const ASValue staticInit(block->getMethod(statics->m_staticInit));
    call_method(staticInit, &env, ASValue(static_cast<ASObject*>(this)), 0, 0, "StaticInit");
}

void ASClass::linkOverriddenMethods(ASClass* superClass) {
    instance_info* record = getInstanceInfo();
    abc_def* block = record ? record->getBlock() : nullptr;
    if (!block) return;
    ASFunction* constructor = m_constructor.get_ptr();
    if (constructor && constructor->is(AS_3_FUNCTION))
        static_cast<AS3Function*>(constructor)->setOverriddenMethod(superClass->getConstructor());
    for (const smart_ptr<traits_info>& trait : record->getTraits()) {
        if (!trait->isMethodKind()) continue;
        AS3Function* method = block->getMethod(trait->m_index);
        if (!method) continue;
        const String& name = block->getMultinameName(trait->m_name);
        const traits_info::kind kind = static_cast<traits_info::kind>(trait->m_kind);
        int steps = 0;
        // The nearest declaration wins: if A and B both declare f, the f of C links to that of B.
        // The kind must match too, so a getter never links to a setter of the same name.
        for (ASClass* cls = superClass; cls && steps < ChainDepthGuard::kMaxDepth; cls = cls->getSuperClass(), ++steps) {
            if (AS3Function* overridden = cls->findDeclaredMethod(name, kind)) {
                method->setOverriddenMethod(overridden);
                break;
            }
        }
    }
}

void ASClass::initializeInstance(ASObject* object) {
    if (!object) return;
    object->setClass(this);
    object->setObjectInfo(getInstanceInfo());
    // With a chain of C, B, A, index 2 handles A first and index 0 handles C last. Classes without
    // a record or block are skipped, and an empty chain leaves the object with its class and
    // object info but no traits.
    for (int i = m_chain.size() - 1; i >= 0; --i) {
        ASClass* cls = m_chain[i].get_ptr();
        instance_info* record = cls ? cls->getInstanceInfo() : nullptr;
        abc_def* block = record ? record->getBlock() : nullptr;
        if (block) block->initializeTraits(object, record);
    }
}

bool ASClass::isInstanceOf(const ASClass* other) const {
    if (!other) return false;
    // Super links are weak and set by scripts' classes; a cycle ends the walk.
    int steps = 0;
    // Follows the live super links rather than m_chain, so the answer does not depend on
    // initialize having run.
    for (const ASClass* cls = this; cls && steps < ChainDepthGuard::kMaxDepth; cls = cls->getSuperClass(), ++steps) {
        if (cls == other) return true;
        for (const weak_ptr<ASClass>& link : cls->m_interfaces) {
            int faceSteps = 0;
            for (const ASClass* face = link.get_ptr(); face && faceSteps < ChainDepthGuard::kMaxDepth;
                 face = face->getSuperClass(), ++faceSteps) {
                if (face == other) return true;
            }
        }
    }
    return false;
}

AS3Function* ASClass::findMethod(ObjectInfo* record, const String& name, traits_info::kind kind) {
    abc_def* block = record ? record->getBlock() : nullptr;
    if (!block) return nullptr;
    for (const smart_ptr<traits_info>& trait : record->getTraits()) {
        if (!trait->isMethodKind() || trait->m_kind != kind) continue;
        if (block->getMultinameName(trait->m_name) != name) continue;
        // A private method is invisible to subclasses, so one of the same name there must not be
        // linked as its override.
        if (block->getMultiNamespaceInfo(trait->m_name).m_kind == constant::PrivateNs) continue;
        return block->getMethod(trait->m_index);
    }
    return nullptr;
}

AS3Function* ASClass::findDeclaredMethod(const String& name, traits_info::kind kind) const {
    instance_info* record = getInstanceInfo();
    return record ? findMethod(record, name, kind) : nullptr;
}

// Static traits sit in the class record that shares the instance record's index. Static getters
// and setters are not found, nor are methods of super classes.
AS3Function* ASClass::findStaticMethod(const String& name) const {
    instance_info* record = getInstanceInfo();
    abc_def* block = record ? record->getBlock() : nullptr;
    return block ? findMethod(block->getClassInfo(record->m_index), name, traits_info::Trait_Method) : nullptr;
}

// Only the member's value changes. The bytecode trait stays, so findStaticMethod still finds the
// method and a later override of the same name works again.
bool ASClass::overrideStaticMethod(const String& name, NativeFunction native) {
    if (!native || !findStaticMethod(name)) return false;
    return setMemberAt(getMemberIndex(name), name, nativeFunctionValue(getPlayer(), native));
}

}  // namespace swf

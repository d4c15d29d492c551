/*
 * Implements the script array's storage, member access, text form and construction. Access by name
 * or by key ends in the two index methods, and a store past the end goes through growTo, which
 * asks mayGrowTo for the limit and the budget. push skips that check, so init bounds its counts
 * before it appends. The ActionScript 2 constructor makes an array and lets init fill it, while
 * the ActionScript 3 class pairs newOp with the same init.
 */
#include "swf/lib/ASArray.h"

#include <cmath>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ChainDepth.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ArraySort.h"
#include "swf/lib/TextBuilder.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS2Integer.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ActionRunState.h"
#include "swf/vm/ExecutionLimits.h"

namespace swf {

namespace {

// The decimal value of an all-digit name (the empty name is 0), or -1 for any other
// name. Values past the array bound read as the bound plus one, which no array reaches.
int64_t elementIndexOf(const String& name) {
    // "12" gives 1 * 10 + 2 = 12, "007" gives 7 and "1a" gives -1. Past the bound the digits are
    // still checked but no longer added, so a very long name cannot overflow the number.
    int64_t index = 0;
    for (const char* c = name.c_str(); *c; ++c) {
        if (*c < '0' || *c > '9') return -1;
        if (index <= kScriptArrayLengthLimit) index = index * 10 + (*c - '0');
    }
    return index > kScriptArrayLengthLimit ? int64_t(kScriptArrayLengthLimit) + 1 : index;
}

// The player's global Array constructor while it is the native one.
ASFunction* arrayConstructorOf(Player* player) {
    static const StringI s_array("Array");
    ASObject* global = player ? player->getGlobal() : nullptr;
    const ASValue* member = global ? global->findOwnMember(s_array) : nullptr;
    ASObject* function = member ? member->toObject() : nullptr;
    if (!function || !function->is(AS_C_FUNCTION)) return nullptr;
    // A script can replace the global Array, even by another native function, so the function
    // pointer itself is compared.
    if (static_cast<ASCppFunction*>(function)->getNative() != &ASArray::ctor) return nullptr;
    return static_cast<ASFunction*>(function);
}

struct SortConstant {
    const char* name;
    int value;
};

// Each constant is a bit of its own, so options combine by adding: DESCENDING and NUMERIC are 2 +
// 16 = 18.
const SortConstant kSortConstants[] = {
    {"CASEINSENSITIVE", SORT_CASEINSENSITIVE}, {"DESCENDING", SORT_DESCENDING},
    {"UNIQUESORT", SORT_UNIQUESORT},           {"RETURNINDEXEDARRAY", SORT_RETURNINDEXEDARRAY},
    {"NUMERIC", SORT_NUMERIC},
};

void addSortConstants(ASObject* holder) {
    for (const SortConstant& constant : kSortConstants)
        holder->builtinMember(StringI(constant.name), ASValue(constant.value));
}

}  // namespace

ASArray::ASArray(Player* player) : ASObject(player) {
    if (ASFunction* constructor = arrayConstructorOf(player)) setCtor(ASValue(static_cast<ASObject*>(constructor)));
}

ASArray::~ASArray() = default;

bool ASArray::is(int typeId) const { return typeId == AS_ARRAY || ASObject::is(typeId); }

const char* ASArray::toString() {
    static const String s_comma(",");
    String text;
    if (!join(s_comma, text)) text = "";
    // The text is kept in a member because the caller gets a bare pointer; the next toString on
    // this array replaces it.
    m_text = text;
    return m_text.c_str();
}

bool ASArray::join(const String& separator, String& out) {
    ChainDepthGuard depth;
    // An array holding 1, itself and 2 comes out as "1,,2", the inner visit giving the empty text.
    // That counts as success, so the outer join goes on.
    if (m_joining || depth.tooDeep()) {
        out = "";
        return true;
    }
    // Held: an element's text may run a script that drops the last reference.
    smart_ptr<ASArray> hold(this);
    m_joining = true;
    TextBuilder text("Array's join");
    String buffer;
    // The size is read anew on each pass, because converting an element can shorten or lengthen
    // the array.
    for (int i = 0; i < m_values.size() && !text.failed(); ++i) {
        if (i > 0) text.append(separator);
        // The element is copied: converting it may change the array.
        const ASValue element(m_values[i]);
        text.append(element.toString(buffer));
    }
    m_joining = false;
    return text.finish(out);
}

bool ASArray::getStandardMember(as_standard_member member, ASValue* result) {
    if (member != M_LENGTH) return false;
    result->setDouble(m_values.size());
    return true;
}

bool ASArray::getMemberByName(const StringI& name, ASValue* result) {
    if (get_builtin(BUILTIN_ARRAY_METHOD, name, result)) return true;
    if (ASObject::getMemberByName(name, result)) return true;
    const int64_t index = elementIndexOf(name);
    // The index is compared with the size while still 64 bits wide, so narrowing it to int loses
    // nothing.
    return index >= 0 && index < m_values.size() && getMemberByIndex(static_cast<int>(index), result);
}

bool ASArray::setMemberByName(const StringI& name, const ASValue& value) {
    const int64_t index = elementIndexOf(name);
    if (index < 0) return ASObject::setMemberByName(name, value);
    // An index within the bound fits an int. For a larger one mayGrowTo is called only to report
    // the limit: nothing is stored, yet the name counts as handled, so no ordinary member of that
    // name appears.
    if (index <= kScriptArrayLengthLimit)
        setMemberByIndex(static_cast<int>(index), value);
    else
        mayGrowTo(index + 1);
    return true;
}

bool ASArray::getMemberByKey(const ASValue& key, ASValue* result) {
    return getMemberByIndex(as2::toInt32(key.toNumber()), result);
}

// A key of 2.7 stores element 2. The key counts as handled even when the store is refused, as it
// is for a negative index.
bool ASArray::setMemberByKey(const ASValue& key, const ASValue& value) {
    setMemberByIndex(as2::toInt32(key.toNumber()), value);
    return true;
}

void ASArray::enumerate(ASEnvironment* env) {
    if (!env) return;
    ASObject::enumerate(env);
    for (int i = 0; i < m_values.size(); ++i) env->push(ASValue(i));
}

void ASArray::thisAlive() {
    // No other test here ends the recursion for an array that contains itself.
    if (!beginMark()) return;
    markReferences();
    for (const ASValue& value : m_values) {
        if (ASObject* object = value.toObject()) object->thisAlive();
    }
    endMark();
}

void ASArray::clearRefs(int epoch) {
    ASObject::clearRefs(epoch);
    for (ASValue& value : m_values) {
        ASObject* object = value.toObject();
        // An object whose epoch is behind the given one is dropped. Its slot turns undefined
        // instead of being removed, so the length and the other indexes stay as they are.
        if (object && object->getEpoch() < epoch) value.setUndefined();
    }
}

// Neither limit nor budget is checked here, so the caller has to bound the number of values first.
void ASArray::push(const ASValue& value) { m_values.push_back(value); }

bool ASArray::getMemberByIndex(int index, ASValue* result) const {
    if (index < 0 || index >= m_values.size()) return false;
    *result = m_values[index];
    return true;
}

bool ASArray::setMemberByIndex(int index, const ASValue& value) {
    if (index < 0) return false;
    // With 2 elements, a store at index 5 grows the array to 6 and leaves elements 2 to 4
    // undefined. The sum is done in 64 bits, so the largest int index does not wrap.
    if (index >= m_values.size() && !growTo(int64_t(index) + 1)) return false;
    m_values[index] = value;
    return true;
}

// Asking is not free: a yes has already charged the new elements to the budget. growTo asks by
// itself, so asking before it would charge the same growth twice.
bool ASArray::mayGrowTo(int64_t length) {
    const int64_t added = length - m_values.size();
    if (added <= 0) return true;
    ActionRunState& state = ActionRunState::current();
    if (length > kScriptArrayLengthLimit) {
        if (state.firstFault(FAULT_ARRAY_LIMIT))
            logError("error: an array of %lld elements would pass the limit of %d; the array stays as it was\n",
                     static_cast<long long>(length), kScriptArrayLengthLimit);
        return false;
    }
    // The charge is the new elements' size in bytes divided by the bytes one instruction pays for,
    // rounded down. The limit test above has already bounded the product.
    return state.spendIfRunning(added * int64_t(sizeof(ASValue)) / kScriptCopyBytesPerInstruction);
}

bool ASArray::growTo(int64_t length) {
    if (length <= m_values.size()) return true;
    if (!mayGrowTo(length)) return false;
    // A jump is taken at its size; appending one by one keeps the array's own growth.
    const int count = static_cast<int>(length);
    // Going from 10 to 11 elements goes straight to resize, while going from 10 to 1000 with room
    // for 16 reserves 1000 at once. A failed reserve returns before the size has changed.
    if (count > m_values.size() + 1 && count > m_values.capacity() && !m_values.reserve(count)) return false;
    return m_values.resize(count);
}

void ASArray::ctor(const FunctionCall& call) {
    // The smart pointer holds the new array while init runs, before the result refers to it.
    smart_ptr<ASArray> created(new ASArray(call.env ? call.env->getPlayer() : nullptr));
    const ASValue thisValue(created.get_ptr());
    // The same arguments are passed on with the new array as this, since init fills whatever array
    // it is called on.
    init(FunctionCall(call.result, created.get_ptr(), &thisValue, call.env, call.nargs, call.firstArg, call.name));
    call.result->setObject(created.get_ptr());
}

void ASArray::init(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_ARRAY)) return;
    ASArray* self = static_cast<ASArray*>(call.thisPtr);

    if (call.nargs == -1 && call.firstArg == -1) {
        ASEnvironment* env = call.env;
        if (!env) return;
        // The count lies on top of the stack, above the values. With c, b, a and 3 pushed in that
        // order, 3 is popped first and the array becomes a, b, c.
        int count = as2::toInt32(env->pop().toNumber());
        // The count comes from the movie: it takes no more values than the stack holds.
        if (count < 0) count = 0;
        // Compared after the count itself has been popped, so only values are left to take.
        if (count > env->getStackSize()) count = env->getStackSize();
        for (int i = 0; i < count; ++i) self->push(env->pop());
        return;
    }

    // The number 5 makes five undefined elements, while the string "5" becomes a single element.
    // NaN also falls through and is stored as an element, and a negative number leaves the array
    // as it is.
    if (call.nargs == 1 && call.arg(0).isNumber() && !std::isnan(call.arg(0).toNumber())) {
        const int count = as2::toInt32(call.arg(0).toNumber());
        if (count > 0) self->growTo(int64_t(self->m_values.size()) + count);
        return;
    }

    // The whole growth is asked for once, before the first push, so the arguments go in together
    // or not at all.
    if (call.nargs > 0 && !self->mayGrowTo(int64_t(self->m_values.size()) + call.nargs)) return;
    for (int i = 0; i < call.nargs; ++i) self->push(call.arg(i));
}

ASArray* createArray(Player* player) {
    // An ActionScript 3 array has to come from its class, so the engine creates it and the type is
    // checked before the cast. Without a player, or in an ActionScript 2 movie, a plain array will
    // do.
    if (!player || !player->isAS3()) return new ASArray(player);
    ASObject* made = player->getAS3Engine().createObject(String(), String("Array"));
    return made && made->is(AS_ARRAY) ? static_cast<ASArray*>(made) : nullptr;
}

ASObject* arrayInit(Player* player) {
    ASCppFunction* constructor = new ASCppFunction(player, &ASArray::ctor);
    addSortConstants(constructor);
    return constructor;
}

ASObject* ASArray::newOp(Player* player) { return new ASArray(player); }

ASClass* ASArray::createClass(Player* player) {
    // newOp supplies the empty array and init works on it as this; ctor is not used here because
    // it would make a second array.
    ASClass* cls = new ASClass(player, String("Array"), &newOp, nativeFunctionValue(player, &ASArray::init));
    addSortConstants(cls);
    return cls;
}

}  // namespace swf

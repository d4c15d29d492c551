// The Array methods of both script machines: the natives of the built-in method table of
// arrays. Growth asks the array's bound first, so a method that would pass it changes
// nothing; sort and sortOn order a copy and write it back at the end.

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ArraySort.h"
#include "swf/lib/NativeArgs.h"

namespace swf {

namespace {

// Each native begins with this check. A missing receiver, or one that is no array, gives null, and
// the native then returns with call.result untouched.
ASArray* thisArray(const FunctionCall& call) {
    return call.thisPtr && call.thisPtr->is(AS_ARRAY) ? static_cast<ASArray*>(call.thisPtr) : nullptr;
}

ASArray* argArray(const FunctionCall& call, int i) {
    ASObject* object = native::arg(call, i).toObject();
    return object && object->is(AS_ARRAY) ? static_cast<ASArray*>(object) : nullptr;
}

// A start or end index of slice and splice: negative ones count from the end.
int64_t fromEnd(int index, int length) { return index < 0 ? int64_t(index) + length : index; }

// Takes the value in 64 bits because splice's start plus count can leave the int range: on five
// elements, start 2 and count 2147483647 must give the end 5, not a wrapped negative number. The
// result fits an int because low and high do.
int clampTo(int64_t value, int low, int high) {
    return static_cast<int>(value < low ? low : (value > high ? high : value));
}

// Sorts a copy of the elements and gives it back to the array.
void sortValues(ASArray* self, ArraySorter& order) {
    // The sort works on its own storage, so a script comparison function that reaches this array
    // cannot invalidate the elements being ordered.
    array<ASValue> copy(self->getValues());
    introsort(copy, order);
    // The swap replaces the array's whole contents, so whatever a comparison function changed in
    // the array meanwhile is lost.
    self->getValues().swap(copy);
}

}  // namespace

void ASArrayMethods::toString(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    static const String s_comma(",");
    String text;
    // A join that returns false leaves the result as it was.
    if (self->join(s_comma, text)) call.result->setString(text);
}

void ASArrayMethods::push(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    array<ASValue>& values = self->getValues();
    // The sum is made in 64 bits so that it cannot wrap before the bound is asked. Either all the
    // arguments go in or none does.
    if (call.nargs > 0 && self->mayGrowTo(int64_t(values.size()) + call.nargs)) {
        for (int i = 0; i < call.nargs; ++i) values.push_back(call.arg(i));
    }
    // The length after the call: pushing two values onto three gives 5, or still 3 when the growth
    // was refused.
    call.result->setDouble(values.size());
}

void ASArrayMethods::pop(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    array<ASValue>& values = self->getValues();
    // An empty array has nothing to give, and the result is left as it was.
    if (values.size() == 0) return;
    // Copied first, because the resize ends the element that back() refers to.
    const ASValue last(values.back());
    values.resize(values.size() - 1);
    *call.result = last;
}

void ASArrayMethods::shift(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    array<ASValue>& values = self->getValues();
    if (values.size() == 0) return;
    // Copied before remove(0), after which index 0 is the next element.
    const ASValue first(values[0]);
    values.remove(0);
    *call.result = first;
}

void ASArrayMethods::unshift(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    array<ASValue>& values = self->getValues();
    if (call.nargs > 0 && self->mayGrowTo(int64_t(values.size()) + call.nargs)) {
        // The new order is built aside, arguments first and old elements after them, and reaches
        // the array only in the swap. If the reserve fails, the array and the length returned are
        // the old ones. On [c], unshift(a, b) gives [a, b, c] and returns 3.
        array<ASValue> merged;
        if (merged.reserve(values.size() + call.nargs)) {
            for (int i = 0; i < call.nargs; ++i) merged.push_back(call.arg(i));
            for (const ASValue& value : values) merged.push_back(value);
            values.swap(merged);
        }
    }
    call.result->setDouble(values.size());
}

void ASArrayMethods::slice(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    const array<ASValue>& values = self->getValues();
    const int n = values.size();
    int64_t start = 0;
    int64_t end = n;
    // With five elements, slice(-2) starts at 3 and takes elements 3 and 4; slice(-9) starts at
    // -4, which the clamp below turns into 0.
    if (call.nargs >= 1) start = fromEnd(native::integer(call, 0), n);
    if (call.nargs >= 2) end = fromEnd(native::integer(call, 1), n);
    const int first = clampTo(start, 0, n);
    const int last = clampTo(end, 0, n);
    smart_ptr<ASArray> made(createArray(self->getPlayer()));
    if (!made) return;
    // A start at or past the end copies nothing, and the result is then an empty array. The
    // receiver itself is never changed.
    for (int i = first; i < last; ++i) made->push(values[i]);
    call.result->setObject(made.get_ptr());
}

void ASArrayMethods::splice(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    array<ASValue>& values = self->getValues();
    const int n = values.size();
    const int64_t start = fromEnd(call.nargs >= 1 ? native::integer(call, 0) : 0, n);
    // Without a count, everything from the start on goes. The start is not yet clamped here, but
    // the sum below still comes out as n: with n 5 and index -7, start is -2, the count is 7 and
    // the end is 5.
    const int64_t deleteCount = call.nargs >= 2 ? native::integer(call, 1) : n - start;
    const ASValue item(native::arg(call, 2));
    const int s = clampTo(start, 0, n);
    const int e = clampTo(start + deleteCount, 0, n);
    smart_ptr<ASArray> removed(createArray(self->getPlayer()));
    if (!removed) return;
    const bool inserts = !item.isUndefined() && s < n;
    // The array can only get longer when an item goes in and no element comes out, so only then is
    // the bound asked. A zero or negative count gives e <= s. The refusal comes before any change
    // and leaves the result unset.
    if (inserts && e <= s && !self->mayGrowTo(int64_t(n) + 1)) return;

    // One pass deals each element to kept or removed, and the array takes kept at the end. On [a,
    // b, c, d], splice(1, 2, x) has s 1 and e 3: x goes in before b is looked at, b and c go to
    // removed, and the array becomes [a, x, d].
    array<ASValue> kept;
    kept.reserve(n + (inserts ? 1 : 0));
    for (int i = 0; i < n; ++i) {
        if (i == s && inserts) kept.push_back(item);
        if (i >= s && i < e)
            removed->push(values[i]);
        else
            kept.push_back(values[i]);
    }
    values.swap(kept);
    call.result->setObject(removed.get_ptr());
}

void ASArrayMethods::concat(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    // Summed in 64 bits, since several large arrays together can pass the int range. The sum must
    // count the same arguments as the copying loop below.
    int64_t total = self->size();
    for (int i = 0; i < call.nargs; ++i) {
        if (ASArray* other = argArray(call, i)) total += other->size();
    }
    smart_ptr<ASArray> made(createArray(self->getPlayer()));
    // The bound is asked for the whole total before anything is copied, so a refusal leaves no
    // partial result. It also makes the narrowing cast in the reserve below fit.
    if (!made || !made->mayGrowTo(total)) return;
    made->getValues().reserve(static_cast<int>(total));
    for (const ASValue& value : self->getValues()) made->push(value);
    for (int i = 0; i < call.nargs; ++i) {
        if (ASArray* other = argArray(call, i)) {
            // The argument may be the array itself, which does not grow meanwhile.
            for (int j = 0; j < other->size(); ++j) made->push((*other)[j]);
        }
    }
    call.result->setObject(made.get_ptr());
}

void ASArrayMethods::join(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    static const String s_comma(",");
    // Only a call without arguments gets the comma; a separator that is passed, whatever its type,
    // goes through heldText.
    const String separator(call.nargs >= 1 ? native::heldText(call, 0) : s_comma);
    String text;
    if (self->join(separator, text)) call.result->setString(text);
}

void ASArrayMethods::reverse(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    array<ASValue>& values = self->getValues();
    // Swaps pairs from both ends until the indices meet, so the middle element of an odd length
    // stays. An empty array starts with j at -1 and the loop does not run.
    for (int i = 0, j = values.size() - 1; i < j; ++i, --j) {
        const ASValue first(values[i]);
        values[i] = values[j];
        values[j] = first;
    }
}

void ASArrayMethods::sort(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self) return;
    // Keeps the array alive while a comparison function runs, since that script may drop the last
    // other reference to it.
    smart_ptr<ASArray> hold(self);
    const ASValue& first = native::arg(call, 0);
    if (self->size() > 0) {
        if (first.isFunction()) {
            // The comparison function needs an environment to run in, and a call may come without
            // one. The spare is declared ahead of the sorter because the sorter is given its
            // address and must not outlive it.
            ASEnvironment spare(self->getPlayer(), 2);
            CustomArraySorter order(call.env ? call.env : &spare, first);
            sortValues(self, order);
        } else {
            StandardArraySorter order(native::integer(call, 0));
            sortValues(self, order);
        }
    }
    // The result is the receiver itself, not a copy, and it is also returned when the array is
    // empty.
    call.result->setObject(self);
}

void ASArrayMethods::sortOn(const FunctionCall& call) {
    ASArray* self = thisArray(call);
    if (!self || self->size() == 0) return;
    smart_ptr<ASArray> hold(self);
    FieldArraySorter order(native::heldText(call, 0), call.nargs >= 2 ? native::integer(call, 1) : 0);
    sortValues(self, order);
}

}  // namespace swf

/*
 * Pairs the script method names of numbers, booleans, strings and arrays with their native
 * functions. registerLanguageMethods passes each table to addStandardMethods under its builtin
 * kind, so a new method on one of these types needs a row in the right table and no other change
 * here.
 */
#include "swf/lib/LanguageMethods.h"

#include "swf/core/ASString.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASBoolean.h"
#include "swf/lib/ASNumber.h"
#include "swf/runtime/BuiltinMethods.h"

namespace swf {

namespace {

const StandardMethod kNumberMethods[] = {
    {"toString", &ASNumber::toString},
    {"valueOf", &ASNumber::valueOf},
};

const StandardMethod kBooleanMethods[] = {
    {"toString", &ASBoolean::toString},
    {"valueOf", &ASBoolean::valueOf},
};

// Only length sets the third field: scripts read it as a property instead of calling it.
const StandardMethod kStringMethods[] = {
    {"toString", &ASString::toString},       {"fromCharCode", &ASString::fromCharCode},
    {"charCodeAt", &ASString::charCodeAt},   {"concat", &ASString::concat},
    {"indexOf", &ASString::indexOf},         {"lastIndexOf", &ASString::lastIndexOf},
    {"slice", &ASString::slice},             {"split", &ASString::split},
    {"substring", &ASString::substring},     {"substr", &ASString::substr},
    {"toLowerCase", &ASString::toLowerCase}, {"toUpperCase", &ASString::toUpperCase},
    {"charAt", &ASString::charAt},           {"length", &ASString::length, true},
};

const StandardMethod kArrayMethods[] = {
    {"toString", &ASArrayMethods::toString}, {"push", &ASArrayMethods::push},
    {"pop", &ASArrayMethods::pop},           {"concat", &ASArrayMethods::concat},
    {"join", &ASArrayMethods::join},         {"reverse", &ASArrayMethods::reverse},
    {"sort", &ASArrayMethods::sort},         {"sortOn", &ASArrayMethods::sortOn},
    {"shift", &ASArrayMethods::shift},       {"unshift", &ASArrayMethods::unshift},
    {"slice", &ASArrayMethods::slice},       {"splice", &ASArrayMethods::splice},
};

// N is deduced from the array reference, so the row count follows the table when rows are added; a
// pointer parameter would lose it.
template <int N>
void add(builtin_object kind, const StandardMethod (&rows)[N]) {
    addStandardMethods(kind, rows, N);
}

}  // namespace

void registerLanguageMethods() {
    // The tables belong to the process, not to one player, so later calls return at once and no
    // row is added twice.
    static bool s_registered = false;
    if (s_registered) return;
    s_registered = true;
    add(BUILTIN_NUMBER_METHOD, kNumberMethods);
    add(BUILTIN_BOOLEAN_METHOD, kBooleanMethods);
    add(BUILTIN_STRING_METHOD, kStringMethods);
    add(BUILTIN_ARRAY_METHOD, kArrayMethods);
}

}  // namespace swf

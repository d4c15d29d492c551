#pragma once
// The built-in method tables: for each kind of built-in value, a case-insensitive map from
// method name to a native function value, consulted by that kind's member lookup (every
// object looks in table 0 first). The tables are built by library start-up from the rows
// that the subsystems register and freed by its shutdown.

#include "swf/core/ASValue.h"
#include "swf/core/StringHash.h"

namespace swf {

enum builtin_object {
    BUILTIN_OBJECT_METHOD = 0,
    BUILTIN_SPRITE_METHOD = 1,
    BUILTIN_NUMBER_METHOD = 2,
    BUILTIN_BOOLEAN_METHOD = 3,
    BUILTIN_STRING_METHOD = 4,
    BUILTIN_CPP_FUNCTION_METHOD = 5,
    BUILTIN_SCRIPT_FUNCTION_METHOD = 6,
    BUILTIN_AS3_FUNCTION_METHOD = 7,
    BUILTIN_TEXTFIELD_METHOD = 8,
    BUILTIN_ARRAY_METHOD = 9,
    BUILTIN_KIND_COUNT = 10
};

typedef stringi_hash<ASValue> StandardMethodMap;

struct StandardMethod {
    const char* name;
    NativeFunction native;
    // The row is a getter (a string's "length"): the table holds a property whose getter
    // is the native, so a read runs it on the value read from.
    bool isGetter = false;
};

// Rows that the next standardMethodMapInit puts into a kind's table (the class library
// registers its natives this way). Registered rows stay for every later start-up.
void addStandardMethods(builtin_object kind, const StandardMethod* methods, int count);

// Fills the tables of kinds 0, 2, 3, 4, 6, 5, 7, 1, 8 and 9 in that order.
void standardMethodMapInit();
// Frees every table, then empties the library-wide permanent string cache.
void clearStandardMethodMap();

// The table of a kind, made empty on first request.
StandardMethodMap* new_standard_method_map(builtin_object kind);
// Finds the name (without regard to ASCII case); copies the method into the result when
// one is given. False without a table or without the name.
bool get_builtin(builtin_object kind, const StringI& name, ASValue* result);
// Adds a method to every object (table 0), replacing one of the same name.
void registerNativeFunction(const char* name, NativeFunction native);

}  // namespace swf

/*
 * Keeps two arrays indexed by kind: the rows that subsystems register and the maps that lookups
 * search. Rows may be registered before any map exists; start-up then builds each map from this
 * library's own rows followed by the registered ones. Shutdown frees the maps but leaves the rows,
 * so a second start-up can rebuild the same tables. Lookups never create a map, while adding a
 * method directly does.
 */
#include "swf/runtime/BuiltinMethods.h"

#include "swf/vm/ASCppFunction.h"
#include "swf/core/ASObject.h"
#include "swf/core/ASProperty.h"
#include "swf/runtime/StaticString.h"

namespace swf {

namespace {

StandardMethodMap* g_maps[BUILTIN_KIND_COUNT] = {};
array<StandardMethod> g_rows[BUILTIN_KIND_COUNT];

// The rows of this library; the class library adds the rest.
const StandardMethod kObjectMethods[] = {
    {"addProperty", &ASObject::addProperty},
    {"registerClass", &ASObject::registerClass},
    {"hasOwnProperty", &ASObject::hasOwnProperty},
};
const StandardMethod kNativeFunctionMethods[] = {
    {"call", &ASCppFunctionCall},
};

// Assigning through the map's index operator replaces an entry of the same name, so the last row
// put in wins. A getter is wrapped in a property with an undefined setter.
void put(StandardMethodMap* map, const char* name, NativeFunction native, bool isGetter = false) {
    ASValue function;
    function.setASCppFunction(native);
    (*map)[StringI(name)] = isGetter ? ASValue(new ASProperty(function, ASValue())) : function;
}

void fill(builtin_object kind) {
    // Creates the map even for a kind without rows, so after start-up each kind filled has a
    // table, if only an empty one.
    StandardMethodMap* map = new_standard_method_map(kind);
    if (kind == BUILTIN_OBJECT_METHOD) {
        for (const StandardMethod& row : kObjectMethods) put(map, row.name, row.native);
    } else if (kind == BUILTIN_CPP_FUNCTION_METHOD) {
        for (const StandardMethod& row : kNativeFunctionMethods) put(map, row.name, row.native);
    }
    // These come last, so a registered row overrides a built-in row of the same name.
    for (const StandardMethod& row : g_rows[kind]) put(map, row.name, row.native, row.isGetter);
}

}  // namespace

void addStandardMethods(builtin_object kind, const StandardMethod* methods, int count) {
    if (kind < 0 || kind >= BUILTIN_KIND_COUNT || !methods) return;
    // The row is copied but its name is only a pointer, read again at each start-up, so the string
    // must outlive the registration.
    for (int i = 0; i < count; ++i) g_rows[kind].push_back(methods[i]);
}

void standardMethodMapInit() {
    static const builtin_object kOrder[] = {
        BUILTIN_OBJECT_METHOD,          BUILTIN_NUMBER_METHOD,       BUILTIN_BOOLEAN_METHOD,
        BUILTIN_STRING_METHOD,          BUILTIN_SCRIPT_FUNCTION_METHOD, BUILTIN_CPP_FUNCTION_METHOD,
        BUILTIN_AS3_FUNCTION_METHOD,    BUILTIN_SPRITE_METHOD,       BUILTIN_TEXTFIELD_METHOD,
        BUILTIN_ARRAY_METHOD,
    };
    for (builtin_object kind : kOrder) fill(kind);
}

void clearStandardMethodMap() {
    // Taken by reference so that the null reaches the array itself; otherwise the next request
    // would hand out a freed map.
    for (StandardMethodMap*& map : g_maps) {
        destruct(map);
        map = nullptr;
    }
    clearStaticStrings();
}

StandardMethodMap* new_standard_method_map(builtin_object kind) {
    if (kind < 0 || kind >= BUILTIN_KIND_COUNT) return nullptr;
    if (!g_maps[kind]) g_maps[kind] = new (malloc_internal(sizeof(StandardMethodMap), MemHint_None)) StandardMethodMap();
    return g_maps[kind];
}

bool get_builtin(builtin_object kind, const StringI& name, ASValue* result) {
    if (kind < 0 || kind >= BUILTIN_KIND_COUNT) return false;
    StandardMethodMap* map = g_maps[kind];
    if (!map) return false;
    const int index = map->find_index(name);
    if (index < 0) return false;
    if (result) *result = map->entry_at(index).second;
    return true;
}

void registerNativeFunction(const char* name, NativeFunction native) {
    if (!name) return;
    // Goes straight into the map and not into the rows, so the method is lost when the tables are
    // cleared and must be registered again after the next start-up.
    put(new_standard_method_map(BUILTIN_OBJECT_METHOD), name, native);
}

}  // namespace swf

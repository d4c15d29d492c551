#pragma once
// The searcher that finds script modules through the shared file utility, so they come
// from the resource store. It runs right after the preload searcher: the name a.b.c is read
// as the file a/b/c.lua (a name with ".lua" in it loses everything from its last ".lua"
// on); the chunk is named "@" plus the file utility's full path of the file. A file that
// cannot be read logs "can not get file data of %s" and lets the next searchers try; a
// chunk that does not compile raises "error loading module %s from file %s :\n\t%s".

#include <lua.hpp>

#include <string>

namespace engine {

// Inserts the searcher at position 2 of package.searchers.
int installModuleSearcher(lua_State* L);

// The file name a module name is read from.
std::string moduleFileName(const char* moduleName);

}  // namespace engine

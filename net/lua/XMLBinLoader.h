#pragma once
// Binary table files for scripts (NetStream.loadXMLBin): typed columns and rows read into
// an array of row tables. Little-endian:
//
//   string header (u16 length + bytes, unused), i16 (unused), i16 columnCount,
//   columnCount x { string name, u8 kind }, u32 groupCount,
//   groupCount x { u32 rowCount, rowCount x row }       (a row: one value per column)
//
// Kinds: 1, 8, 9 string; 2 bool byte; 3 double; 4, 7 dynamic value (a signed tag byte,
// tag 4 a table of u32 n pairs of dynamic key and value, any other tag read as that kind);
// 5 two floats (a Point); 6 three bytes r, g, b (a Color3B).
//
// Reading stops at the end of the data whatever the counts say, nesting of dynamic values
// is capped, and an unknown kind is a Lua error naming the file.

#include <lua.hpp>

#include <cstddef>

// Pushes the rows of the file at path (read through the engine's file utility), or
// raises "cannot open XMLBin file[<path>]".
int loadXMLBin(lua_State* L, const char* path);
// The same over bytes in memory (copied); name stands for the file in error messages.
int loadXMLBinData(lua_State* L, const void* bytes, size_t size, const char* name);

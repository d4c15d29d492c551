#pragma once
// The rows of the built-in method tables of numbers, booleans, strings and arrays.

namespace swf {

// Hands the rows to the tables' next build; the library's start-up calls it once, before
// it builds them (later calls add nothing).
void registerLanguageMethods();

}  // namespace swf

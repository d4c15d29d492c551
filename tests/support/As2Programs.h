#pragma once
// ActionScript 2 code that more than one test or benchmark runs.

#include "tests/support/As2Assembler.h"

namespace testsupport {

// The body of fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2), for a DefineFunction2
// function named "fib" that holds n in register 1.
As2Assembler fibonacciBody();

}  // namespace testsupport

/*
 * Assembles a doubly recursive function body. Less2 and Not branch to the recursive part unless n
 * < 2; the first call's result waits on the stack during the second.
 */
#include "tests/support/As2Programs.h"

namespace testsupport {

As2Assembler fibonacciBody() {
    As2Assembler fib;
    fib.push({PushItem::reg(1), 2}).op(swf::ACTION_LESS2).op(swf::ACTION_NOT).branchIf("recurse");
    fib.push({PushItem::reg(1)}).op(swf::ACTION_RETURN);
    fib.label("recurse");
    fib.push({PushItem::reg(1)}).op(swf::ACTION_DECREMENT).push({1, "fib"}).op(swf::ACTION_CALL_FUNCTION);
    fib.push({PushItem::reg(1), 2}).op(swf::ACTION_SUBTRACT).push({1, "fib"}).op(swf::ACTION_CALL_FUNCTION);
    fib.op(swf::ACTION_ADD2).op(swf::ACTION_RETURN);
    return fib;
}

}  // namespace testsupport

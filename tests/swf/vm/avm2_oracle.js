// The numeric oracle of the ActionScript 3 arithmetic tests: ECMAScript computes each
// row. A row is "operation a [b]" with numbers written as NaN, Infinity, -Infinity, -0
// or decimals; each answer is one line, numbers in their shortest form, -0 as "-0".
'use strict';

const operations = {
    add: (a, b) => a + b,
    subtract: (a, b) => a - b,
    multiply: (a, b) => a * b,
    divide: (a, b) => a / b,
    modulo: (a, b) => a % b,
    lshift: (a, b) => a << b,
    rshift: (a, b) => a >> b,
    bitand: (a, b) => a & b,
    equals: (a, b) => a == b,
    lessthan: (a, b) => a < b,
    lessequals: (a, b) => a <= b,
    greaterthan: (a, b) => a > b,
    greaterequals: (a, b) => a >= b,
    bitnot: (a) => ~a,
    negate: (a) => -a,
    increment: (a) => a + 1,
    decrement: (a) => a - 1,
    convert_i: (a) => a | 0,
    convert_u: (a) => a >>> 0,
};

function answer(value) {
    if (typeof value === 'boolean') return String(value);
    if (Object.is(value, -0)) return '-0';
    return String(value);
}

const lines = require('fs').readFileSync(0, 'utf8').split('\n');
const out = [];
for (const line of lines) {
    if (line.trim() === '') continue;
    const [name, ...operands] = line.trim().split(/\s+/);
    const operation = operations[name];
    if (!operation) throw new Error('unknown operation ' + name);
    out.push(answer(operation(...operands.map(Number))));
}
process.stdout.write(out.join('\n') + '\n');

#pragma once
// The script array: a growable vector of values, element 0 first. This part holds the
// elements, appending and the construction the interpreters use (array literals and
// argument lists); the Array methods and the numeric member names come with the class
// library's Array.

#include "swf/core/ASObject.h"

namespace swf {

class ASArray : public ASObject {
public:
    explicit ASArray(Player* player);
    ~ASArray() override;

    bool is(int typeId) const override;
    // The elements hold their objects alive and let go of dead ones.
    void thisAlive() override;
    void clearRefs(int epoch) override;

    // Appends a copy of the value.
    void push(const ASValue& value);
    int size() const { return m_values.size(); }
    const ASValue& operator[](int index) const { return m_values[index]; }
    array<ASValue>& getValues() { return m_values; }

    // The ActionScript 2 Array constructor: a new array, filled by init, as the result.
    static void ctor(const FunctionCall& call);
    // Fills the this array from the call. With an argument count and first index of -1
    // (the interpreter's array literal) the element count is popped from the stack, then
    // that many values, the first popped becoming element 0; one number argument gives
    // that many undefined elements; any other arguments become the elements in order.
    static void init(const FunctionCall& call);
    // The ActionScript 3 class "Array": empty arrays, made by its allocator.
    static ASObject* newOp(Player* player);
    static ASClass* createClass(Player* player);

private:
    array<ASValue> m_values;
};

// The ActionScript 2 constructor stored as _global's "Array": a native function over
// ASArray::ctor carrying the sort constants (CASEINSENSITIVE 1, DESCENDING 2,
// UNIQUESORT 4, RETURNINDEXEDARRAY 8, NUMERIC 16).
ASObject* arrayInit(Player* player);

// A new empty array of the player: in an ActionScript 3 movie one of the class "Array"
// (null when that class makes no arrays).
ASArray* createArray(Player* player);

}  // namespace swf

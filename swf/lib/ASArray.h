#pragma once
// The script array of both languages: its elements in a growable vector of values,
// index 0 first. The interpreters build arrays for array literals and argument lists
// through ctor and createArray.

#include "swf/core/ASObject.h"
#include "swf/core/Array.h"

namespace swf {

class ASArray : public ASObject {
public:
    explicit ASArray(Player* player);
    ~ASArray() override;

    bool is(int typeId) const override;
    void clearRefs(int epoch) override;
    void thisAlive() override;

    // Appends a copy of the value.
    void push(const ASValue& value);
    int size() const { return m_values.size(); }
    const ASValue& at(int index) const { return m_values[index]; }

    // The ActionScript 2 Array constructor: a new array, filled by init, as the result.
    static void ctor(const FunctionCall& call);
    // Fills the this array from the call. With an argument count and first index of -1
    // (the interpreter's array literal) the element count is popped from the stack, then
    // that many values, the first popped becoming element 0; one number argument gives
    // that many undefined elements; any other arguments become the elements in order.
    static void init(const FunctionCall& call);

private:
    array<ASValue> m_values;
};

// A new empty array of the player.
ASArray* createArray(Player* player);

}  // namespace swf

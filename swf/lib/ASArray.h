#pragma once
// The script array of both script machines: a growable vector of values, element 0 first,
// whose all-digit member names and numeric keys are its elements and whose "length" is
// its element count, with the Array methods (the built-in method table of arrays) and the
// ActionScript 2 constructor and ActionScript 3 class.
//
// An array never holds more than kScriptArrayLengthLimit elements: whatever would grow it
// past that changes nothing (one log line per execution), and a script's growth of an
// array is charged to the execution's instruction budget. Its text form obeys the text
// limit, and an array met again inside its own text form is the empty text.

#include "swf/core/ASObject.h"

namespace swf {

class ASArray : public ASObject {
public:
    // Its constructor member is the native function of the Array constructor: the
    // player's global "Array" while that is one.
    explicit ASArray(Player* player);
    ~ASArray() override;

    bool is(int typeId) const override;
    // The elements' texts joined by ",", kept in the array (empty past the text limit).
    const char* toString() override;
    // "length" reads as the element count; a write of it is an ordinary member that reads
    // never see, so it never changes the array.
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    // The array methods, then the object's members, then the element of an all-digit
    // name (the empty name is element 0).
    bool getMemberByName(const StringI& name, ASValue* result) override;
    // An all-digit name stores the element; any other name is an ordinary member.
    bool setMemberByName(const StringI& name, const ASValue& value) override;
    // The key's number, truncated, is an element index.
    bool getMemberByKey(const ASValue& key, ASValue* result) override;
    bool setMemberByKey(const ASValue& key, const ASValue& value) override;
    // The enumerable members' names, then the indexes 0 .. length-1 as numbers.
    void enumerate(ASEnvironment* env) override;
    // The elements hold their objects alive and let go of dead ones.
    void thisAlive() override;
    void clearRefs(int epoch) override;

    // Appends a copy of the value (the interpreters' array literals and argument lists,
    // whose counts their stacks bound).
    void push(const ASValue& value);
    int size() const { return m_values.size(); }
    const ASValue& operator[](int index) const { return m_values[index]; }
    array<ASValue>& getValues() { return m_values; }

    // False outside 0 .. length-1.
    bool getMemberByIndex(int index, ASValue* result) const;
    // False for a negative index or a growth past the bound; an index at or past the end
    // grows the array to index+1 with undefined elements.
    bool setMemberByIndex(int index, const ASValue& value);
    // Whether the array may hold `length` elements: false past kScriptArrayLengthLimit
    // (logged once per execution) or when the charge for the new elements spends the
    // execution's budget. Every growth asks first.
    bool mayGrowTo(int64_t length);

    // The elements converted to text with the separator between them, into `out`; false
    // when the text would pass the text limit or the budget ran out. An array already
    // being converted (it holds itself) gives the empty text.
    bool join(const String& separator, String& out);

    // The ActionScript 2 Array constructor: a new array, filled by init, as the result.
    static void ctor(const FunctionCall& call);
    // Fills the this array from the call. With an argument count and first index of -1
    // (the interpreter's array literal) the element count is popped from the stack, then
    // that many values, the first popped becoming element 0; one number argument gives
    // that many undefined elements; any other arguments become the elements in order.
    static void init(const FunctionCall& call);
    // The ActionScript 3 class "Array" with the sort constants: empty arrays, made by its
    // allocator.
    static ASObject* newOp(Player* player);
    static ASClass* createClass(Player* player);

private:
    friend class ASArrayMethods;

    // Grows to `length` undefined-padded elements when mayGrowTo allows it and the heap
    // gives the room; false otherwise, the array unchanged.
    bool growTo(int64_t length);

    String m_text;
    array<ASValue> m_values;
    // Set while the array's text is being built.
    bool m_joining = false;
};

// The ActionScript 2 constructor stored as _global's "Array": a native function over
// ASArray::ctor carrying the sort constants (CASEINSENSITIVE 1, DESCENDING 2,
// UNIQUESORT 4, RETURNINDEXEDARRAY 8, NUMERIC 16).
ASObject* arrayInit(Player* player);

// A new empty array of the player: in an ActionScript 3 movie one of the class "Array"
// (null when that class makes no arrays).
ASArray* createArray(Player* player);

// The natives of the array method table; each works on its this array and does nothing
// for any other this.
class ASArrayMethods {
public:
    static void toString(const FunctionCall& call);
    static void push(const FunctionCall& call);
    static void pop(const FunctionCall& call);
    static void concat(const FunctionCall& call);
    static void join(const FunctionCall& call);
    static void reverse(const FunctionCall& call);
    static void sort(const FunctionCall& call);
    static void sortOn(const FunctionCall& call);
    static void shift(const FunctionCall& call);
    static void unshift(const FunctionCall& call);
    static void slice(const FunctionCall& call);
    static void splice(const FunctionCall& call);
};

}  // namespace swf

#pragma once
// The orders of Array's sort and sortOn, and the sort itself. An order answers whether a
// value goes before another; a script's order may answer anything (inconsistently, by
// throwing, after the budget ran out, after it changed the array), so the sort works on
// its caller's copy of the elements, never compares outside it, and ends after a bounded
// number of comparisons whatever the answers: every element stays exactly once.

#include "swf/core/Array.h"
#include "swf/core/ASValue.h"

namespace swf {

class ASEnvironment;

// The option bits of sort and sortOn; UNIQUESORT and RETURNINDEXEDARRAY change nothing.
enum ArraySortOption {
    SORT_CASEINSENSITIVE = 1,
    SORT_DESCENDING = 2,
    SORT_UNIQUESORT = 4,
    SORT_RETURNINDEXEDARRAY = 8,
    SORT_NUMERIC = 16,
};

class ArraySorter {
public:
    virtual ~ArraySorter() = default;
    virtual bool before(const ASValue& a, const ASValue& b) = 0;
};

// Numbers with NUMERIC (NaN goes before nothing), else the held texts byte by byte (every
// value that is no string holds the empty text), with CASEINSENSITIVE first without regard
// to ASCII case; DESCENDING turns the answer round for keys that differ.
class StandardArraySorter : public ArraySorter {
public:
    explicit StandardArraySorter(int options) : m_options(options) {}
    bool before(const ASValue& a, const ASValue& b) override;

private:
    bool ascending(const ASValue& a, const ASValue& b) const;

    int m_options;
};

// The standard order of one member of the elements, read afresh for every comparison.
class FieldArraySorter : public ArraySorter {
public:
    FieldArraySorter(const String& field, int options) : m_field(field), m_order(options) {}
    bool before(const ASValue& a, const ASValue& b) override;

private:
    String m_field;
    StandardArraySorter m_order;
};

// A script's comparison f: a goes before b exactly when f(b, a), truncated to an integer,
// is 1. Once the execution was stopped or f left an exception pending, f is not called
// again and nothing goes before anything.
class CustomArraySorter : public ArraySorter {
public:
    CustomArraySorter(ASEnvironment* env, const ASValue& function) : m_env(env), m_function(function) {}
    bool before(const ASValue& a, const ASValue& b) override;

private:
    ASEnvironment* m_env;
    ASValue m_function;
};

// Introsort: quicksort with a median-of-three pivot down to ranges of 16, heap sort past
// 2 x floor(log2 n) levels, and insertion sort of the small ranges. Not stable.
void introsort(array<ASValue>& values, ArraySorter& order);

}  // namespace swf

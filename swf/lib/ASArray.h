#pragma once
// The script array: a growable vector of values, element 0 first. This part holds the
// elements and appending; the Array methods and the numeric member names come with the
// class library's Array.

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

private:
    array<ASValue> m_values;
};

}  // namespace swf

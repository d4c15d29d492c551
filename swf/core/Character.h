#pragma once
// The base of every object that can stand in a display list, as far as the object model
// needs it: the class type test, the definition's character id and the weak link to the
// parent. The display-list operations below are the base class's neutral defaults; the
// containers override them.

#include "swf/core/ASObject.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class Character : public ASObject {
public:
    // id: the definition's id in its movie, -1 for objects made by script.
    Character(Player* player, Character* parent, int id);
    ~Character() override;

    bool is(int typeId) const override;

    int getId() const { return m_id; }
    // Null once the parent died (the link is then cleared).
    Character* getParent() const { return m_parent.get_ptr(); }
    void setParent(Character* parent) { m_parent = parent; }

    // Nothing in the base.
    virtual void removeDisplayObject(Character* child);
    virtual void clearDisplayObjects();

private:
    int m_id;
    weak_ptr<Character> m_parent;
};

}  // namespace swf

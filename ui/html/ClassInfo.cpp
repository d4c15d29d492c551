/*
 * Links the class records into a tree as they are constructed, then answers kind-of questions by
 * walking up the parents and name questions by walking down from a record.
 */
#include "ui/html/ClassInfo.h"

// Constant-initialised, so it is 0 before the first record's constructor runs.
short ClassInfo::msLastClassID = 0;

ClassInfo::ClassInfo(const char* name, ClassInfo* parent) : m_name(name), m_parent(parent), m_id(msLastClassID++) {
    if (!parent) return;
    // Prepending lists children in reverse: building A, B, then C gives C, B, A.
    m_nextSibling = parent->m_firstChild;
    parent->m_firstChild = this;
}

bool ClassInfo::isClass(const ClassInfo* other) const {
    if (!other) return false;
    for (const ClassInfo* record = this; record; record = record->m_parent)
        if (record == other) return true;
    // Reached once the walk has passed the root without meeting other.
    return false;
}

namespace {

// Calls visit for record and every record below it, depth-first.
template <class Visit>
void visitClass(const ClassInfo* record, int depth, Visit& visit) {
    if (!record) return;
    visit(record, depth);
    for (const ClassInfo* child = record->getFirstChild(); child; child = child->getNextSibling())
        visitClass(child, depth + 1, visit);
}

}  // namespace

ClassInfo* GetClassInfoByName(const std::string& name) {
    const ClassInfo* found = nullptr;
    auto visit = [&](const ClassInfo* record, int) {
        // The walk can't stop early, so the check on found keeps the first match.
        if (!found && name == record->getName()) found = record;
    };
    visitClass(OgreObject::getClassInfoStatic(), 0, visit);
    return const_cast<ClassInfo*>(found);
}

std::set<std::string> GetDerivedClassNames(const ClassInfo* record) {
    std::set<std::string> names;
    auto visit = [&](const ClassInfo* r, int) { names.insert(r->getName()); };
    // A null record visits nothing and gives an empty set.
    visitClass(record, 0, visit);
    return names;
}

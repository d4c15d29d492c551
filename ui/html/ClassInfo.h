#pragma once
// The markup model's hand-made class reflection: one static record per class, naming the
// class and linking it to its base and to its subclasses. The tag handlers are found by
// record (HtmlLayouter), and isClass answers "is this node a kind of that class".

#include <set>
#include <string>

class ClassInfo {
public:
    // Records are static objects (zero before construction). Construction takes the next
    // id and, with a parent, makes the record the parent's first child (the previous first
    // child becomes its next sibling). It leaves the record's own child list alone, so a
    // subclass whose record was built first stays listed.
    ClassInfo(const char* name, ClassInfo* parent);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    bool operator==(const ClassInfo& other) const { return this == &other; }
    bool operator!=(const ClassInfo& other) const { return this != &other; }
    // True when other is this record or one of its bases; a null other is no class.
    bool isClass(const ClassInfo* other) const;

    const char* getName() const { return m_name; }
    ClassInfo* getParent() const { return m_parent; }
    ClassInfo* getFirstChild() const { return m_firstChild; }
    ClassInfo* getNextSibling() const { return m_nextSibling; }
    short getId() const { return m_id; }

    // The id the next record takes.
    static short msLastClassID;

private:
    const char* m_name;
    ClassInfo* m_parent;
    ClassInfo* m_firstChild;
    ClassInfo* m_nextSibling;
    short m_id;
};

// The root of the class tree.
class OgreObject {
public:
    virtual ~OgreObject() = default;
    static ClassInfo* getClassInfoStatic() { return &mClassInfoOgreObject; }
    virtual ClassInfo* getClassInfo() const { return &mClassInfoOgreObject; }

    static ClassInfo mClassInfoOgreObject;
};

// The record whose name is exactly name, searched depth-first from OgreObject's; null when
// there is none.
ClassInfo* GetClassInfoByName(const std::string& name);
// The names of record and of every record below it.
std::set<std::string> GetDerivedClassNames(const ClassInfo* record);

// Declares a markup class's record and its two accessors; the records are defined in
// ClassTree.cpp.
#define HTML_DECLARE_CLASS(Name)                                        \
public:                                                                 \
    static ClassInfo* getClassInfoStatic() { return &mClassInfo##Name; } \
    ClassInfo* getClassInfo() const override { return &mClassInfo##Name; } \
    static ClassInfo mClassInfo##Name;

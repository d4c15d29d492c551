// The class-info records of the markup classes. They live in this one file so that each
// record is built after its base's, in the order of this list.

#include "ui/html/ClassInfo.h"
#include "ui/html/HtmlTags.h"

ClassInfo OgreObject::mClassInfoOgreObject("OgreObject", nullptr);
ClassInfo TagBase::mClassInfoTagBase("TagBase", &OgreObject::mClassInfoOgreObject);
ClassInfo TagA::mClassInfoTagA("TagA", &TagBase::mClassInfoTagBase);
ClassInfo TagBr::mClassInfoTagBr("TagBr", &TagBase::mClassInfoTagBase);
ClassInfo TagDiv::mClassInfoTagDiv("TagDiv", &TagBase::mClassInfoTagBase);
ClassInfo TagFilter::mClassInfoTagFilter("TagFilter", &TagBase::mClassInfoTagBase);
ClassInfo TagFont::mClassInfoTagFont("TagFont", &TagBase::mClassInfoTagBase);
ClassInfo TagImg::mClassInfoTagImg("TagImg", &TagBase::mClassInfoTagBase);
ClassInfo TagInput::mClassInfoTagInput("TagInput", &TagBase::mClassInfoTagBase);
ClassInfo TagLuaNode::mClassInfoTagLuaNode("TagLuaNode", &TagBase::mClassInfoTagBase);
ClassInfo TagTable::mClassInfoTagTable("TagTable", &TagBase::mClassInfoTagBase);
ClassInfo TagTd::mClassInfoTagTd("TagTd", &TagBase::mClassInfoTagBase);
ClassInfo TagText::mClassInfoTagText("TagText", &TagBase::mClassInfoTagBase);
ClassInfo TagTr::mClassInfoTagTr("TagTr", &TagBase::mClassInfoTagBase);

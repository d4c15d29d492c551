// The slot maps of a block's records and the initial values of their traits.

#include "swf/core/ASObject.h"
#include "swf/core/ASProperty.h"
#include "swf/core/ASValue.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASClassManager.h"
#include "swf/vm/AbcDef.h"
#include "swf/core/TypeIds.h"

namespace swf {

namespace {

// The value of a Slot or Const trait without a value of a kind the table knows: by the
// name of its type.
void typedDefault(const String& typeName, bool untyped, ASValue* out) {
    // An untyped trait starts as undefined. The test comes first because the name is then no type
    // at all.
    if (untyped) {
        out->setUndefined();
    } else if (typeName == "Boolean") {
        out->setBool(false);
    } else if (typeName == "int" || typeName == "uint" || typeName == "Number") {
        // int and uint also start as a double zero, the same form as Number.
        out->setDouble(0);
    } else {
        // Every other type name, String included, starts as null.
        out->setObject(nullptr);
    }
}

}  // namespace

// Gives target a name entry and a slot index for one group of source's traits: those with a slot
// id of their own when numbered is true, the rest when it is false. A name that already has a slot
// keeps it, so the first call to map a name decides its index and repeated calls change nothing.
void abc_def::initializeTraitsMapping(ObjectInfo* target, ObjectInfo* source, bool numbered) {
    if (!target || !source) return;
    ASClassManager* manager = getClassManager();
    if (!manager) return;
    for (const smart_ptr<traits_info>& trait : source->getTraits()) {
        const int global = getGlobalNameIndex(trait->m_name);
        if (global < 0) continue;
        // A slot id of 0 counts as having none, so such a trait is placed in the unnumbered pass.
        const bool hasOwnSlot = trait->hasSlotId() && trait->m_id != 0;
        if (hasOwnSlot != numbered) continue;
        if (target->hasSlotIndex(global)) continue;
        target->setMemberIndex(manager->getGlobalString(global), global);
        if (numbered) {
            // The slot count stays one past the highest id. From an empty target, ids 1 and 5 give
            // a count of 6, and the first unnumbered trait then takes index 6.
            target->setSlotIndex(global, trait->m_id);
            if (trait->m_id + 1 > target->getSlotCount()) target->setSlotCount(trait->m_id + 1);
        } else {
            target->setSlotIndex(global, target->getSlotCount());
            target->setSlotCount(target->getSlotCount() + 1);
        }
    }
}

// The numbered pass must come first. In the other order an unnumbered trait could take an index
// that a later trait claims by its id, and two names would share a slot.
void abc_def::initializeObjectInfo(ObjectInfo* target, ObjectInfo* source) {
    initializeTraitsMapping(target, source, true);
    initializeTraitsMapping(target, source, false);
}

void abc_def::initializeObjectInfo(ObjectInfo* target, ASClass* cls) {
    if (!target || !cls) return;
    int count = cls->getInstanceInfo() ? cls->getInstanceInfo()->getTraits().size() : 0;
    ASClass* superClass = cls->getSuperClass();
    if (superClass && superClass->getInstanceInfo()) count += superClass->getInstanceInfo()->getSlotMapSize();
    const int current = target->getSlotMapSize() > target->getMemberMapSize() ? target->getSlotMapSize()
                                                                                : target->getMemberMapSize();
    // Leaves half as much room again, so a need of 10 reserves 15. The larger current map size
    // counts too, so the request is not below what is already held.
    target->reserveMaps((count > current ? count : current) * 3 / 2);

    const array<weak_ptr<ASClass>>& chain = cls->getChain();
    // Runs from the last link of the chain to the first, so a name that several links declare
    // keeps the slot given by the link nearest the end.
    for (int i = chain.size() - 1; i >= 0; --i) {
        ASClass* link = chain[i].get_ptr();
        instance_info* record = link ? link->getInstanceInfo() : nullptr;
        abc_def* block = record ? record->getBlock() : nullptr;
        // Each record is mapped by its own block, since m_name is an index that the block itself
        // resolves.
        if (block) block->initializeTraitsMapping(target, record, false);
    }
}

void abc_def::initializeTraits(ASObject* object, ObjectInfo* info) {
    if (!object || !info) return;
    ASClassManager* manager = getClassManager();
    if (!manager) return;
    // Sized from the object's own map, not from info, and before any value is stored.
    if (ObjectInfo* own = object->getObjectInfo()) object->resizeSlots(own->getSlotCount());

    for (const smart_ptr<traits_info>& trait : info->getTraits()) {
        const int global = getGlobalNameIndex(trait->m_name);
        if (global < 0) continue;
        const String& name = manager->getGlobalString(global);
        ASValue value;
        switch (trait->m_kind) {
        case traits_info::Trait_Slot:
        case traits_info::Trait_Const:
            switch (trait->m_valueKind) {
            case constant::Undefined:
                break;
            case constant::Utf8:
            case constant::Int:
            case constant::UInt:
            case constant::Double:
            case constant::False:
            case constant::True:
            case constant::Null:
                getConstant(static_cast<constant::kind>(trait->m_valueKind), trait->m_valueIndex, &value);
                break;
            case constant::Namespace:
                value.setObject(nullptr);
                break;
            default:
                // m_index names the declared type here, and 0 means that none was declared.
                typedDefault(getMultinameName(trait->m_index), trait->m_index == 0, &value);
                break;
            }
            break;
        case traits_info::Trait_Method:
            value.setObject(getMethod(trait->m_index));
            break;
        case traits_info::Trait_Getter:
        case traits_info::Trait_Setter: {
            ASValue getter;
            ASValue setter;
            // A getter and a setter of one name are two traits. The second finds the property made
            // by the first, takes over its half and replaces it with a pair that has both.
            if (ASProperty* existing = object->getProperty(global)) {
                getter.setObject(existing->getGetter());
                setter.setObject(existing->getSetter());
            }
            ASValue& side = trait->m_kind == traits_info::Trait_Getter ? getter : setter;
            side.setObject(getMethod(trait->m_index));
            ASValue property(new ASProperty(getter, setter));
            object->initProperty(global, property);
            // Skips the common store below, because value was not filled for an accessor.
            continue;
        }
        case traits_info::Trait_Class: {
            ASClass* cls = manager->findClass(getMultiNamespace(trait->m_name), name, false);
            value.setObject(cls);
            // A script scope also gets the class in the slot numbered by the trait, besides the
            // member stored below.
            if (object->is(AS_SCRIPT_SCOPE)) object->setSlot(trait->m_id, value);
            break;
        }
        default:
            break;
        }
        object->setMemberAt(global, name, value);
    }
}

}  // namespace swf

// The script globals of a bytecode block: which record each method belongs to, the
// records' global objects and the lookups of names in other records.

#include <initializer_list>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS3Engine.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ScriptGlobal.h"

namespace swf {

void abc_def::assignMethod(int methodIndex, int script) {
    // The first owner stays. As records are walked in ascending order, a method reached from
    // records 0 and 2 belongs to 0, and a later adoptMethod() does not move it.
    if (methodIndex < 0 || methodIndex >= m_methodScripts.size() || m_methodScripts[methodIndex] >= 0) return;
    m_methodScripts[methodIndex] = script;
}

void abc_def::assignMethodsToScripts() {
    m_methodScripts.resize(m_methods.size());
    // 0 is a valid record, so "no owner" has to be written as -1 before assignMethod() can claim
    // anything.
    for (int& script : m_methodScripts) script = -1;
    m_scriptGlobals.resize(m_scripts.size());
    m_scriptsStarted.resize(m_scripts.size());
    for (uint8_t& started : m_scriptsStarted) started = 0;
    m_nameScripts.clear();
    for (int s = 0; s < m_scripts.size(); ++s) {
        const script_info* record = m_scripts[s].get_ptr();
        assignMethod(record->m_init, s);
        for (const smart_ptr<traits_info>& trait : record->getTraits()) {
            const int name = getGlobalNameIndex(trait->m_name);
            // Only the first record is entered: if records 1 and 4 both define a name, lookups
            // lead to 1.
            if (name >= 0 && m_nameScripts.find_index(name) < 0) m_nameScripts[name] = s;
            if (trait->m_kind != traits_info::Trait_Class) {
                // Outside the slot and class kinds a trait's index is a method index; a slot has
                // no method to assign.
                if (!trait->isSlotKind()) assignMethod(trait->m_index, s);
                continue;
            }
            // A class trait's index is a class index instead, and selects the instance and the
            // static record alike.
            instance_info* instance = getInstanceInfo(trait->m_index);
            class_info* statics = getClassInfo(trait->m_index);
            if (instance) assignMethod(instance->m_init, s);
            if (statics) assignMethod(statics->m_staticInit, s);
            for (const ObjectInfo* side : {static_cast<const ObjectInfo*>(instance), static_cast<const ObjectInfo*>(statics)}) {
                if (!side) continue;
                for (const smart_ptr<traits_info>& member : side->getTraits()) {
                    if (!member->isSlotKind() && member->m_kind != traits_info::Trait_Class)
                        assignMethod(member->m_index, s);
                }
            }
        }
    }
}

int abc_def::getScriptOf(int methodIndex) const {
    return methodIndex >= 0 && methodIndex < m_methodScripts.size() ? m_methodScripts[methodIndex] : -1;
}

void abc_def::adoptMethod(int methodIndex, int script) {
    // assignMethod() checks only the method index, so the record is checked here. A maker without
    // a record passes -1 and leaves the function unowned.
    if (script >= 0 && script < m_scripts.size()) assignMethod(methodIndex, script);
}

ASObject* abc_def::getScriptGlobal(int script, bool initialise) {
    if (script < 0 || script >= m_scriptGlobals.size()) return nullptr;
    if (!m_scriptGlobals[script]) {
        Player* player = getPlayer();
        if (!player) return nullptr;
        script_info* record = m_scripts[script].get_ptr();
        smart_ptr<ASObject> global = new ScriptGlobal(player);
        global->setObjectInfo(record);
        // Stored before its traits are set up, so a request for the same record during that work
        // gets this object and not a second one.
        m_scriptGlobals[script] = global;
        initializeTraits(global.get_ptr(), record);
    }
    ASObject* global = m_scriptGlobals[script].get_ptr();
    if (initialise && !m_scriptsStarted[script]) {
        // Marked first: the initialiser meets its own global again.
        m_scriptsStarted[script] = 1;
        // The initialiser runs movie code that may drop the last outside reference to the block or
        // the global; both are held until the call returns.
        smart_ptr<abc_def> holdBlock(this);
        smart_ptr<ASObject> holdGlobal(global);
        const ASValue init(getMethod(m_scripts[script]->m_init));
        ASEnvironment env(getPlayer(), 1000);
        call_method(init, &env, ASValue(global), 0, env.getTopIndex(), "ScriptInit");
    }
    return global;
}

ASObject* abc_def::getEntryGlobal() {
    const int entry = m_scripts.size() - 1;
    ASObject* global = getScriptGlobal(entry, false);
    // The initialiser is not run here but left to the caller; the mark keeps later lookups from
    // running it again. Without scripts the entry is -1, the global is null and no mark is
    // written.
    if (global) m_scriptsStarted[entry] = 1;
    return global;
}

ASObject* abc_def::findOwnScriptHolding(int globalName, int exceptScript) {
    // When a name is held twice, the first record holds it; the caller has looked in its
    // own record already.
    int script = -1;
    if (!m_nameScripts.get(globalName, &script) || script == exceptScript) return nullptr;
    return getScriptGlobal(script, true);
}

ASObject* abc_def::findScriptGlobalHolding(int globalName, int exceptScript) {
    if (globalName < 0) return nullptr;
    if (ASObject* global = findOwnScriptHolding(globalName, exceptScript)) return global;
    Player* player = getPlayer();
    if (!player) return nullptr;
    const array<weak_ptr<abc_def>>& blocks = player->getAS3Engine().getBlocks();
    for (int i = 0; i < blocks.size(); ++i) {
        abc_def* block = blocks[i].get_ptr();
        // The list holds blocks weakly, so ended ones read as null. This block was searched above.
        if (!block || block == this) continue;
        smart_ptr<abc_def> hold(block);
        // The excepted record counts only within this block. Stored records start at 0, so -1
        // excludes none of the other block's.
        if (ASObject* global = block->findOwnScriptHolding(globalName, -1)) return global;
    }
    return nullptr;
}

}  // namespace swf

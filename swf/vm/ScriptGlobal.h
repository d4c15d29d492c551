#pragma once
// The global object of one script record of an ActionScript 3 bytecode block: its object
// info is the record, so its slots hold the record's traits (the script's variables,
// functions and classes). Its bytecode block makes it on first use and keeps it; the
// record's initialiser runs on it as this. It is no activation: newcatch never takes it.

#include "swf/core/ASObject.h"

namespace swf {

class ScriptGlobal : public ASObject {
public:
    explicit ScriptGlobal(Player* player);
    ~ScriptGlobal() override;

    const char* toString() override;
};

}  // namespace swf

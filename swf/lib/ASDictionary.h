#pragma once
// The ActionScript 3 class Dictionary (flash.utils): an object whose keys may be objects.
// Every key reaches the ordinary member table under its key text: an object's address in
// hexadecimal ("0x..."), any other value's text. So enumeration yields texts, and a
// string equal to an object's key text finds that object's entry.
//
// The dictionary holds (and the collector's mark keeps) every object key whose entry
// exists; deleting the entry by its key lets the object go. Otherwise an object freed
// while its entry stayed would hand that entry to the next object made at its address.

#include "swf/core/ASObject.h"
#include "swf/core/StringHash.h"

namespace swf {

class ASDictionary : public ASObject {
public:
    explicit ASDictionary(Player* player);
    ~ASDictionary() override;

    bool getMemberByKey(const ASValue& key, ASValue* result) override;
    bool setMemberByKey(const ASValue& key, const ASValue& value) override;
    bool deleteMemberByKey(const ASValue& key) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;

    static String keyText(const ASValue& key);
    // The class Dictionary: no super class; the constructor ignores its weak-keys
    // argument.
    static ASClass* createClass(Player* player);
    static ASObject* newOp(Player* player);
    static void init(const FunctionCall& call);

private:
    // Object keys whose entries may still exist, by key text.
    string_hash<smart_ptr<ASObject>> m_keys;
};

}  // namespace swf

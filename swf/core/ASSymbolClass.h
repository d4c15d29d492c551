#pragma once
// The ActionScript 3 class that a SymbolClass tag binds to a character of the movie: it
// takes the place of the class the bytecode declared and makes its instances as sprites
// of the character's definition.

#include "swf/core/WeakPtr.h"
#include "swf/vm/ASClass.h"

namespace swf {

class CharacterDef;

class ASSymbolClass : public ASClass {
public:
    ASSymbolClass(Player* player, ASClass* baseClass, int characterId, CharacterDef* def, const String& className,
                  const String& fullName, instance_info* record);
    ~ASSymbolClass() override;

    // A sprite instance of the definition (of none when it died or is not a timeline),
    // with no root and no parent.
    ASObject* newOp(Player* player) override;

    int getCharacterId() const { return m_characterId; }
    CharacterDef* getCharacterDef() const { return m_def.get_ptr(); }
    const String& getFullName() const { return m_fullName; }

private:
    int m_characterId;
    weak_ptr<CharacterDef> m_def;
    String m_fullName;
};

}  // namespace swf

#pragma once
// The shared, immutable description of something a movie can place (a shape, a bitmap, a
// button, a sprite, a sound, a video, a font or text). Each placement makes an instance
// that refers back to its definition. Definitions are reference counted and never enter
// the collected heap; after loading only the registered class constructor changes.

#include "swf/core/ASObjectInterface.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class ASFunction;
class ASValue;
class Character;
class MovieDefinition;
class Player;
class Stream;
class String;
struct Rect;

class CharacterDef : public ASObjectInterface {
public:
    explicit CharacterDef(Player* player);
    ~CharacterDef() override;

    bool is(int typeId) const override;
    // Draws an instance; nothing in the base.
    virtual void display(Character* instance);
    // Whether a point in the definition's own pixel coordinates hits it.
    virtual bool pointTestLocal(float x, float y);
    // The rectangle stays as the caller gave it in the base.
    virtual void getBound(Rect* bound);
    // A generic display object of this definition on the live player (or none).
    virtual Character* createCharacterInstance(Character* parent, int id);
    virtual void csmTextSetting(Stream* in, int tagType);
    virtual void instanciateClass(Character* instance) const;
    virtual MovieDefinition* getMovieDefinition(const String& name, int& id) const;

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    // Null once the player died.
    Player* getPlayer() const { return m_player.get_ptr(); }
    // The value's function, or none when it holds no function.
    void setRegisteredClassConstructor(const ASValue& constructor);
    // Applies the class registered for this definition to a new instance: in an
    // ActionScript 3 movie its symbol class (instanciateClass; a sprite's definition
    // answers for its movie), in an ActionScript 2 movie the registered constructor, run
    // on the instance with a prototype made from it. False when an ActionScript 2
    // definition has no live constructor.
    bool instanciateRegisteredClass(Character* instance);
    ASFunction* getRegisteredClassConstructor() const { return m_registeredClassConstructor.get_ptr(); }

private:
    int m_id = -1;
    weak_ptr<ASFunction> m_registeredClassConstructor;
    weak_ptr<Player> m_player;
};

}  // namespace swf

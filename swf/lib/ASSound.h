#pragma once
// The ActionScript 2 Sound: names one sound (an event sound that a movie exports, or a
// sound file) and forwards play, stop, volume and position requests to the player's sound
// handler. Without a handler (this system installs none) only attachSound's bookkeeping
// has an effect.

#include "swf/core/ASObject.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class Character;

class ASSound : public ASObject {
public:
    // No sound (id -1); the methods and the "position" getter are set as members that
    // enumeration skips.
    ASSound(Player* player, Character* target);
    ~ASSound() override;

    bool is(int typeId) const override;

    int getSoundId() const { return m_soundId; }
    bool isOwned() const { return m_owned; }
    // Releases a sound that loadSound made (through the handler, when there is one) and
    // names no sound.
    void clear();

    // new Sound([target]): the target (a clip or a path) supplies the exported sounds.
    static void ctor(const FunctionCall& call);
    // attachSound(linkage name): the sound exported under the name by the target's movie
    // (else the current target's); logged without an argument and for a name exported as
    // something else.
    static void attachSound(const FunctionCall& call);
    // start([offset, loops]): plays with the loop count (the offset is not used).
    static void start(const FunctionCall& call);
    static void stop(const FunctionCall& call);
    // setVolume(volume): 0 to 100, others ignored; logged without an argument.
    static void setVolume(const FunctionCall& call);
    // loadSound(url, streaming): the file relative to the movie's directory; the streaming
    // flag is not used.
    static void loadSound(const FunctionCall& call);
    // The "position" getter.
    static void getPosition(const FunctionCall& call);

private:
    int m_soundId = -1;
    bool m_owned = false;
    weak_ptr<Character> m_target;
};

}  // namespace swf

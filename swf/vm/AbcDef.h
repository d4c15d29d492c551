#pragma once
// One ActionScript 3 bytecode block of a movie (a DoABC tag). This part keeps the block's
// player and name; the block's bytes are not read yet: read() logs one line and leaves
// them, and the tag loop skips them.

#include "swf/core/RefCounted.h"
#include "swf/core/String.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class Player;
class Stream;

class abc_def : public RefCounted {
public:
    // `name`: the URL of the movie that holds the block.
    abc_def(Player* player, const String& name);
    ~abc_def() override;

    // The block from the stream's position to the end of the innermost open tag; the
    // methods would be made for `methodPlayer`. False when the block is refused.
    bool read(Stream* stream, Player* methodPlayer);

    // Null once the player is gone.
    Player* getPlayer() const { return m_player.get_ptr(); }
    const String& getName() const { return m_name; }

private:
    weak_ptr<Player> m_player;
    String m_name;
};

}  // namespace swf

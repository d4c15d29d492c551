// Fuzzes the text that movies hand to the object model: target paths, variable names and
// paths, file references and numbers in text, over a small graph with a prototype cycle
// and a self-referencing member.

#include <cstddef>
#include <cstdint>
#include <string>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASObject.h"
#include "swf/core/ASString.h"
#include "swf/core/Character.h"
#include "swf/vm/FileType.h"
#include "swf/vm/FullUrl.h"
#include "swf/core/Library.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"

using namespace swf;

namespace {

// Answers ".." and "_parent" like a clip.
class Clip : public Character {
public:
    Clip(Player* player, Character* parent) : Character(player, parent, -1) {}
    bool getStandardMember(as_standard_member member, ASValue* result) override {
        // Only the two names for the parent are handled here. For the root movie getParent() is
        // null, and the member still counts as found, with a null object as its value.
        if (member != MDOT2 && member != M_PARENT) return Character::getStandardMember(member, result);
        result->setObject(getParent());
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initializer runs the library's setup once per process, however many inputs
    // follow.
    static const bool started = [] {
        initialize(InitializationParameters());
        return true;
    }();
    (void)started;

    std::string text;
    // A zero byte would end the text at the first c_str(), so it becomes a slash: the bytes 'a',
    // 0, 'b' give "a/b". The cap of 4096 keeps a single input quick.
    for (size_t i = 0; i < size && i < 4096; ++i) text += data[i] ? char(data[i]) : '/';

    // Player and graph are built anew for each input, so a finding depends on that input alone.
    smart_ptr<Player> player = new Player();
    player->setWorkdir("movies/");
    smart_ptr<Root> root = new Root(player);
    smart_ptr<Clip> movie = new Clip(player, nullptr);
    root->setRootMovie(movie);
    smart_ptr<Clip> clip = new Clip(player, movie);
    ASObject* a = new ASObject(player);
    ASObject* b = new ASObject(player);
    a->set_proto(b);
    b->set_proto(a);
    // With a member that refers to its own object, a path such as a.a.a.n can go to any depth and
    // still resolve.
    a->setMember(StringI("a"), ASValue(a));
    a->setMember(StringI("n"), ASValue(1));
    movie->setMember(StringI("clip"), ASValue(clip.get_ptr()));
    clip->setMember(StringI("a"), ASValue(a));
    player->getGlobal()->setMember(StringI("g"), ASValue(b));

    const String path(text.c_str());
    clip->findTarget(path.c_str());
    a->findTarget(path.c_str());
    ASValue found;
    a->getMemberByName(StringI(path), &found);
    // a and b are each other's prototype, so a search along the chain has to end by itself.
    a->isInstanceOf(nullptr);

    ASEnvironment env(player, 1000);
    env.setTarget(clip);
    array<WithStackEntry> withStack;
    // The with entry offers the members of a to the variable calls, so a bare name like n has an
    // object to be found on.
    withStack.push_back(WithStackEntry(a, 0));
    env.getVariable(path, withStack);
    env.setVariable(path, ASValue(2), withStack);
    ASValue target(text.c_str());
    // Here the input picks the target as well, and loadFile then runs with whatever that left in
    // env.
    env.setTarget(target, clip);
    env.loadFile(text.c_str(), ASValue("clip"));

    String targetPath, varName;
    ASEnvironment::parsePath(path, &targetPath, &varName);
    getFullURL(player->getWorkdir(), text.c_str());
    get_file_type(text.c_str());
    double number = 0;
    // Text is turned into a number in two ways, by the parser directly and through a string value.
    ASString::toNumber(&number, text.c_str());
    ASValue(text.c_str()).toNumber();

    a->set_proto(nullptr);  // the cycle would otherwise wait for the player's teardown
    return 0;
}

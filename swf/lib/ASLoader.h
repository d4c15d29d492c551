#pragma once
// The display object a script loads another movie or a picture into (class Loader of
// flash.display): a container whose one content child is a movie clip of a loaded SWF
// file or a Bitmap of a host texture. A movie is read and constructed inside load and is
// the content at once; a picture's texture is fetched by the root's loader manager as the
// request is queued and becomes a Bitmap on the next root advance. Either way the
// LoaderInfo dispatches "complete" on that next advance. A URL with ".xml" in it starts
// nothing.
//
// Loading a movie runs its scripts inside load, so a movie that loads itself loads again
// from there: a load that starts while kMaxNestedLoads are under way is refused, and so is
// one past the movie loads the player allows in one advance of the root, which bounds a
// movie that loads itself several times over (each logged the first time).

#include "swf/core/HostInterface.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/WeakPtr.h"
#include "swf/lib/ASDisplayObjectContainer.h"

namespace swf {

class ASClass;
class ASLoaderInfo;
class ASPackage;
class MovieDefinitionSub;

class ASLoader : public ASDisplayObjectContainer {
public:
    static constexpr int kMaxNestedLoads = 8;

    explicit ASLoader(Player* player);
    ~ASLoader() override;

    bool is(int typeId) const override;
    // contentLoaderInfo and content; every other member is a display object's (not the
    // container's), while writes go to the container.
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;
    CharacterDef* getCharacterDef() override;
    MovieDefinition* getMovieDefinition() override;

    // The load of the URL, resolved against the player's working directory (see above).
    void load(const char* url);
    // Removes the content child; the definition stays.
    void unload();
    // The end of a load, with the texture its request fetched (null for a movie or a
    // picture that was not found): a texture becomes the Bitmap content, then "complete"
    // is dispatched on the LoaderInfo. The texture goes back to the host.
    virtual void loadComplete(TextureHandle texture);

    const String& getUrl() const { return m_url; }
    // Null once it died.
    Character* getContent() const { return m_content.get_ptr(); }
    ASLoaderInfo* getContentLoaderInfo() const { return m_loaderInfo.get_ptr(); }

    static ASObject* newOp(Player* player);
    static ASClass* createClass(ASPackage* package);
    // Does nothing.
    static void init(const FunctionCall& call);
    // load(request): the URLRequest's url (the empty one for anything else).
    static void load(const FunctionCall& call);
    static void unload(const FunctionCall& call);

private:
    // Removes the content child and forgets it.
    void removeContent();
    void loadMovie();
    void queueRequest(bool ready);

    String m_url;
    smart_ptr<MovieDefinitionSub> m_definition;
    weak_ptr<Character> m_content;
    smart_ptr<ASLoaderInfo> m_loaderInfo;
};

// The host's texture of that file name with one reference for the caller, or null.
TextureHandle loadTexture(Player* player, const char* name);

}  // namespace swf

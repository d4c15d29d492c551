/*
 * Loads a movie or a picture into a display object in two halves. The member load drops the old
 * content and chooses by the resolved URL: loadMovie builds the clip and runs its scripts on the
 * spot, while a picture is only queued. A request on the root's loader manager leads to
 * loadComplete, which turns a texture into a Bitmap and dispatches "complete". The content is held
 * weakly and lives through the child list; the definition and the LoaderInfo are held strongly.
 */
#include "swf/lib/ASLoader.h"

#include <cstring>

#include "swf/core/FunctionCall.h"
#include "swf/core/Library.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Size.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASBitmap.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASLoaderInfo.h"
#include "swf/lib/ASURLRequest.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/FullUrl.h"

namespace swf {

namespace {

// Loads running now, each inside the script of the movie the one before it loaded.
int g_loadsUnderWay = 0;

// Counts one load for as long as the scope lasts, so each return path of load lowers the count
// again.
struct LoadUnderWay {
    LoadUnderWay() { ++g_loadsUnderWay; }
    ~LoadUnderWay() { --g_loadsUnderWay; }
};

ASLoader* thisLoader(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_LOADER)) return nullptr;
    return static_cast<ASLoader*>(call.thisPtr);
}

// A new object of the flash.display class when it answers the type id, else null.
template <class T>
T* createDisplayObject(Player* player, const char* className, int typeId) {
    if (!player) return nullptr;
    ASObject* object = player->getAS3Engine().createObject(String("flash.display"), String(className));
    return object && object->is(typeId) ? static_cast<T*>(object) : nullptr;
}

// Accepts null, which loadComplete passes on after a movie or a picture that was not found.
void giveBack(TextureHandle texture) {
    HostInterface* host = getHostInterface();
    if (texture && host) host->removeTexture(texture);
}

}  // namespace

ASLoader::ASLoader(Player* player) : ASDisplayObjectContainer(player, nullptr, -1, AS_LOADER) {
    // Stays null without a player or when the class yields no such object, so later uses test it.
    // The info refers back to the loader weakly, which keeps the two from owning each other.
    m_loaderInfo = createDisplayObject<ASLoaderInfo>(player, "LoaderInfo", AS_LOADER_INFO);
    if (m_loaderInfo) m_loaderInfo->setLoader(this);
}

ASLoader::~ASLoader() {
    m_loaderInfo = nullptr;
    m_content = nullptr;
    m_definition = nullptr;
    m_url = String();
}

bool ASLoader::is(int typeId) const { return typeId == AS_LOADER || ASDisplayObjectContainer::is(typeId); }

bool ASLoader::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_CONTENT_LOADER_INFO:
            result->setObject(m_loaderInfo.get_ptr());
            return true;
        case M_CONTENT:
            result->setObject(getContent());
            return true;
        default:
            return Character::getStandardMember(member, result);
    }
}

void ASLoader::clearRefs(int epoch) {
    Character::clearRefs(epoch);
    if (!m_loaderInfo) return;
    m_loaderInfo->clearRefs(epoch);
    // An epoch older than this pass means that marking did not reach the info. thisAlive marks it
    // along with the loader, so a loader that was reached keeps its info.
    if (m_loaderInfo->getEpoch() < epoch) m_loaderInfo = nullptr;
}

void ASLoader::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    markListeners();
    // The content needs no mark of its own, as it is one of the children.
    markChildren();
    if (m_loaderInfo) m_loaderInfo->thisAlive();
    endMark();
}

CharacterDef* ASLoader::getCharacterDef() { return m_definition.get_ptr(); }

MovieDefinition* ASLoader::getMovieDefinition() {
    MovieDefinitionSub* definition = m_definition.get_ptr();
    return definition && definition->is(AS_CHARACTER_DEF) ? definition : nullptr;
}

void ASLoader::removeContent() {
    // The child is removed while the weak pointer still finds it; content that has died already
    // only needs the pointer reset.
    if (Character* content = getContent()) removeChild(content);
    m_content = nullptr;
}

void ASLoader::unload() { removeContent(); }

void ASLoader::load(const char* url) {
    Player* player = getPlayer();
    if (!player) return;
    // The eighth nested load sees a count of 7 and runs, the ninth sees 8 and is refused. Because
    // this comes before removeContent, a refused load leaves the present content and URL as they
    // were.
    if (g_loadsUnderWay >= kMaxNestedLoads) {
        if (player->getLimits().firstRefusal(PlayerLimits::REFUSED_NESTED_LOAD))
            logError("Loader: %d loads are under way already; the load of '%s' is refused\n", g_loadsUnderWay,
                     url ? url : "");
        return;
    }
    LoadUnderWay underWay;
    // Scripts of the loaded movie run before this returns and may drop the last other reference to
    // the loader.
    smart_ptr<ASLoader> hold(this);
    removeContent();
    m_url = getFullURL(player->getWorkdir(), url ? url : "");
    // The text may stand anywhere in the resolved URL, so "a.swf?v=1" is a movie too.
    if (std::strstr(m_url.c_str(), ".swf")) {
        loadMovie();
        return;
    }
    if (!std::strstr(m_url.c_str(), ".xml")) queueRequest(false);
}

void ASLoader::loadMovie() {
    Player* player = getPlayer();
    // A movie refused here, or one that cannot be created below, queues no request, so no
    // "complete" follows. A picture that is not found still gets one.
    if (!player->getLimits().takeLoad(m_url.c_str())) return;
    smart_ptr<MovieDefImpl> movie = player->createMovie(m_url.c_str());
    if (!movie) return;
    m_definition = movie.get_ptr();
    if (movie->is(AS_MOVIE_DEF)) {
        Character* made = player->createSpriteInstance(movie.get_ptr(), nullptr, nullptr, -1);
        smart_ptr<Character> clip(made);
        if (clip && clip->is(AS_SPRITE)) {
            SpriteInstance* sprite = static_cast<SpriteInstance*>(clip.get_ptr());
            // The root movie and the parent are set before the init actions and the constructor,
            // so that the clip's scripts already find both.
            sprite->setRootMovie(sprite);
            sprite->setParent(this);
            sprite->doInitActions();
            sprite->invokeConstructor();
            m_content = sprite;
        }
        // Its scripts may have unloaded this loader or loaded again into it.
        if (m_content.get_ptr() == clip.get_ptr()) addChild(clip.get_ptr());
    }
    // Marked ready because there is no texture to wait for; the request only brings the later
    // "complete".
    queueRequest(true);
}

void ASLoader::queueRequest(bool ready) {
    Root* root = getRoot();
    // Without a root there is no manager to take the request, so the load ends silently.
    if (!root) return;
    ASLoaderManager::Request* request = new ASLoaderManager::Request;
    request->m_fileName = m_url;
    request->m_loader = this;
    request->m_ready = ready;
    root->getLoaderManager().process(request);
}

void ASLoader::loadComplete(TextureHandle texture) {
    // Listeners of "complete" may release the loader, and the members are still used until the
    // end.
    smart_ptr<ASLoader> hold(this);
    Player* player = getPlayer();
    if (texture && player) {
        // A picture has no movie definition, so the one of an earlier movie must not be reported
        // any longer.
        m_definition = nullptr;
        smart_ptr<ASBitmap> bitmap = createDisplayObject<ASBitmap>(player, "Bitmap", AS_BITMAP);
        smart_ptr<ASBitmapData> data = createDisplayObject<ASBitmapData>(player, "BitmapData", AS_BITMAP_DATA);
        if (bitmap && data) {
            RenderHandler* handler = getRenderHandler();
            // Without a render handler the Bitmap is still made, from default parameters.
            smart_ptr<BitmapInfo> info =
                render::createBitmapInfo(handler ? handler->createBitmapInfoParams(texture) : BitmapInfo::Params());
            data->setBitmapInfo(info.get_ptr());
            bitmap->setBitmapData(data.get_ptr());
            // A second picture load of the same frame takes the place of the first.
            removeContent();
            m_content = bitmap.get_ptr();
            addChild(bitmap.get_ptr());
        }
    }
    // Outside the branch above, so the request's texture reference is returned even when no Bitmap
    // could be made.
    giveBack(texture);
    if (!player || !m_loaderInfo) return;
    static const String s_complete("complete");
    // Dispatched last, when the new content is already in place for a listener to read.
    if (ASEvent* event = player->getAS3Engine().getEvent(s_complete)) m_loaderInfo->dispatchEvent(event);
}

ASObject* ASLoader::newOp(Player* player) { return new ASLoader(player); }

ASClass* ASLoader::createClass(ASPackage* package) {
    Player* player = package->getPlayer();
    ASClass* container = package->findClass(String("DisplayObjectContainer"), true);
    ASClass* cls = new ASClass(player, container, String("Loader"), &newOp, nativeFunctionValue(player, &init), nullptr);
    // Both names are overloaded; the parameter type selects the static natives, not the members
    // that do the work.
    cls->builtinMethod(String("load"), nativeFunctionValue(player, &load));
    cls->builtinMethod(String("unload"), nativeFunctionValue(player, &unload));
    return cls;
}

void ASLoader::init(const FunctionCall&) {}

void ASLoader::load(const FunctionCall& call) {
    ASLoader* loader = thisLoader(call);
    if (!loader) return;
    ASObject* request = call.nargs > 0 ? call.arg(0).toObject() : nullptr;
    const bool isRequest = request && request->is(AS_URLREQUEST);
    // An argument that is no URLRequest still starts a load, with an empty URL, and so takes the
    // old content away.
    loader->load(isRequest ? static_cast<ASURLRequest*>(request)->getUrl().c_str() : "");
}

void ASLoader::unload(const FunctionCall& call) {
    if (ASLoader* loader = thisLoader(call)) loader->unload();
}

TextureHandle loadTexture(Player* player, const char* name) {
    HostInterface* host = getHostInterface();
    if (!player || !host || !name) return nullptr;
    Size size;
    return host->getTexture(name, size);
}

}  // namespace swf

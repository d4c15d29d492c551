/*
 * Resolves script variables and keeps the value stack, local slots, registers and current target
 * that running script works on. A name with a path is split by parsePath and looked up through
 * findTarget; a bare name is tried in the with-stack, the locals and the target, and a read then
 * goes on to built-in names and the global object. loadFile puts a movie, a JPEG or a host texture
 * in the place of a clip, depending on the file type. thisAlive marks the objects held here and
 * clearRefs drops those of an older epoch; both walk the same containers, so a new holder of
 * values belongs in both.
 */
#include "swf/core/ASEnvironment.h"

#include <cstring>

#include "swf/core/ASObject.h"
#include "swf/core/BitmapCharacter.h"
#include "swf/core/Character.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Image.h"
#include "swf/core/JpegReader.h"
#include "swf/core/Library.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/StandardMember.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/FileType.h"
#include "swf/vm/FullUrl.h"

namespace swf {

namespace {

bool isDisplayObject(const ASObject* object) { return object && object->is(AS_CHARACTER); }

Character* asCharacter(ASObject* object) { return isDisplayObject(object) ? static_cast<Character*>(object) : nullptr; }

void markValue(const ASValue& value) {
    if (ASObject* object = value.toObject()) object->thisAlive();
}

// The comparison is strict: with epoch 5, an object at 4 is replaced by undefined and one at 5
// stays.
void clearValue(ASValue& value, int epoch) {
    ASObject* object = value.toObject();
    if (object && object->getEpoch() < epoch) value.setUndefined();
}

ASObject* rootMovieOf(Player* player) {
    Root* root = player ? player->getRoot() : nullptr;
    return root ? root->getRootMovie() : nullptr;
}

Character* loadMovie(Player* player, Character* clip, const String& url) {
    // The smart pointer keeps the definition alive while replaceMe works with it.
    smart_ptr<MovieDefImpl> movie = player->createMovie(url.c_str());
    return movie ? clip->replaceMe(movie.get_ptr()) : nullptr;
}

Character* loadJpeg(Player* player, Character* clip, const String& url) {
    ImageRGB* image = readJpeg(url.c_str());
    if (!image) return nullptr;
    smart_ptr<BitmapInfo> bitmap = render::createBitmapInfoRGB(image, "RGB");
    // The decoded image belongs to this function, which deletes it once the bitmap info has been
    // created.
    delete image;
    smart_ptr<CharacterDef> def = new BitmapCharacter(player, bitmap.get_ptr(), nullptr);
    return clip->replaceMe(def.get_ptr());
}

// A bitmap of the host's texture of that name takes the clip's place in its parent.
Character* loadTexture(Player* player, Character* clip, const String& url) {
    // The replacement is inserted through the parent, so a clip without one cannot be replaced by
    // a texture.
    Character* parent = clip->getParent();
    if (!parent) {
        logError("character can't replace _root\n");
        return nullptr;
    }
    HostInterface* host = getHostInterface();
    RenderHandler* handler = getRenderHandler();
    if (!host || !handler) return nullptr;
    TextureInfos infos;
    TextureHandle texture = host->getTexture(url.c_str(), infos);
    if (!texture) return nullptr;
    BitmapInfo::Params params = handler->createBitmapInfoParams(texture);
    // One unusable dimension replaces both: 0 by 32 from the handler and 64 by 48 from the host
    // gives 64 by 48.
    if (params.m_width <= 0 || params.m_height <= 0) {
        params.m_width = infos.m_width;
        params.m_height = infos.m_height;
    }
    smart_ptr<BitmapInfo> bitmap = handler->createBitmapInfo(params);
    if (!bitmap) {
        // No bitmap has taken over the texture reference at this point, so it goes back to the
        // host here.
        host->removeTexture(texture);
        return nullptr;
    }
    // The bitmap holds the texture reference the host handed out.
    bitmap->setTexture(texture);
    smart_ptr<CharacterDef> def = new BitmapCharacter(player, bitmap.get_ptr(), nullptr);
    smart_ptr<Character> replacement = player->createGenericCharacter(def.get_ptr(), parent, 0);
    if (!replacement) return nullptr;
    // The replacement takes over the clip's name, depth, ratio and clip depth, so it can be found
    // under the same name and is drawn at the same place in the order.
    parent->replaceDisplayObject(replacement.get_ptr(), clip->getName().c_str(), clip->getDepth(), nullptr, nullptr,
                                 nullptr, clip->getRatio(), static_cast<uint16_t>(clip->getClipDepth()));
    return replacement.get_ptr();
}

}  // namespace

ASEnvironment::ASEnvironment(Player* player, int capacity) : m_player(player) {
    // A capacity within the inline size uses the buffer inside the object, at its full size rather
    // than at the requested one. For other values the stack keeps its own storage, and nothing is
    // reserved.
    if (capacity >= 0 && capacity <= kInlineStackSize)
        m_stack.setFixedBuffer(reinterpret_cast<ASValue*>(m_inlineStack), kInlineStackSize);
}

ASEnvironment::~ASEnvironment() = default;

void ASEnvironment::push(ASObject* object) { m_stack.push_back(ASValue(object)); }

void ASEnvironment::push(const String* text) {
    ASValue value;
    // A null text still pushes a default value, so the stack grows by one in either case.
    if (text) value.setString(*text);
    m_stack.push_back(value);
}

ASValue ASEnvironment::pop() {
    // Popping an empty stack gives a default value and leaves the stack as it is.
    if (m_stack.size() == 0) return ASValue();
    // The copy must come before the resize, which drops the top element.
    ASValue value(m_stack.back());
    m_stack.resize(m_stack.size() - 1);
    return value;
}

void ASEnvironment::setTarget(Character* target) { m_target = target; }

Character* ASEnvironment::get_target() const { return asCharacter(m_target.get_ptr()); }

// An empty string selects the default target, and another string is a path resolved from the
// current target. A path or value that leads to no display object leaves the target unchanged.
void ASEnvironment::setTarget(ASValue& target, Character* defaultTarget) {
    if (target.isString()) {
        if (target.toString().length() == 0) {
            setTarget(defaultTarget);
            return;
        }
        ASObject* found = findTarget(target.toCStr());
        if (isDisplayObject(found)) m_target = found;
        return;
    }
    ASObject* object = target.toObject();
    if (isDisplayObject(object)) m_target = object;
}

ASObject* ASEnvironment::findTarget(const char* path) const {
    ASObject* target = m_target.get_ptr();
    // Lookups start at the current target, so without one every path gives null.
    return target ? target->findTarget(path) : nullptr;
}

ASObject* ASEnvironment::findTarget(const ASValue& target) const {
    ASObject* current = m_target.get_ptr();
    return current ? current->findTarget(target) : nullptr;
}

bool ASEnvironment::getMember(const StringI& name, ASValue* result) const {
    ASObject* target = m_target.get_ptr();
    return target ? target->getMember(name, result) : false;
}

bool ASEnvironment::setMember(const StringI& name, const ASValue& value) {
    ASObject* target = m_target.get_ptr();
    return target ? target->setMember(name, value) : false;
}

// Scans from the newest slot back. A slot with an empty name marks the start of a frame: with the
// slots "a", "", "b", searching "a" gives -1 in the current frame and 0 across all frames.
int ASEnvironment::find_local(const String& name, bool allFrames) const {
    for (int i = m_localFrames.size() - 1; i >= 0; --i) {
        const String& slotName = m_localFrames[i].m_name;
        if (slotName.length() == 0) {
            if (!allFrames) return -1;
            continue;
        }
        if (slotName == name) return i;
    }
    return -1;
}

void ASEnvironment::addLocal(const String& name, const ASValue& value) {
    // Duplicates are not checked; the newer slot hides the older because find_local scans from the
    // end.
    m_localFrames.push_back(FrameSlot(name, value));
}

void ASEnvironment::declareLocal(const String& name) {
    // Declaring a name again in the same frame keeps its value.
    if (find_local(name, false) < 0) addLocal(name, ASValue());
}

void ASEnvironment::setLocal(const String& name, const ASValue& value) {
    // Only the current frame is searched, so a variable of the same name in an outer frame is
    // hidden, not overwritten. setVariableRaw, in contrast, writes across frames.
    const int index = find_local(name, false);
    if (index >= 0)
        m_localFrames[index].m_value = value;
    else
        addLocal(name, value);
}

bool ASEnvironment::parsePath(const String& path, String* targetPath, String* varName) {
    const char* text = path.c_str();
    // The last colon wins over any dot: "/a/b:x" gives "/a/b" and "x", "a.b.x" gives "a.b" and
    // "x", and "a:b.c" gives "a" and "b.c". Without either separator the outputs stay untouched.
    const char* split = std::strrchr(text, ':');
    if (!split) split = std::strrchr(text, '.');
    if (!split) return false;
    const int at = static_cast<int>(split - text);
    // In "/:b" the colon is at 1, so the slash is kept and the target is "/".
    int targetLength = at;
    // "/a/:b" names b of /a: the slash before the colon belongs to neither part.
    if (*split == ':' && at >= 2 && text[at - 1] == '/') targetLength = at - 1;
    if (varName) *varName = split + 1;
    if (targetPath) *targetPath = targetLength > 0 ? String(text, targetLength) : String();
    return true;
}

ASValue ASEnvironment::getVariable(const String& name, const array<WithStackEntry>& withStack, int* withIndex) const {
    String targetPath;
    String varName;
    // withIndex is written only when a with object supplies the value, so the caller has to
    // initialise it.
    if (!parsePath(name, &targetPath, &varName)) return getVariableRaw(name, withStack, withIndex);

    ASValue result;
    const StringI& member = asStringI(varName);
    // An object found from the target ends the search even when it lacks the member; the global
    // object is tried only when the path itself leads nowhere.
    if (ASObject* object = findTarget(targetPath.c_str())) {
        object->getMember(member, &result);
        return result;
    }
    Player* player = getPlayer();
    ASObject* global = player ? player->getGlobal() : nullptr;
    if (!global) return result;
    if (ASObject* object = global->findTarget(targetPath.c_str())) object->getMember(member, &result);
    return result;
}

ASValue ASEnvironment::getVariableRaw(const String& name, const array<WithStackEntry>& withStack,
                                      int* withIndex) const {
    const StringI& member = asStringI(name);
    ASValue result;
    // The innermost with object comes last in the array and is asked first.
    for (int i = withStack.size() - 1; i >= 0; --i) {
        ASObject* object = withStack[i].m_object.get_ptr();
        if (!object || !object->getMember(member, &result)) continue;
        if (withIndex) *withIndex = i;
        return result;
    }

    const int local = find_local(name, true);
    if (local >= 0) return m_localFrames[local].m_value;

    if (ASObject* target = m_target.get_ptr()) {
        if (target->getMember(member, &result)) return result;
    }

    Player* player = getPlayer();
    if (!player) return result;
    // Built-in names come after the with objects, locals and target members, so any of those can
    // hide them.
    switch (getStandardMemberID(member)) {
    case MTHIS:
        result.setObject(get_target());
        return result;
    case M_ROOT:
    case M_LEVEL0:
        result.setObject(rootMovieOf(player));
        return result;
    case M_GLOBAL:
        result.setObject(player->getGlobal());
        return result;
    case M_STAGE:
        result.setObject(player->getStage());
        return result;
    default:
        break;
    }
    if (ASObject* global = player->getGlobal()) global->getMember(member, &result);
    return result;
}

void ASEnvironment::setVariable(const String& name, const ASValue& value, const array<WithStackEntry>& withStack) {
    String targetPath;
    String varName;
    if (!parsePath(name, &targetPath, &varName)) {
        setVariableRaw(name, value, withStack);
        return;
    }
    ASObject* object = findTarget(targetPath.c_str());
    // Unlike a read, a write through a path does not fall back to the global object, and it is
    // dropped silently when the path leads to no display object.
    if (isDisplayObject(object)) object->setMember(asStringI(varName), value);
}

void ASEnvironment::setVariableRaw(const String& name, const ASValue& value, const array<WithStackEntry>& withStack) {
    const StringI& member = asStringI(name);
    for (int i = withStack.size() - 1; i >= 0; --i) {
        ASObject* object = withStack[i].m_object.get_ptr();
        ASValue existing;
        // A with object takes the write only if it already has the member; otherwise the next
        // outer one is asked.
        if (!object || !object->getMember(member, &existing)) continue;
        object->setMember(member, value);
        return;
    }

    const int local = find_local(name, true);
    if (local >= 0) {
        m_localFrames[local].m_value = value;
        return;
    }

    ASObject* target = m_target.get_ptr();
    // With no target to hold it, the value becomes a local of the current frame.
    if (!target) {
        addLocal(name, value);
        return;
    }
    target->setMember(member, value);
}

Character* ASEnvironment::loadFile(const char* url, const ASValue& target) {
    Character* clip = asCharacter(findTarget(target));
    if (!clip) return nullptr;
    // Replacing or removing the clip can drop its parent's reference, so this one keeps it alive
    // until the function returns.
    smart_ptr<Character> hold(clip);

    // An empty url unloads: a child clip is removed from its parent, while a clip without a parent
    // stays and loses its contents. The result is null here too, so null does not always mean
    // failure.
    if (!url || !*url) {
        if (Character* parent = clip->getParent())
            parent->removeDisplayObject(clip);
        else
            clip->clearDisplayObjects();
        return nullptr;
    }

    Player* player = getPlayer();
    if (!player) return nullptr;
    const String fullUrl = getFullURL(player->getWorkdir(), url);
    if (fullUrl.length() == 0) return nullptr;

    switch (get_file_type(fullUrl.c_str())) {
    case FILE_TYPE_SWF:
        // Only movies are charged to the player's load limit; a refused load leaves the clip as it
        // was.
        if (!player->getLimits().takeLoad(fullUrl.c_str())) return nullptr;
        return loadMovie(player, clip, fullUrl);
    case FILE_TYPE_JPG:
        return loadJpeg(player, clip, fullUrl);
    // Every other file type is taken as the name of a host texture.
    default:
        return loadTexture(player, clip, fullUrl);
    }
}

void ASEnvironment::thisAlive() {
    if (ASObject* target = m_target.get_ptr()) target->thisAlive();
    for (const FrameSlot& slot : m_localFrames) markValue(slot.m_value);
    for (const ASValue& value : m_stack) markValue(value);
    for (const ASValue& value : m_globalRegisters) markValue(value);
    for (const ASValue& value : m_localRegisters) markValue(value);
}

// Stale values become undefined in place instead of being removed, so stack depth, slot indexes
// and register numbers stay valid for running code.
void ASEnvironment::clearRefs(int epoch) {
    ASObject* target = m_target.get_ptr();
    if (target && target->getEpoch() < epoch) m_target = nullptr;
    for (FrameSlot& slot : m_localFrames) clearValue(slot.m_value, epoch);
    for (ASValue& value : m_stack) clearValue(value, epoch);
    for (ASValue& value : m_globalRegisters) clearValue(value, epoch);
    for (ASValue& value : m_localRegisters) clearValue(value, epoch);
}

}  // namespace swf

/*
 * Represents a video placed on the stage, which holds a size and an attached source but does no
 * work on advance or display. Scripts reach attachVideo through the member lookup, and it stores
 * the source in m_attached. The two collector hooks, clearRefs and thisAlive, handle that
 * reference before passing on to Character.
 */
#include "swf/core/VideoStreamInstance.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/core/VideoStreamDefinition.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"

namespace swf {

VideoStreamInstance::VideoStreamInstance(Player* player, VideoStreamDefinition* def, Character* parent, int id)
    : Character(player, parent, id, AS_VIDEO_INST), m_def(def) {
    // Without a definition the size keeps its 1 x 1 default.
    if (def) {
        m_width = static_cast<uint16_t>(def->getWidth());
        m_height = static_cast<uint16_t>(def->getHeight());
    }
    if (player && player->isAS3()) {
        // Empty until the class library registers the class.
        if (ASClass* cls = player->getAS3Engine().findClass(String("flash.media"), String("Video"), true))
            setClass(cls);
    }
}

VideoStreamInstance::~VideoStreamInstance() {
    m_attached = nullptr;
    m_def = nullptr;
}

bool VideoStreamInstance::is(int typeId) const { return typeId == AS_VIDEO_INST || Character::is(typeId); }

CharacterDef* VideoStreamInstance::getCharacterDef() { return m_def.get_ptr(); }

void VideoStreamInstance::advance(float) {}

void VideoStreamInstance::display() {}

bool VideoStreamInstance::getMemberByName(const StringI& name, ASValue* result) {
    // Existing members win, so a script can put its own attachVideo on the object.
    if (ASObject::getMemberByName(name, result)) return true;
    static const StringI s_attachVideo("attachVideo");
    if (!(name == s_attachVideo)) return false;
    result->setASCppFunction(attachVideo);
    return true;
}

void VideoStreamInstance::clearRefs(int epoch) {
    ASObject* attached = m_attached.get_ptr();
    // Lets go of a source whose epoch is older than the one given; a source at that epoch or later
    // stays attached.
    if (attached && attached->getEpoch() < epoch) m_attached = nullptr;
    Character::clearRefs(epoch);
}

void VideoStreamInstance::thisAlive() {
    // The base class does not know m_attached, so the source has to be marked alive here.
    if (ASObject* attached = m_attached.get_ptr()) attached->thisAlive();
    Character::thisAlive();
}

void VideoStreamInstance::attachVideo(const FunctionCall& call) {
    if (call.nargs != 1) {
        logError("attachVideo needs 1 arg\n");
        return;
    }
    // static_cast checks nothing, so the type test must come before it.
    if (!call.thisPtr || !call.thisPtr->is(AS_VIDEO_INST)) {
        logError("attachVideo: this is not a video\n");
        return;
    }
    VideoStreamInstance* video = static_cast<VideoStreamInstance*>(call.thisPtr);
    video->m_attached = call.arg(0).toObject();
}

}  // namespace swf

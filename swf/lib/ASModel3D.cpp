/*
 * Builds the script classes Model3D and ParticleSystem and the natives behind them. A script's
 * load has its this object checked, its URL resolved and its second argument narrowed to an array
 * before it reaches the virtual loadModel, which only calls unloadModel. Each createClass ties a
 * newOp to its class, and ParticleSystem's looks up Model3D as its base, so Model3D has to be in
 * the package first.
 */
#include "swf/lib/ASModel3D.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/FullUrl.h"

namespace swf {

namespace {

// Accepts a particle system too, because ASParticleSystem::is falls back to ASModel3D::is. For any
// other this object it gives null, and load and unload then do nothing.
ASModel3D* thisModel(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_EXTENSION_MODEL3D)) return nullptr;
    return static_cast<ASModel3D*>(call.thisPtr);
}

}  // namespace

ASModel3D::ASModel3D(Player* player) : ASModel3D(player, AS_EXTENSION_MODEL3D) {}

// classType lets a derived class hand its own type id to the container base while sharing the
// class lookup below.
ASModel3D::ASModel3D(Player* player, int classType) : ASDisplayObjectContainer(player, nullptr, -1, classType) {
    // The script class is looked up in the player's engine, so without a player setClass is
    // skipped and the object keeps what the base constructor set.
    if (!player) return;
    if (ASClass* cls = player->getAS3Engine().findClass(String("tovek.extensions"), String("Model3D"), true))
        setClass(cls);
}

ASModel3D::~ASModel3D() = default;

bool ASModel3D::is(int typeId) const {
    return typeId == AS_EXTENSION_MODEL3D || ASDisplayObjectContainer::is(typeId);
}

// The call is virtual: on a particle system it reaches ASParticleSystem::unloadModel.
void ASModel3D::loadModel(const String&, ASArray*) { unloadModel(); }

void ASModel3D::unloadModel() {}

ASObject* ASModel3D::newOp(Player* player) { return new ASModel3D(player); }

ASClass* ASModel3D::createClass(Player* player) {
    ASClass* container = player ? player->getAS3Engine().findClass(String("flash.display"),
                                                                   String("DisplayObjectContainer"), true)
                                : nullptr;
    ASClass* cls =
        new ASClass(player, container, String("Model3D"), &newOp, nativeFunctionValue(player, &doNothing), nullptr);
    cls->builtinMethod(String("load"), nativeFunctionValue(player, &load));
    cls->builtinMethod(String("unload"), nativeFunctionValue(player, &unload));
    static const char* const kAnimationMethods[] = {"setCurrentAnimation", "setClip", "setTransitionTime",
                                                    "setLoop",             "setWeight", "getCurrentAnimation"};
    // doNothing leaves call.result alone, so getCurrentAnimation yields whatever the result held
    // before the call.
    for (const char* name : kAnimationMethods) cls->builtinMethod(String(name), nativeFunctionValue(player, &doNothing));
    return cls;
}

void ASModel3D::load(const FunctionCall& call) {
    ASModel3D* model = thisModel(call);
    if (!model) return;
    Player* player = model->getPlayer();
    const ASValue& url = call.arg(0);
    // A first argument that is not a string is not converted; it counts as an empty text.
    const String text = call.nargs > 0 && url.isString() ? url.toString() : String();
    const String fullUrl = getFullURL(player ? player->getWorkdir() : String(), text.c_str());
    ASObject* animations = call.nargs >= 2 ? call.arg(1).toObject() : nullptr;
    // A second argument that is not an Array becomes null instead of stopping the load.
    // ASParticleSystem does not override this two-argument form, so its objects run
    // ASModel3D::loadModel here as well.
    model->loadModel(fullUrl, animations && animations->is(AS_ARRAY) ? static_cast<ASArray*>(animations) : nullptr);
}

void ASModel3D::unload(const FunctionCall& call) {
    if (ASModel3D* model = thisModel(call)) model->unloadModel();
}

void ASModel3D::doNothing(const FunctionCall&) {}

ASParticleSystem::ASParticleSystem(Player* player) : ASModel3D(player, AS_EXTENSION_PARTICLE_SYSTEM) {}

ASParticleSystem::~ASParticleSystem() = default;

bool ASParticleSystem::is(int typeId) const { return typeId == AS_EXTENSION_PARTICLE_SYSTEM || ASModel3D::is(typeId); }

// An overload beside the two-argument form, not an override of it. The qualified name runs the
// base version directly.
void ASParticleSystem::loadModel(const String& url) { ASModel3D::loadModel(url, nullptr); }

void ASParticleSystem::unloadModel() {}

ASObject* ASParticleSystem::newOp(Player* player) { return new ASParticleSystem(player); }

ASClass* ASParticleSystem::createClass(ASPackage* package) {
    Player* player = package->getPlayer();
    // load, unload and the animation methods reach ParticleSystem through this base class; none is
    // added again here.
    ASClass* model = package->findClass(String("Model3D"), true);
    return new ASClass(player, model, String("ParticleSystem"), &newOp, nativeFunctionValue(player, &doNothing),
                       nullptr);
}

}  // namespace swf

#pragma once
// The 3D model display objects of the in-house package "tovek.extensions": Model3D and
// ParticleSystem (a Model3D). This player has no model back end: both are ordinary
// containers that draw their children, and every model operation returns without effect.

#include "swf/core/String.h"
#include "swf/lib/ASDisplayObjectContainer.h"

namespace swf {

class ASArray;
class ASClass;
class ASPackage;

class ASModel3D : public ASDisplayObjectContainer {
public:
    // An empty container of the class Model3D.
    explicit ASModel3D(Player* player);
    ~ASModel3D() override;

    bool is(int typeId) const override;

    // Unloads and loads nothing.
    virtual void loadModel(const String& url, ASArray* animations);
    virtual void unloadModel();

    static ASObject* newOp(Player* player);
    static ASClass* createClass(Player* player);
    // load(url, animations): the URL resolved against the working directory, the
    // animations when they are an Array.
    static void load(const FunctionCall& call);
    static void unload(const FunctionCall& call);
    // The constructors, setCurrentAnimation, setClip, setTransitionTime, setLoop,
    // setWeight and getCurrentAnimation.
    static void doNothing(const FunctionCall& call);

protected:
    ASModel3D(Player* player, int classType);
};

class ASParticleSystem : public ASModel3D {
public:
    explicit ASParticleSystem(Player* player);
    ~ASParticleSystem() override;

    bool is(int typeId) const override;
    using ASModel3D::loadModel;
    // The model's load without animations.
    virtual void loadModel(const String& url);
    void unloadModel() override;

    static ASObject* newOp(Player* player);
    static ASClass* createClass(ASPackage* package);
};

}  // namespace swf

// The package tovek.extensions: Model3D and ParticleSystem are containers whose model
// operations change nothing, and Model3DEvent is the class of the engine's shared model
// event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASModel3D.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/swf/MovieFixture.h"
#include "tests/support/swf/ScriptCalls.h"

using namespace swf;
using swftest::callMethod;
using swftest::construct;
using swftest::get;

namespace {

class ExtensionClasses : public swftest::MovieFixture {
protected:
    // The switch to AS3 follows the base SetUp and precedes each test body, so the package lookups
    // below run with AS3 already on.
    void SetUp() override {
        MovieFixture::SetUp();
        player()->setAS3(true);
    }
};

TEST_F(ExtensionClasses, ModelsAreContainersWhoseModelCallsChangeNothing) {
    std::vector<std::string> heard;
    for (const char* name : {"Model3D", "ParticleSystem"}) {
        smart_ptr<ASObject> made = construct(player(), "tovek.extensions", name);
        // This has to stop the test on failure, because the static_cast to ASModel3D further down
        // relies on the type checked here.
        ASSERT_TRUE(made && made->is(AS_EXTENSION_MODEL3D)) << name;
        EXPECT_TRUE(made->is(AS_DISPLAY_OBJECT_CONTAINER));
        // Both sides are bools: for "Model3D" both must be false, for "ParticleSystem" both true.
        // A plain model that answered to the particle type would fail here.
        EXPECT_EQ(std::string(name) == "ParticleSystem", made->is(AS_EXTENSION_PARTICLE_SYSTEM));
        ASSERT_NE(nullptr, made->getClass());
        EXPECT_STREQ(name, made->getClass()->getName().c_str());
        ASModel3D* model = static_cast<ASModel3D*>(made.get_ptr());

        // One child makes the count 1 before the model calls, so a call that removed or added
        // children would show in the second count.
        smart_ptr<SpriteInstance> child = new SpriteInstance(player(), nullptr, nullptr, -1);
        model->addChild(child.get_ptr());
        EXPECT_EQ(1, get(model, "numChildren").toNumber());

        testsupport::RecordingRenderHandler* handler = testsupport::RecordingRenderHandler::current();
        // Cleared after construction and addChild, so whatever is recorded afterwards comes from
        // the model calls.
        handler->calls.clear();
        for (const char* method : {"load", "unload", "setCurrentAnimation", "setClip", "setTransitionTime", "setLoop",
                                   "setWeight", "getCurrentAnimation"}) {
            // Each method gets the same string and empty Array, whatever it is called for. Even
            // getCurrentAnimation must give undefined, not an empty Array or null.
            EXPECT_TRUE(callMethod(model, method, {ASValue("ship.mdl"), ASValue(createArray(player()))}).isUndefined())
                << method;
        }
        EXPECT_EQ(1, get(model, "numChildren").toNumber());
        EXPECT_TRUE(handler->calls.empty());
        // Each line of text the host has collected becomes a failure of its own, so the calls must
        // also be silent.
        for (const std::string& line : m_host.texts()) ADD_FAILURE() << line;
    }
}

TEST_F(ExtensionClasses, TheSharedModelEventIsAModel3DEvent) {
    ASClass* cls = player()->getAS3Engine().findClass(String("tovek.extensions"), String("Model3DEvent"), true);
    ASSERT_NE(nullptr, cls);
    // The constant is read from the class itself, without an instance, and its text is the type
    // asked of the engine below.
    EXPECT_EQ("timeline_end", swftest::text(get(cls, "TIMELINE_END")));
    ASSERT_NE(nullptr, cls->getSuperClass());
    EXPECT_STREQ("Event", cls->getSuperClass()->getName().c_str());

    ASEvent* shared = player()->getAS3Engine().getModel3DEvent(String("timeline_end"));
    ASSERT_NE(nullptr, shared);
    // The event must answer to its own type as well as to the base type, since code that handles
    // plain events tests for AS_EVENT.
    EXPECT_TRUE(shared->is(AS_EXTENSION_MODEL3D_EVENT));
    EXPECT_TRUE(shared->is(AS_EVENT));
    EXPECT_STREQ("timeline_end", shared->getType().c_str());
}

}  // namespace

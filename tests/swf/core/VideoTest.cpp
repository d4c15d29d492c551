// Video streams: the definition's header and frame slots, placed instances and their
// size, attachVideo, and the ActionScript 3 class of an instance.

#include <gtest/gtest.h>

#include "swf/core/FunctionCall.h"
#include "swf/core/Rect.h"
#include "swf/core/TypeIds.h"
#include "swf/core/VideoStreamDefinition.h"
#include "swf/core/VideoStreamInstance.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/TimelineFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

// Movies are assembled from tag bodies with movieOf, then either their definitions are inspected
// directly or the timeline is driven to get placed instances. Natives are called without any
// script, on an environment filled by hand.
class VideoTest : public swftest::TimelineFixture {
protected:
    // Gives null both for an unknown id and for a character of another kind. The is() test must
    // come before the static_cast, which checks nothing itself. The movie keeps the definition, so
    // the pointer is good only while the movie lives.
    static VideoStreamDefinition* videoOf(MovieDefImpl* movie, int id) {
        CharacterDef* def = movie->getCharacterDef(id);
        return def && def->is(AS_VIDEO_DEF) ? static_cast<VideoStreamDefinition*>(def) : nullptr;
    }

    // Calls attachVideo on the video with the arguments (pushed last first).
    void attach(VideoStreamInstance* video, const std::vector<ASValue>& args) {
        ASEnvironment env(player(), 100);
        // Pushing in reverse leaves the first argument on top of the stack, where getTopIndex()
        // points. For {source, 1} the 1 goes in first and source last.
        for (auto it = args.rbegin(); it != args.rend(); ++it) env.push(*it);
        ASValue result;
        VideoStreamInstance::attachVideo(
            FunctionCall(&result, video, nullptr, &env, static_cast<int>(args.size()), env.getTopIndex()));
    }
};

TEST_F(VideoTest, DefinitionHeaderAndFrames) {
    // The stream announces 3 frames, so its slots are 0 to 2. Index 2 fills the last slot and
    // index 3 is the first one outside.
    smart_ptr<MovieDefImpl> movie = movieOf({
        {kTagDefineVideoStream, defineVideoStreamBody(5, 3, 320, 240, 2, true, 4)},
        {kTagVideoFrame, videoFrameBody(5, 2, Bytes{1, 2, 3})},
        {kTagVideoFrame, videoFrameBody(5, 3)},
        {kTagVideoFrame, videoFrameBody(6, 0)},
    });
    VideoStreamDefinition* video = videoOf(movie.get_ptr(), 5);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->is(AS_CHARACTER_DEF));
    EXPECT_EQ(video->getFrameCount(), 3);
    EXPECT_EQ(video->getWidth(), 320);
    EXPECT_EQ(video->getHeight(), 240);
    EXPECT_EQ(video->getDeblocking(), 2);
    EXPECT_TRUE(video->getSmoothing());
    EXPECT_EQ(video->getCodecId(), 4);
    Rect bound;
    video->getBound(&bound);
    EXPECT_FLOAT_EQ(bound.m_x_max, 320);
    EXPECT_FLOAT_EQ(bound.m_y_max, 240);
    // Frame 3 of a 3-frame stream and a frame for character 6 (no video) are ignored.
    EXPECT_TRUE(logged("VideoFrame: frame 3 is past the 3 frames of its video; ignored\n"));
    EXPECT_TRUE(logged("video_loader: character 6 is not a video stream; VideoFrame ignored\n"));
    // The exact count shows that the accepted frame logs nothing.
    EXPECT_EQ(m_host.lines().size(), 2u);
}

TEST_F(VideoTest, InstancesHaveTheStreamsSizeAndDrawNothing) {
    PlaceRecord placement;
    placement.characterId = 5;
    smart_ptr<MovieDefImpl> movie = movieOf({
        {kTagDefineVideoStream, defineVideoStreamBody(5, 1, 64, 48, 0, false, 2)},
        {kTagPlaceObject2, placeObject2Body(placement)},
    });
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    // The placement belongs to frame 0, so that frame is entered before the display list is asked
    // for the instance.
    driver->enterFrame(0);
    auto* video = dynamic_cast<VideoStreamInstance*>(driver->at(1));
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->is(AS_VIDEO_INST));
    EXPECT_TRUE(video->is(AS_CHARACTER));
    EXPECT_TRUE(video->is(AS_EVENT_DISPATCHER));
    EXPECT_TRUE(video->is(AS_OBJECT));
    EXPECT_EQ(video->getClassType(), AS_VIDEO_INST);
    EXPECT_EQ(video->getVideoWidth(), 64);
    EXPECT_EQ(video->getVideoHeight(), 48);
    EXPECT_EQ(video->getCharacterDef(), videoOf(movie.get_ptr(), 5));

    // Without a definition there is no stream to take a size from, so the instance answers 1 x 1
    // instead of following a null pointer.
    smart_ptr<VideoStreamInstance> bare = new VideoStreamInstance(player(), nullptr, nullptr, -1);
    EXPECT_EQ(bare->getVideoWidth(), 1);
    EXPECT_EQ(bare->getVideoHeight(), 1);
    EXPECT_EQ(bare->getCharacterDef(), nullptr);
    // No class link outside ActionScript 3 movies.
    EXPECT_EQ(bare->getClass(), nullptr);
}

TEST_F(VideoTest, AttachVideoIsFoundWhateverItsCaseAndChecksItsArguments) {
    smart_ptr<VideoStreamInstance> video = new VideoStreamInstance(player(), nullptr, nullptr, -1);
    for (const char* name : {"attachVideo", "AttachVideo", "ATTACHVIDEO"}) {
        ASValue member;
        EXPECT_TRUE(video->getMemberByName(StringI(name), &member)) << name;
        EXPECT_TRUE(member.isFunction()) << name;
    }
    ASValue other;
    // The built-in lookup must fail for other names, so that a missing member is still reported as
    // missing.
    EXPECT_FALSE(video->getMemberByName(StringI("attachAudio"), &other));
    // An own member of that name comes first.
    video->setMemberByName(StringI("attachVideo"), ASValue(5));
    ASValue own;
    ASSERT_TRUE(video->getMemberByName(StringI("attachVideo"), &own));
    EXPECT_EQ(own.toNumber(), 5);

    smart_ptr<ASObject> source = new ASObject(player());
    // attach() calls the native function directly, so the own member that now hides the name
    // attachVideo does not get in the way.
    attach(video.get_ptr(), {});
    attach(video.get_ptr(), {ASValue(source.get_ptr()), ASValue(1)});
    // Exactly one argument is accepted: none and two are both refused with the same line, and
    // neither call attaches anything, not even the valid object in the second.
    EXPECT_EQ(countLogged("attachVideo needs 1 arg\n"), 2);
    EXPECT_EQ(video->getAttachedVideo(), nullptr);
    attach(video.get_ptr(), {ASValue(source.get_ptr())});
    EXPECT_EQ(video->getAttachedVideo(), source.get_ptr());
    // The collector keeps the source with the video.
    player()->setAsGarbage();
    // Only the video is marked, yet the source must end up with the player's epoch, so the mark
    // has to travel along the attached reference. Without that the source could be collected while
    // the video still uses it.
    video->thisAlive();
    EXPECT_EQ(source->getEpoch(), player()->getEpoch());
    // A single argument that is not an object passes the count check and detaches the current
    // source.
    attach(video.get_ptr(), {ASValue("not an object")});
    EXPECT_EQ(video->getAttachedVideo(), nullptr);
}

TEST_F(VideoTest, ActionScript3InstancesAskTheClassManagerForVideo) {
    // The mode is switched on before any instance is made; without it getClass() gives null, as
    // for the bare instance in the earlier test.
    player()->setAS3(true);
    smart_ptr<VideoStreamInstance> before = new VideoStreamInstance(player(), nullptr, nullptr, -1);
    ASClass* library = player()->getAS3Engine().findClass(String("flash.media"), String("Video"), true);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(before->getClass(), library);

    ASPackage* media = player()->getAS3Engine().findPackage(String("flash.media"), true);
    ASSERT_NE(media, nullptr);
    smart_ptr<ASClass> videoClass = new ASClass(player(), String("Video"), nullptr, ASValue());
    // Registering a second class under the same name makes it the one found in the package, and an
    // instance made afterwards must get it. This shows that the class is looked up and not fixed
    // in advance.
    media->registerClass(videoClass.get_ptr());
    smart_ptr<VideoStreamInstance> after = new VideoStreamInstance(player(), nullptr, nullptr, -1);
    EXPECT_EQ(after->getClass(), videoClass.get_ptr());
}

}  // namespace

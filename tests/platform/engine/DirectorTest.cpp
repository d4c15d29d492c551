#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"

using namespace engine;

TEST(DirectorTest, FrameTimeIsScaledAndNeverNegative) {
    Director* d = Director::getInstance();
    double now = 10.0;
    d->setClock([&now] { return now; });
    d->mainLoop();
    EXPECT_EQ(d->getDeltaTime(), 0.0f);  // the first frame has no previous one

    now += 0.25;
    d->mainLoop();
    EXPECT_FLOAT_EQ(d->getDeltaTime(), 0.25f);

    d->setSpeedFactor(2.0f);
    now += 0.25;
    d->mainLoop();
    EXPECT_FLOAT_EQ(d->getDeltaTime(), 0.5f);

    now -= 5.0;  // a clock that runs backwards
    d->mainLoop();
    EXPECT_EQ(d->getDeltaTime(), 0.0f);

    d->setSpeedFactor(-1.0f);  // a negative factor cannot make time run backwards either
    now += 1.0;
    d->mainLoop();
    EXPECT_EQ(d->getDeltaTime(), 0.0f);
    d->setSpeedFactor(1.0f);
    d->setClock(nullptr);
}

TEST(DirectorTest, SceneStackEntersAndRemovesAllScenes) {
    Director* d = Director::getInstance();
    Scene* first = Scene::create();  // autoreleased: the director's reference keeps it
    d->runWithScene(first);
    d->mainLoop();
    EXPECT_EQ(d->getRunningScene(), first);
    EXPECT_TRUE(first->isRunning());
    first->retain();
    Scene* second = Scene::create();
    d->pushScene(second);
    d->mainLoop();
    EXPECT_EQ(d->getRunningScene(), second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(d->sceneCount(), 2u);
    d->removeAllScenes();
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->sceneCount(), 0u);
    EXPECT_EQ(first->getReferenceCount(), 1);  // only our own reference is left
    first->release();
}

TEST(DirectorTest, ScenePointConversionRoundTrips) {
    // Without a view the window has no height; the conversions still mirror each other.
    Director* d = Director::getInstance();
    Point p(10, 20);
    Point ui = d->convertToUI(p);
    Point back = d->convertToGL(ui);
    EXPECT_EQ(back, p);
}

// Layers of several movies with menus across them, and the manager that orders layers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/runtime/Layer.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/UIManager.h"
#include "tests/support/Files.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/swf/runtime/InputMovies.h"

using namespace swf;
using namespace inputtest;

namespace {

class Menu : public Layer::State {
public:
    explicit Menu(const char* name) : Layer::State(name) {}
    void updateActive(int elapsed) override { active.push_back(elapsed); }
    std::vector<int> active;
};

// Both movies have a menu "menu"; "onlyA" holds btnA, "onlyB" holds btnB (whose
// "released" outlasts a menu's "hide").
Bytes movieA() {
    return as2ButtonMovie({{"menu", menuClip(), 0, 0, -1, false},
                           {"onlyA", menuClip(), 100, 0, -1, false},
                           {"btnA", slowButton(), 0, 50, 1}});
}
Bytes movieB() {
    return as2ButtonMovie({{"menu", menuClip(), 0, 0, -1, false},
                           {"onlyB", menuClip(), 100, 0, -1, false},
                           {"btnB", slowButton(), 0, 50, 1}});
}

// Sixty frames at 30 per second that play on.
Bytes countingMovie() {
    testsupport::SwfWriter movie;
    movie.setFrameRect(0, 4000, 0, 2000);
    movie.setFrameRate(30);
    movie.setFrameCount(60);
    for (int i = 0; i < 60; ++i) movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class Layers : public swftest::RuntimeFixture {
protected:
    void SetUp() override {
        swftest::RuntimeFixture::SetUp();
        testsupport::writeFile(path("a.swf"), movieA());
        testsupport::writeFile(path("b.swf"), movieB());
        testsupport::writeFile(path("count.swf"), countingMovie());
    }
    std::string path(const char* name) const { return pathOf(name); }
    // A layer of the movies, past their first frame.
    static Layer* layerOf(const std::vector<std::string>& paths) {
        Layer* layer = new Layer();
        for (const std::string& path : paths) layer->load(path.c_str());
        layer->update(0);
        return layer;
    }
    static int frameOf(RenderFX* facade) { return facade->getRoot()->getRootMovie()->getCurrentFrame(); }
};

}  // namespace

TEST_F(Layers, AMenuClipInTwoMoviesIsTakenFromTheFirst) {
    // The states outlive the layer, which calls them until it is gone.
    Menu menu("menu"), onlyB("onlyB"), missing("missing");
    std::unique_ptr<Layer> layer(layerOf({path("a.swf"), path("b.swf")}));
    ASSERT_EQ(2, layer->getFacadeCount());
    RenderFX* first = layer->getFacade(0);
    RenderFX* second = layer->getFacade(1);
    EXPECT_EQ(layer.get(), first->getEventListener());
    for (Menu* state : {&menu, &onlyB, &missing}) layer->registerState(state);
    EXPECT_EQ(first, menu.facade);
    EXPECT_EQ(first->getPlayer(), menu.clip.getCharacter()->getPlayer());
    EXPECT_FALSE(menu.clip.isVisible());
    EXPECT_EQ(second, onlyB.facade);
    EXPECT_EQ(nullptr, missing.facade);
    EXPECT_EQ(layer.get(), onlyB.owner);

    CharacterHandle found;
    EXPECT_EQ(second, layer->find("btnB", &found));
    EXPECT_EQ(second->getPlayer(), found.getCharacter()->getPlayer());
    EXPECT_EQ(nullptr, layer->find(nullptr, &found));
    EXPECT_EQ(nullptr, layer->find("nothing"));
    EXPECT_EQ(second, layer->getRenderFX(String(path("b.swf").c_str())));
    EXPECT_EQ(&onlyB, layer->getState(1));
    EXPECT_EQ(nullptr, layer->getState(3));

    // The façade that goes takes its menus' clips with it.
    layer->unload(String(path("b.swf").c_str()));
    EXPECT_EQ(1, layer->getFacadeCount());
    EXPECT_EQ(nullptr, onlyB.facade);
    layer->pushMenu("onlyB");
    layer->popMenu();
    layer->unload(5);
    EXPECT_EQ(1, layer->getFacadeCount());
}

TEST_F(Layers, FocusAndHidingAreTheMenusOwnFacades) {
    Menu onlyA("onlyA"), onlyB("onlyB");
    std::unique_ptr<Layer> layer(layerOf({path("a.swf"), path("b.swf")}));
    RenderFX* first = layer->getFacade(0);
    RenderFX* second = layer->getFacade(1);
    layer->registerState(&onlyA);
    layer->registerState(&onlyB);
    layer->pushMenu("onlyA");
    layer->pushMenu("onlyB");
    EXPECT_EQ(2, layer->getDepth());
    // Contexts stay: hit tests start at each movie's root.
    EXPECT_TRUE(first->getContext() == first->getRoot()->getRootMovie());

    // A clicked pending in the other façade does not hold the menu back.
    Pointer{*first}.tap(120, 70);  // btnA
    ASSERT_TRUE(first->getController(0)->pendingClicked);
    // Pushing resets the focus of the menu's own façade only.
    second->setFocus(CharacterHandle(second->findTarget("btnB")), 0);
    layer->switchMenu("onlyB");
    EXPECT_EQ(nullptr, second->getController(0)->focus.get_ptr());
    EXPECT_TRUE(first->getController(0)->focus);
    layer->popMenu();
    layer->update(34);
    EXPECT_TRUE(first->getController(0)->pendingClicked);
    EXPECT_FALSE(onlyB.clip.isVisible());

    // One pending in its own façade does.
    layer->pushMenu("onlyB");
    Pointer{*second}.tap(120, 70);  // btnB
    layer->popMenu();
    layer->update(34);
    EXPECT_FALSE(onlyB.clip.isPlaying());
    EXPECT_TRUE(second->getController(0)->pendingClicked);
    EXPECT_TRUE(onlyB.clip.isVisible());
    for (int i = 0; i < 5; ++i) layer->update(34);
    EXPECT_FALSE(second->getController(0)->pendingClicked);
    EXPECT_FALSE(onlyB.clip.isVisible());
}

TEST_F(Layers, ElapsedMillisecondsAdvanceTheMoviesInSeconds) {
    Menu menu("none");
    std::unique_ptr<Layer> layer(layerOf({path("count.swf")}));
    layer->registerState(&menu);
    layer->pushMenu("none");
    RenderFX* facade = layer->getFacade(0);
    // 34 ms pass a frame of a 30 fps movie; three times 10 ms make one at most.
    int start = frameOf(facade);
    for (int i = 0; i < 3; ++i) layer->update(34);
    EXPECT_EQ(start + 3, frameOf(facade));
    start = frameOf(facade);
    for (int i = 0; i < 3; ++i) layer->update(10);
    EXPECT_LE(frameOf(facade), start + 1);
    // The menus get the milliseconds as they are.
    EXPECT_EQ((std::vector<int>{34, 34, 34, 10, 10, 10}), menu.active);
}

TEST_F(Layers, TheManagerOrdersLayersAndFindsThemByMovieAndName) {
    Menu onlyB("onlyB");
    UIManager manager;
    Layer* first = layerOf({path("count.swf"), path("a.swf")});
    Layer* second = layerOf({path("a.swf")});
    Layer* third = layerOf({path("b.swf")});
    manager.addLayer(second);
    manager.addLayer(third, -1);
    manager.addLayer(first, 0);
    manager.addLayer(nullptr);
    ASSERT_EQ(3, manager.getLayerCount());
    EXPECT_EQ(first, manager.getLayerAt(0));
    EXPECT_EQ(third, manager.getLayerAt(2));

    // Two layers loading one file: the first answers for both.
    EXPECT_EQ(first, manager.getLayer(second->getFacade(0)));
    EXPECT_EQ(first, manager.getLayer(first->getFacade(1)));
    EXPECT_EQ(nullptr, manager.getLayer(static_cast<RenderFX*>(nullptr)));
    EXPECT_EQ(third, manager.getLayer("onlyB"));
    EXPECT_EQ(first, manager.getLayer("onlyA"));
    EXPECT_EQ(nullptr, manager.getLayer(static_cast<const char*>(nullptr)));

    EXPECT_EQ(first, manager.getInputLayer());
    first->setActive(false);
    EXPECT_EQ(second, manager.getInputLayer());
    second->setVisible(false);
    EXPECT_EQ(third, manager.getInputLayer());

    // Only active layers advance.
    const int frame = frameOf(first->getFacade(0));
    manager.update(40);
    EXPECT_EQ(frame, frameOf(first->getFacade(0)));
    first->setActive(true);
    manager.update(40);
    EXPECT_EQ(frame + 1, frameOf(first->getFacade(0)));

    // Menus go to the layer that has the clip; a script's pop to the layer of its movie.
    third->registerState(&onlyB);
    manager.pushMenu("onlyB");
    EXPECT_EQ(&onlyB, third->getCurrentState());
    ASValue result;
    ASEnvironment env(third->getFacade(0)->getPlayer(), 1);
    manager.popMenu(FunctionCall(&result, nullptr, nullptr, &env, 0, 0));
    EXPECT_EQ(nullptr, third->getCurrentState());

    manager.removeLayer(7);
    manager.removeLayer(1);
    EXPECT_EQ(2, manager.getLayerCount());
    EXPECT_EQ(third, manager.getLayerAt(1));
}

// The touch walk through a scene: pre-touch hooks before children, the topmost child
// first, false hiding a subtree, cancelling the other holders of a touch, child filters,
// and delegates outside the scene after the walk, by priority.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/engine/TouchWalk.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// Indexed by the enum's value, so the names must stay in the order of TouchPhase's enumerators.
const char* phaseName(TouchPhase phase) {
    static const char* names[] = {"began", "moved", "ended", "cancelled"};
    return names[static_cast<int>(phase)];
}

// A node that logs its pre-touch hook and, as a one-by-one delegate, its handler.
class Probe : public Node, public TouchDelegate {
public:
    // The creator's reference goes to the autorelease pool, so whoever needs the node for longer
    // must retain it, as the fixture does with root.
    static Probe* make(const std::string& name, Log* log) {
        auto* p = new Probe(name, log);
        p->autorelease();
        return p;
    }
    // The entry is logged before onPre runs, so anything the hook sets off, such as a
    // cancellation, appears after it in the log. open is read last, which lets onPre change the
    // answer of this very call.
    bool onPreTouch(Touch*, Event*, TouchPhase phase) override {
        log->push_back(name + ".pre" + phaseName(phase));
        if (onPre) onPre(phase);
        return open;
    }
    // claims is read after onBegan returns, so the node must still be alive then, even if the
    // callback has taken it out of the tree.
    bool touchBegan(Touch*, Event*) override {
        log->push_back(name + ".began");
        if (onBegan) onBegan();
        return claims;
    }
    void touchMoved(Touch*, Event*) override {
        log->push_back(name + ".moved");
        if (onMoved) onMoved();
    }
    void touchEnded(Touch*, Event*) override { log->push_back(name + ".ended"); }
    void touchCancelled(Touch*, Event*) override { log->push_back(name + ".cancelled"); }
    void touchesBegan(TouchSet* set, Event*) override { log->push_back(name + ".all.began" + std::to_string(set->size())); }
    void touchesMoved(TouchSet* set, Event*) override { log->push_back(name + ".all.moved" + std::to_string(set->size())); }
    void touchesCancelled(TouchSet* set, Event*) override {
        log->push_back(name + ".all.cancelled" + std::to_string(set->size()));
    }

    std::string name;
    Log* log;
    bool open = true;
    bool claims = true;
    std::function<void()> onBegan, onMoved;
    std::function<void(TouchPhase)> onPre;

protected:
    Probe(std::string n, Log* l) : name(std::move(n)), log(l) {}
};

// A node whose children are routed through a filter.
class Filtering : public Probe {
public:
    static Filtering* make(const std::string& name, Log* log, TouchChildFilter filter) {
        auto* f = new Filtering(name, log, std::move(filter));
        f->autorelease();
        return f;
    }
    // The lambda gives the same filter for whichever node it is asked about.
    bool routeTouchToChildren(TouchWalk& walk) override {
        return walk.visitChildren(this, [this](Node*) { return filter; }, true);
    }
    TouchChildFilter filter;

private:
    Filtering(const std::string& n, Log* l, TouchChildFilter f) : Probe(n, l), filter(std::move(f)) {}
};

// Holds a root node and one touch at (10, 10), so began, moved and ended replay the same touch
// through its phases. The order of the members matters: log is constructed before root, which is
// given its address, and is destroyed after the dispatcher.
class TouchWalkTest : public ::testing::Test {
protected:
    TouchWalkTest() : root(Probe::make("root", &log)) {
        // make returned an autoreleased node; this reference keeps it for the whole test and is
        // given back in the destructor.
        root->retain();
        root->claims = false;
        // The walk starts at the node this returns. No test registers root as a delegate, so the
        // expected logs hold its pre entries and no handler entries.
        dispatcher.setWalkRoot([this]() -> Node* { return root; });
        touch = new Touch;
        touch->setTouchInfo(1, 10, 10);
        set.add(touch);
        touch->release();
    }
    ~TouchWalkTest() override {
        // Delegates are dropped while the scene still exists; root is released only afterwards.
        dispatcher.removeAllDelegates();
        root->release();
    }
    // The parent's reference keeps the node alive, so the returned pointer is good for as long as
    // the node stays in the tree.
    Probe* child(Node* parent, const std::string& name, int z = 0) {
        Probe* p = Probe::make(name, &log);
        parent->addChild(p, z);
        return p;
    }
    void began() { dispatcher.touchesBegan(&set, nullptr); }
    void moved() { dispatcher.touchesMoved(&set, nullptr); }
    void ended() { dispatcher.touchesEnded(&set, nullptr); }

    Log log;
    TouchDispatcher dispatcher;
    Probe* root;
    Touch* touch;
    TouchSet set;
};

// A node's own handler runs after its children: a.prebegan is followed by both entries of inner,
// and only then by a.began. The siblings come in the order top (z 5), b, a (both 0), low (-1).
TEST_F(TouchWalkTest, ParentsAreAskedBeforeChildrenAndTheTopmostChildFirst) {
    Probe* low = child(root, "low", -1);
    Probe* a = child(root, "a");
    Probe* b = child(root, "b");  // added after a at the same z: above it
    Probe* top = child(root, "top", 5);
    Probe* inner = child(a, "inner");
    // Nobody claims the touch, so nothing cuts the walk short and the log shows the full order.
    for (Probe* p : {low, a, b, top, inner}) {
        p->claims = false;
        dispatcher.addTargetedDelegate(p, 0, false);
    }
    began();
    EXPECT_EQ(log, (Log{"root.prebegan", "top.prebegan", "top.began", "b.prebegan", "b.began", "a.prebegan",
                        "inner.prebegan", "inner.began", "a.began", "low.prebegan", "low.began"}));
}

TEST_F(TouchWalkTest, AFalseHookHidesTheSubtreeButItsOwnHandlerIsAsked) {
    Probe* gate = child(root, "gate");
    Probe* inside = child(gate, "inside");
    Probe* deeper = child(inside, "deeper");
    gate->open = false;
    gate->claims = false;
    dispatcher.addTargetedDelegate(gate, 0, false);
    dispatcher.addTargetedDelegate(inside, 0, false);
    dispatcher.addTargetedDelegate(deeper, 0, false);
    began();
    EXPECT_EQ(log, (Log{"root.prebegan", "gate.prebegan", "gate.began"}));

    // A touch that began with the gate open stops reaching the subtree once it closes.
    log.clear();
    gate->open = true;
    began();
    moved();
    // From here inside and deeper still hold the touch but hear nothing more, not even its end.
    // gate logs no moved in either round because it refused the touch when it began.
    gate->open = false;
    moved();
    ended();
    EXPECT_EQ(log, (Log{"root.prebegan", "gate.prebegan", "inside.prebegan", "deeper.prebegan", "deeper.began",
                        "inside.began", "gate.began", "root.premoved", "gate.premoved", "inside.premoved",
                        "deeper.premoved", "deeper.moved", "inside.moved", "root.premoved", "gate.premoved",
                        "root.preended", "gate.preended"}));
}

// top lies above under (z 0 against -1) and swallows, so under is not even asked through its hook.
// For moved and ended the hooks on the way from root to the holder run again before its handler
// does.
TEST_F(TouchWalkTest, ASwallowingClaimEndsTheWalkAndLaterPhasesGoToTheHolder) {
    Probe* top = child(root, "top");
    Probe* under = child(root, "under", -1);
    dispatcher.addTargetedDelegate(top, 0, true);
    dispatcher.addTargetedDelegate(under, 0, true);
    began();
    moved();
    ended();
    EXPECT_EQ(log, (Log{"root.prebegan", "top.prebegan", "top.began", "root.premoved", "top.premoved", "top.moved",
                        "root.preended", "top.preended", "top.ended"}));
}

TEST_F(TouchWalkTest, DelegatesOutsideTheSceneComeAfterTheWalkByPriority) {
    Probe* inScene = child(root, "scene");
    // These three have no parent, so the walk cannot come across them; registration alone brings
    // them touches.
    Probe* late = Probe::make("late", &log);
    Probe* early = Probe::make("early", &log);
    Probe* all = Probe::make("all", &log);
    inScene->claims = false;
    // With every targeted delegate refusing, each one is asked, and the touch is still unclaimed
    // when it gets to the standard delegate.
    late->claims = early->claims = false;
    dispatcher.addTargetedDelegate(late, 10, false);
    dispatcher.addTargetedDelegate(inScene, 100, false);  // the walk, not the priority, places it
    dispatcher.addTargetedDelegate(early, -10, false);
    dispatcher.addStandardDelegate(all, 0);
    began();
    EXPECT_EQ(log, (Log{"root.prebegan", "scene.prebegan", "scene.began", "early.began", "late.began",
                        "all.all.began1"}));
}

TEST_F(TouchWalkTest, AllAtOnceDelegatesInTheSceneGetOnlyTheTouchesTheWalkBroughtThem) {
    Probe* gate = child(root, "gate");
    Probe* all = child(gate, "all");
    dispatcher.addStandardDelegate(all, 0);
    // The closed gate keeps the walk from all, and a delegate without touches is not called with
    // an empty set: the first round leaves no entry for it. The second round brings it one touch,
    // hence began1.
    gate->open = false;
    began();
    gate->open = true;
    began();
    EXPECT_EQ(log, (Log{"root.prebegan", "gate.prebegan", "root.prebegan", "gate.prebegan", "all.prebegan",
                        "all.all.began1"}));
}

// The children of dragger have equal z, so all, added last, comes before button in the walk.
TEST_F(TouchWalkTest, CancellingOtherHandlersReachesEveryOtherHolderOnce) {
    Probe* dragger = child(root, "dragger");
    Probe* button = child(dragger, "button");
    Probe* all = child(dragger, "all");
    Probe* outside = Probe::make("outside", &log);
    Probe* bystander = Probe::make("bystander", &log);
    bystander->claims = false;
    // Without swallowing, dragger, button and outside can all hold the same touch. bystander
    // refuses it and so has nothing to be cancelled.
    for (Probe* p : {dragger, button, outside, bystander}) dispatcher.addTargetedDelegate(p, 0, false);
    dispatcher.addStandardDelegate(all, 0);
    began();
    log.clear();
    // As a drag starts, the dragger's hook cancels the others before its children see the move.
    dragger->onPre = [&](TouchPhase phase) {
        // dragger is passed as the handler that keeps the touch. The call runs inside the walk, so
        // the cancelled entries fall between dragger.premoved and the hooks of its children.
        if (phase == TouchPhase::Moved) dispatcher.cancelOtherHandlers(touch, nullptr, dragger);
    };
    moved();
    EXPECT_EQ(log, (Log{"root.premoved", "dragger.premoved", "button.cancelled", "outside.cancelled",
                        "all.all.cancelled1", "all.premoved", "button.premoved", "dragger.moved"}));
    log.clear();
    dragger->onPre = nullptr;
    // The hooks of button and all still run, because they depend on the tree and not on holding
    // the touch. Only dragger's handler is called, and no second cancelled entry appears.
    moved();
    ended();
    EXPECT_EQ(log, (Log{"root.premoved", "dragger.premoved", "all.premoved", "button.premoved", "dragger.moved",
                        "root.preended", "dragger.preended", "all.preended", "button.preended", "dragger.ended"}));
}

TEST_F(TouchWalkTest, AChildFilterSkipsRefusedNodesWithTheirSubtrees) {
    // A node that is not a Probe passes; only the name "hidden" is refused.
    Filtering* layer = Filtering::make("layer", &log, [](Node* node) {
        auto* p = dynamic_cast<Probe*>(node);
        return !p || p->name != "hidden";
    });
    root->addChild(layer);
    Probe* shown = child(layer, "shown");
    // Its z of 1 would put hidden first, but the filter refuses it before its hook runs, and
    // underHidden is passed over with it.
    Probe* hidden = child(layer, "hidden", 1);
    Probe* underHidden = child(hidden, "underHidden");
    Probe* second = child(layer, "second", -1);
    // None of these swallows, so it is the routing chosen in Filtering, not a swallowed touch,
    // that stops after shown. layer is not registered and logs only its hook.
    for (Probe* p : {shown, hidden, underHidden, second}) dispatcher.addTargetedDelegate(p, 0, false);
    began();
    // The first child that takes the touch ends the routing: "second" is not asked.
    EXPECT_EQ(log, (Log{"root.prebegan", "layer.prebegan", "shown.prebegan", "shown.began"}));
}

TEST_F(TouchWalkTest, HandlersMayRemoveNodesWhileTheWalkIsInThem) {
    Probe* a = child(root, "a");
    Probe* b = child(root, "b");
    a->claims = b->claims = false;
    dispatcher.addTargetedDelegate(a, 0, false);
    dispatcher.addTargetedDelegate(b, 0, false);
    // b was added last and is asked first, so a is gone before the walk gets to it and logs
    // nothing, not even its hook. b also removes itself while its own touchBegan is still running.
    b->onBegan = [&] {
        root->removeChild(a);
        root->removeChild(b);
    };
    began();
    EXPECT_EQ(log, (Log{"root.prebegan", "b.prebegan", "b.began"}));
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

}  // namespace

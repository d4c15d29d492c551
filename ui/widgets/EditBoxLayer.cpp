/*
 * Passes the return key of child edit boxes on to one script handler. Adding a box sets the layer
 * as its delegate, and removal or destruction clears that link before the child goes, so no box is
 * left pointing at a dead layer.
 */
#include "ui/widgets/EditBoxLayer.h"

#include "ui/lua/ScriptHandlerCall.h"

using namespace engine;

EditBoxLayer* EditBoxLayer::create() {
    auto* layer = new EditBoxLayer;
    layer->autorelease();
    return layer;
}

EditBoxLayer::~EditBoxLayer() {
    for (Node* child : m_children) forget(child);
    releaseScriptHandler(m_returnHandler);
}

void EditBoxLayer::addChild(Node* child, int zOrder, int tag) {
    // Tested before the base call, which sets the parent: afterwards a new child would look like
    // one that already had a parent.
    bool adopted = child && !child->getParent();
    Layer::addChild(child, zOrder, tag);
    if (!adopted || child->getParent() != this) return;
    if (auto* box = dynamic_cast<EditBox*>(child)) box->setDelegate(this);
}

void EditBoxLayer::forget(Node* child) {
    auto* box = dynamic_cast<EditBox*>(child);
    if (box && box->getDelegate() == this) box->setDelegate(nullptr);
}

void EditBoxLayer::removeChild(Node* child, bool cleanup) {
    if (child && child->getParent() == this) forget(child);
    Layer::removeChild(child, cleanup);
}

void EditBoxLayer::removeAllChildren(bool cleanup) {
    for (Node* child : m_children) forget(child);
    Layer::removeAllChildren(cleanup);
}

void EditBoxLayer::registerOnEditBoxReturn(int handler) { replaceScriptHandler(m_returnHandler, handler); }

void EditBoxLayer::editBoxReturn(EditBox*) { callScriptHandler(m_returnHandler); }

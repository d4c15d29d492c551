#pragma once
// A layer that becomes the delegate of every edit box added to it and calls one Lua
// handler, with no argument, when return is pressed in any of them. Registering a handler
// releases the one it replaces; the last one is released with the layer. Without a
// handler the call finds no function and only logs.

#include "platform/engine/EditBox.h"
#include "platform/engine/Layer.h"

class EditBoxLayer : public engine::Layer, public engine::EditBoxDelegate {
public:
    static EditBoxLayer* create();  // autoreleased
    ~EditBoxLayer() override;

    void addChild(engine::Node* child, int zOrder = 0, int tag = -1) override;
    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;

    void registerOnEditBoxReturn(int handler);
    int getReturnHandler() const { return m_returnHandler; }

    void editBoxReturn(engine::EditBox* editBox) override;

private:
    EditBoxLayer() = default;
    // Edit boxes that leave the layer stop reporting to it.
    void forget(engine::Node* child);

    int m_returnHandler = 0;
};

#pragma once
// Several movies, each in a façade of its own, updated, drawn and fed input together, and
// a menu stack across them: each menu is a clip found in any of the layer's movies (see
// MenuStack; the façades' contexts are never changed). The layer is its façades' listener
// and lets every event through.

#include "swf/core/Array.h"
#include "swf/core/String.h"
#include "swf/runtime/MenuStack.h"
#include "swf/runtime/RenderFX.h"

namespace swf {

class Character;
class PlayerContext;

class Layer : public RenderFX::EventListener {
public:
    class State : public MenuStack::State {
    public:
        Layer* owner = nullptr;

    protected:
        explicit State(const char* name) : MenuStack::State(name) {}
    };

    Layer();
    // Pops every menu and destroys the façades.
    ~Layer() override;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Every façade, in order.
    virtual void updateCursor(RenderFX::Cursor& cursor, int controller);
    // Elapsed milliseconds: every façade advances by them (in seconds), then the menus'
    // updates get them as they are and the menus done with their "hide" are hidden.
    virtual void update(int elapsed);
    // When visible, every façade from the last to the first.
    virtual void render();
    // A new façade that loads the path (the number is not used) and joins the layer.
    virtual void load(const char* path, int unused = 0, PlayerContext* context = nullptr);
    // Unloads and destroys the façade at the index (nothing outside the array), or every
    // one of that path, or all of them (which also forgets the menus).
    virtual void unload(int index);
    virtual void unload(const String& path);
    virtual void unloadAll();
    virtual void pushMenu(const char* name);
    virtual void switchMenu(const char* name);
    virtual void popMenu();
    virtual void popAll();

    // The clip is the first façade's, in order, that finds the name (null: the state's
    // name); it is hidden.
    void registerState(State* state, const char* clipName = nullptr);
    State* getState(const char* name) const { return static_cast<State*>(m_menus.getState(name)); }
    State* getState(int index) const { return static_cast<State*>(m_menus.getState(index)); }
    State* getCurrentState() const { return static_cast<State*>(m_menus.getCurrentState()); }
    State* getStateHandler(const CharacterHandle& object) const { return getStateHandler(object.getCharacter()); }
    State* getStateHandler(Character* object) const {
        return static_cast<State*>(m_menus.getStateHandler(object));
    }
    int getDepth() const { return m_menus.getDepth(); }
    void setMenuBehavior(int bits) { m_menuBehavior = bits; }
    int getMenuBehavior() const { return m_menuBehavior; }

    int getFacadeCount() const { return m_facades.size(); }
    RenderFX* getFacade(int index) const {
        return index >= 0 && index < m_facades.size() ? m_facades[index] : nullptr;
    }
    // The first façade whose loaded path is that one, or null.
    RenderFX* getRenderFX(const String& path) const;
    // The first façade, in order, that finds the name from start; out gets the object.
    // Null for a null name or when none finds it.
    RenderFX* find(const char* name, CharacterHandle* out = nullptr, const CharacterHandle& start = CharacterHandle());

    void setViewport(int x, int y, int width, int height);
    void setBounds(int x, int y, int width, int height, ScaleMode mode);

    // The manager updates active layers only; a layer draws while visible.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

private:
    void destroy(int index);

    bool m_active = true;
    bool m_visible = true;
    MenuStack m_menus;
    array<RenderFX*> m_facades;
    int m_menuBehavior = 0;
};

}  // namespace swf
